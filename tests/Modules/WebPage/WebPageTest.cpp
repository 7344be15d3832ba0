#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/User/UserNotifications.h"
#include "CommonLibs/User/UserPorts.h"
#include "Modules/WebPage/PLVBookCoverTitleView.h"
#include "Modules/WebPage/PLVPublicBookBasedWebViewController.h"
#include "Modules/WebPage/PLVPublicWebViewController.h"
#include "Modules/WebPage/TrustedPages.h"
#include "Platform/System/Device.h"
#include "Platform/System/SystemEvents.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/NavigationController.h"
#include "Shared/AppLinks.h"
#include "support/AppPages.h"

#include <csignal>

namespace pelio {
namespace {

using namespace test;

class WebPage : public testing::Test {
protected:
    // The body goes in as raw HTML. The answer stays in force for later requests too, which the
    // reload tests rely on.
    void serve(const QString& path, const QString& body) {
        app.server.reply(path, server::Response::html("<!DOCTYPE html><body>" + body), TestServer::kAlways);
    }

    // The same server under a name that nobody has configured.
    QString foreignUrl(const QString& path) { return app.server.url(path).replace("127.0.0.1", "localhost"); }

    App app;
};

TEST(TrustedPages, NeedTheSchemeHostAndPortOfAConfiguredPage) {
    // Configured without a scheme, so this host counts under http and https alike; the path after
    // it plays no part.
    PLVAppSettings::sharedInstance().setConfigValue("innerBSIndex", "store.example/home");
    PLVAppSettings::sharedInstance().setConfigValue("trustedPageHosts", "https://pay.example, lab.example:8080");
    // Host letters may differ in case, and the default port of a scheme equals none: http with :80
    // is the same place as http without.
    for (const char* url : {"http://store.example/x", "http://STORE.example:80", "https://store.example",
                            "https://pay.example/a", "http://lab.example:8080"})
        EXPECT_TRUE(isTrustedPage(QUrl(url))) << url;
    for (const char* url : {"http://store.example.evil.test", "http://store.example@evil.test", "http://pay.example",
                            "http://lab.example", "http://store.example:81", "file:///etc/passwd", "about:blank", ""})
        EXPECT_FALSE(isTrustedPage(QUrl(url))) << url;
}

TEST(TrustedPages, TheRechargeRulesFallBackToTheSettingThatTrustsThem) {
    TestServer server;
    const QString rules = PLVAppInfoManager::sharedInstance().rechargeRuleHost();
    EXPECT_EQ(rules, appConfig("innerRechargeRuleHost"));
    EXPECT_TRUE(rules.endsWith("/rule/rechargeRule")) << rules.toStdString();
    EXPECT_TRUE(isTrustedPage(QUrl(server.url("/rule/rechargeRule"))));
}

TEST_F(WebPage, AForeignPageGetsNeitherIdentityNorBridge) {
    serve("/foreign", "<a id=ours href='" + app.server.url("/ours") + "'>ours</a>");
    serve("/ours", "<a id=away href='" + foreignUrl("/foreign") + "'>away</a><iframe src=/frame></iframe>");
    serve("/frame", "frame");
    app.launch();

    LifeCycle::enterBackground();
    const QString target = makeAppLink("bookstore", "openwebview", {{"url", foreignUrl("/foreign")}});
    SystemEvents::kRemoteNotification.post({{"pushType", "1"}, {"target", target}});
    LifeCycle::enterForeground();
    ASSERT_TRUE(page::waitFor("#ours"));
    EXPECT_EQ(port<Navigator>().currentTabType(), RootTab::BookStore);
    // The app's own pages get values added to their address; here the query must stay empty.
    EXPECT_TRUE(app.server.last("/foreign").query.isEmpty());
    EXPECT_EQ(page::evaluate("typeof anPelioForPlWebJS"), "undefined");

    // The same screen now moves to one of the app's own pages, so the bridge must appear on
    // navigation and not just when the screen is made.
    page::tap("#ours");
    ASSERT_TRUE(page::waitFor("#away"));
    EXPECT_TRUE(page::call("getAppInfo").toString().contains(R"("user_id":"9001")"));
    EXPECT_EQ(page::evaluate("Object.keys(anPelioForPlWebJS).length"), 28);
    // The frame is from the same server, so the main page may look into it: undefined means that
    // the bridge is absent there.
    EXPECT_EQ(page::evaluate("typeof frames[0].anPelioForPlWebJS"), "undefined");

    // A call-back that one of our pages asked for is not run in the foreign page that follows it.
    auto* screen = app.topScreen<PLVWebViewController>();
    page::tap("#away");
    ASSERT_TRUE(page::waitFor("#ours"));
    EXPECT_EQ(page::evaluate("typeof anPelioForPlWebJS"), "undefined");
    screen->stateCallback("window.leaked = true");
    pump();
    EXPECT_EQ(page::evaluate("typeof leaked"), "undefined");

    // Back goes through the page's history first, and close leaves at once.
    ui::tap("web.back");
    ASSERT_TRUE(page::waitFor("#away"));
    ui::tap("web.close");
    EXPECT_FALSE(app.topScreen<PLVWebViewController>());
}

TEST_F(WebPage, APublicPageKeepsItsAddressWholeAndRoutesAppLinks) {
    struct Router : AppLinkRouter {
        QStringList links;
        bool handleCommandUrl(const QString& url, PLVCommandSource source) override {
            EXPECT_EQ(source, PLVCommandSource::InsideApp);
            links << url;
            return true;
        }
    } router;
    // The & inside the value has to travel escaped, or the link would be split into two
    // parameters.
    const QString link = makeAppLink("bookstore", "openbookcover", {{"bookid", "a&b"}});
    serve("/help", "<a id=link href='" + link + "'>link</a> <a id=file href='ssh://host'>other</a>");
    app.launch();
    connectPort<AppLinkRouter>(&router);

    auto* screen = new PLVPublicWebViewController("帮助", app.server.url("/help?a=1"), "faq");
    NavigationController* navigation = port<Navigator>().mainNavViewController();
    navigation->pushViewController(screen);
    page::tap("#link");
    page::tap("#file");
    EXPECT_EQ(router.links, QStringList{link});
    // Half a minute on, the page still counts as loaded: a link that it did not follow must not
    // leave a load waiting to time out.
    step(31s);
    EXPECT_EQ(screen->status(), WebLoadStatus::Loaded);
    EXPECT_FALSE(ui::isShown("web.error"));

    const QString address = screen->urlString();
    // For /help?a=1 with the anchor faq, the added values join the existing query after & and the
    // anchor stays last. Values placed behind the # would not be sent to the server.
    EXPECT_TRUE(address.endsWith("#faq") && address.contains("?a=1&") && address.contains("sn="));
    // After the expiry, covering the page with another screen and coming back loads /help a second
    // time. The covering screen has no address, so it adds no request of its own.
    kWebPageInfoExpired.post();
    navigation->pushViewController(new PLVPublicWebViewController("", ""), false);
    navigation->popViewController(false);
    ASSERT_EVENTUALLY(app.server.count("/help") == 2);
    EXPECT_EQ(screen->urlString(), address);
}

// Only the main frame of one of our pages runs an app link, wherever in its address the link stands; no app link is
// loaded as a page.
TEST_F(WebPage, OnlyOurOwnPagesRunAppLinksAndOnlyFromTheirMainFrame) {
    struct Router : AppLinkRouter {
        QStringList links;
        bool handleCommandUrl(const QString& url, PLVCommandSource) override {
            links << url;
            return true;
        }
    } router;
    const QString fromFrame = makeAppLink("mine", "login");
    const QString fromForeign = makeAppLink("mine", "openmine");
    const QString ours = makeAppLink("bookstore", "openbookcover", {{"bookid", "7"}});
    // An ordinary web address that holds an app link in its query; it counts as a command and not
    // as a page.
    const QString carried = app.server.url("/plain?next=" + makeAppLink("mine", "login"));
    serve("/frame", "<script>location.href = '" + fromFrame + "';</script>");
    serve("/ours", "<a id=ours href='" + ours + "'>ours</a> <a id=carried href='" + carried + "'>carried</a>" +
                       " <a id=plain href='" + app.server.url("/plain") + "'>plain</a>" + "<iframe src='" +
                       foreignUrl("/frame") + "'></iframe>");
    serve("/plain", "<a id=away href='" + foreignUrl("/foreign") + "'>away</a>");
    // The foreign address leads to the same server, so a load of it would still raise the /plain
    // count.
    serve("/foreign", "<a id=command href='" + fromForeign + "'>command</a> <a id=foreign-carried href='" +
                          foreignUrl("/plain?next=" + fromForeign) + "'>carried</a>");
    app.launch();
    connectPort<AppLinkRouter>(&router);

    port<Navigator>().mainNavViewController()->pushViewController(
        new PLVPublicWebViewController("", app.server.url("/ours")));
    ASSERT_TRUE(page::waitFor("#ours"));
    // The frame's script needs its chance to run before the tap; otherwise its command could come
    // too late to be noticed.
    ASSERT_EVENTUALLY(app.server.count("/frame") == 1);
    step(1s);
    page::tap("#ours");
    ASSERT_EVENTUALLY(!router.links.isEmpty());
    EXPECT_EQ(router.links, QStringList{ours}) << "the frame's command is refused";

    page::tap("#carried");
    ASSERT_EVENTUALLY(router.links.size() == 2);
    EXPECT_EQ(router.links.last(), QUrl(carried).toString(QUrl::FullyEncoded)) << "routed whole";
    step(1s);
    EXPECT_EQ(app.server.count("/plain"), 0) << "and not loaded";
    EXPECT_TRUE(page::waitFor("#ours"));

    page::tap("#plain");
    ASSERT_TRUE(page::waitFor("#away"));
    page::tap("#away");
    ASSERT_TRUE(page::waitFor("#command"));
    page::tap("#command");
    // Waits two seconds for a third command that must not come; the two before it are from our own
    // page.
    EXPECT_FALSE(waitFor([&] { return router.links.size() > 2; }, 2s)) << "a foreign page commands nothing";
    page::tap("#foreign-carried");
    EXPECT_FALSE(waitFor([&] { return router.links.size() > 2; }, 2s)) << "nor through an address that carries one";
    EXPECT_EQ(app.server.count("/plain"), 1) << "and what it carries is not loaded either";
    EXPECT_TRUE(ui::isShown("web.page"));
}

TEST_F(WebPage, CallsBackOnlyANamedFunctionAfterEveryLogin) {
    struct NoLoginScreen : LoginPresenter {
        // Reports at once that login was closed, so the call-backs counted below come from the
        // posted login events.
        void presentLogin(PLVUserLoginVCShowType, QObject*, std::function<void(PLVLoginResult)> closure) override {
            closure(PLVLoginResult::Closed);
        }
    } presenter;
    serve("/page",
          "<script>var calls = []; var site = {onLogin: text => calls.push(JSON.parse(text).user_id)}</script>");
    app.launch();
    connectPort<LoginPresenter>(&presenter);
    port<Navigator>().GotoWebviewWithUrl(" " + app.server.url("/page") + "\n", false);
    ASSERT_TRUE(page::waitUntil("window.site"));

    // Text that is more than a dotted function name is turned down whole: the login after it adds
    // neither 'injected' nor a user id. The plain name below stays registered after its first use,
    // so two logins give two entries.
    page::call("callAppLogin", {{"callBackName", "calls.push('injected');site.onLogin"}});
    kUserDidLogin.post();
    pump();
    page::call("callAppLogin", {{"callBackName", "site.onLogin"}});
    kUserDidLogin.post();
    kUserDidLogin.post();
    pump();
    EXPECT_EQ(page::evaluate("calls.join()"), "9001,9001");

    // An argument far longer than the engine passes in one piece, cut inside a surrogate pair.
    const QString title = "x" + QString("😀").repeated(12000);
    // The title has 24001 UTF-16 units. The leading x puts the first half of each emoji at an odd
    // index, so a cut at an even index splits a pair; unless the halves are joined again, the
    // title comes out changed.
    page::call("showAppNavigationTitle", {{"message", title}});
    EXPECT_TRUE(app.topScreen<PLVWebViewController>()->commonTitleView()->titleLabel()->text() == title);
}

TEST_F(WebPage, OnlyAnAddressInSmallLetteredHttpOpensAndAJumpGoesThroughTheBookStore) {
    serve("/page", "<p>text</p>");
    app.launch();
    ViewController* shelf = app.topScreen();
    const QString page = app.server.url("/page");
    for (const QString& address : {"HTTP" + page.mid(4), "Https" + page.mid(4), "ftp://" + page.mid(7), QString()}) {
        port<Navigator>().GotoWebviewWithUrl(address, true);
        step(300ms);
        ui::settle();
        EXPECT_EQ(app.topScreen(), shelf) << address.toStdString();
        // The jump to the book store was asked for too, so a refused address must not switch the
        // tab either.
        EXPECT_EQ(port<Navigator>().currentTabType(), RootTab::BookShelf);
    }
    port<Navigator>().GotoWebviewWithUrl(page, true);
    EXPECT_EVENTUALLY(dynamic_cast<PLVPublicBookBasedWebViewController*>(app.topScreen()) != nullptr);
    EXPECT_EQ(port<Navigator>().currentTabType(), RootTab::BookStore);
}

TEST_F(WebPage, ShowsTheErrorViewWhenThePageProcessEnds) {
    serve("/page", "<p>text</p>");
    app.launch();
    port<Navigator>().GotoWebviewWithUrl(app.server.url("/page"), false);
    ASSERT_TRUE(page::waitFor("p"));

    for (const QObject* item : page::current()->children()) {
        // Items without this property give 0 and are skipped. That matters, because kill with 0
        // would signal the test's own process group.
        if (const qint64 process = item->property("renderProcessPid").toLongLong(); process > 0)
            kill(static_cast<pid_t>(process), SIGKILL);
    }
    ASSERT_TRUE(waitWithoutTime([] { return ui::isShown("web.error"); }));
    ui::tap(localized("StringRetry"));
    EXPECT_TRUE(page::waitFor("p"));
}

// A header picture 300 points high follows the page up to 216 points and fades the title in over 86.
TEST(WebTitleBar, AHeaderPictureFollowsThePageWithinItsHeightAndFadesTheTitleIn) {
    PLVBookCoverTitleView bar;
    bar.setScrollToPoint({0, 100});
    EXPECT_EQ(bar.titleLabel()->alpha(), 1) << "a bar without a picture does not follow the page";

    QImage header(QSize(320, 300), QImage::Format_ARGB32);
    header.fill(Qt::darkGray);
    bar.setBgImage(header);
    // A null picture is ignored and leaves the one set before.
    bar.setBgImage(QImage());
    ASSERT_FALSE(bar.bgImage().isNull());
    const QList<ImageView*> pictures = ui::findAll<ImageView>(&bar);
    const auto found = std::find_if(pictures.begin(), pictures.end(), [&](ImageView* view) {
        return view->superview() == &bar && !view->image().isNull();
    });
    ASSERT_NE(found, pictures.end());
    const View* background = *found;
    EXPECT_EQ(background->height(), 300);
    EXPECT_EQ(bar.titleLabel()->textColor(), QColor(Qt::white));

    struct Case {
        double pageOffset, backgroundY, titleAlpha;
    };
    // At 43 the title's alpha is 43/86 = 0.5, and from 86 on it is 1. At 400 the picture stops at
    // -216, which leaves 84 of its 300 points in view; pulling the page down to -30 moves nothing.
    // One bar serves all cases, so the result must not depend on the offset before.
    for (const Case& c : {Case{43, -43, 0.5}, Case{120, -120, 1}, Case{215, -215, 1}, Case{400, -216, 1},
                          Case{-30, 0, 0}, Case{0, 0, 0}}) {
        bar.setScrollToPoint({0, c.pageOffset});
        EXPECT_EQ(background->y(), c.backgroundY) << c.pageOffset;
        EXPECT_DOUBLE_EQ(bar.titleLabel()->alpha(), c.titleAlpha) << c.pageOffset;
    }
}

// An empty address is asked for again, and fails again; a page given none reloads what it holds.
TEST_F(WebPage, RetryAsksAgainForAnEmptyAddressAndReloadsForNone) {
    serve("/page", "<p>text</p>");
    app.launch();
    auto* screen = new PLVPublicWebViewController("", app.server.url("/page"));
    port<Navigator>().mainNavViewController()->pushViewController(screen);
    ASSERT_TRUE(page::waitFor("p"));

    // Empty but not null, which Qt keeps apart: retry fails on it again and sends no request.
    screen->loadWebViewWithUrlString(QString(""));
    EXPECT_EQ(screen->status(), WebLoadStatus::NoAddress);
    ASSERT_TRUE(ui::isShown("web.error"));
    ui::tap(localized("StringRetry"));
    EXPECT_EQ(screen->status(), WebLoadStatus::NoAddress);
    EXPECT_TRUE(ui::isShown("web.error"));
    EXPECT_EQ(app.server.count("/page"), 1);

    // Null means that no address was given. The view keeps its page, so the same button now loads
    // /page a second time.
    screen->loadWebViewWithUrlString(QString());
    EXPECT_EQ(screen->status(), WebLoadStatus::NoAddress);
    ui::tap(localized("StringRetry"));
    ASSERT_EVENTUALLY(app.server.count("/page") == 2);
    EXPECT_EVENTUALLY(screen->status() == WebLoadStatus::Loaded);
    EXPECT_FALSE(ui::isShown("web.error"));
}

// Pages keep nothing of what they fetched, in the shared profile as in a page's own: a page that says it may be kept
// for an hour is asked for again.
TEST_F(WebPage, KeepsNothingOfFetchedPages) {
    server::Response cacheable = server::Response::html("<!DOCTYPE html><body><p>text</p>");
    cacheable.headers.insert("Cache-Control", "public, max-age=3600");
    app.server.reply("/page", cacheable, TestServer::kAlways);
    app.launch();
    port<Navigator>().GotoWebviewWithUrl(app.server.url("/page"), false);
    ASSERT_TRUE(page::waitFor("p"));
    const auto profile = [] {
        // Finds the engine's object among the view's children by its profile property, without
        // naming its type. The cast below gives both returns the one type that a lambda needs.
        for (const QObject* item : page::current()->children()) {
            if (auto* found = item->property("profile").value<QObject*>())
                return found;
        }
        return static_cast<QObject*>(nullptr);
    };
    constexpr int kNoCache = 2; // the engine's value for a profile without a cache
    QObject* shared = profile();
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->property("httpCacheType").toInt(), kNoCache);
    // Well inside the hour that the page allows, so a cache could answer this without a second
    // request.
    page::current()->load(app.server.url("/page"));
    ASSERT_EVENTUALLY(app.server.count("/page") == 2);

    // Private cookies move the page to a profile of its own; comparing it with the shared one
    // shows that the second check looks at another object.
    page::current()->setPrivateCookies(true);
    page::current()->load(app.server.url("/page"));
    ASSERT_TRUE(page::waitFor("p"));
    QObject* own = profile();
    ASSERT_TRUE(own);
    EXPECT_NE(own, shared);
    EXPECT_EQ(own->property("httpCacheType").toInt(), kNoCache);
}

// The error view is the screen's size, its content a little above the screen's middle and its message on one line,
// clear of the screen's edges and shrunk where the screen is narrow; the page shows what of it falls inside.
void lookAtTheErrorView(QSize screen, Language language) {
    // Screen and language are set before the app is built, so that it starts with them. The
    // fixture would not do here, as its app exists before a test's body runs.
    Device::setProfile({.screenSize = screen});
    setLanguage(language);
    App app;
    app.launch();
    port<Navigator>().GotoWebviewWithUrl(app.server.url("/missing-page"), false);
    ASSERT_TRUE(waitWithoutTime([] { return ui::isShown("web.error"); }));
    ui::settle();
    View* error = ui::find("web.error");
    // A block 420 points high stands in the middle of the screen, rounded down to a whole point:
    // on 568 points top is 74, the message is at 254 and the button at 302.
    const double top = std::floor((screen.height() - 420) / 2.0);
    EXPECT_EQ(error->frame(), QRectF(0, 0, screen.width(), screen.height()));
    auto* message = ui::find<Label>(localized("StringToastNotReachableError"));
    ASSERT_TRUE(message);
    EXPECT_EQ(message->frame(), QRectF(20, top + 180, screen.width() - 40, 20));
    // Allows a text drawn at 70 percent of its size: on a screen 320 wide the label has 280, so
    // the natural width may reach 400.
    EXPECT_LE(message->sizeThatFits({}).width() * 0.7, message->width()) << "shrunk, the message is whole";
    View* retry = ui::find("web.error.retry");
    EXPECT_EQ(retry->frame(), QRectF(screen.width() / 2.0 - 100, top + 228, 200, 44));
    EXPECT_TRUE(ui::isReachable(retry));
    ui::screenshot(QString("web-error-%1-%2").arg(screen.width()).arg(language == Language::Chinese ? "zh" : "en"));
}

TEST(WebErrorView, LooksRightOnASmallPhoneInEnglish) {
    lookAtTheErrorView({320, 568}, Language::English);
}

TEST(WebErrorView, LooksRightOnAMiddlePhoneInChinese) {
    // A height of 667 gives a top of 123.5, so this screen tests the rounding down to 123.
    lookAtTheErrorView({375, 667}, Language::Chinese);
}

TEST(WebErrorView, LooksRightOnASmallPhoneInChinese) {
    lookAtTheErrorView({320, 568}, Language::Chinese);
}

TEST(WebErrorView, LooksRightOnAMiddlePhoneInEnglish) {
    lookAtTheErrorView({375, 667}, Language::English);
}

// A page too low for the error view's content, as a panel is, shows the content whole inside it, so that the reader
// can still try again.
void lookAtTheErrorViewOnALowPage(QSize screen) {
    Device::setProfile({.screenSize = screen});
    setLanguage(Language::English);
    App app;
    app.launch();
    auto* page = new PLVPublicWebViewController("", app.server.url("/missing-page"));
    port<Navigator>().mainNavViewController()->pushViewController(page);
    ASSERT_TRUE(waitWithoutTime([] { return ui::isShown("web.error"); }));
    // The view becomes a strip 240 points high along the bottom edge, lower than the 420 that the
    // content takes on a full screen. The page is then loaded again to fail at this size.
    page->webView()->setFrame(0, screen.height() - 240, screen.width(), 240);
    page->loadWebViewWithUrlString(app.server.url("/missing-page"));
    ASSERT_TRUE(waitWithoutTime([] { return ui::isShown("web.error"); }));
    ui::settle();
    EXPECT_EQ(ui::find("web.error")->screenFrame(), page->webView()->screenFrame());
    View* retry = ui::find("web.error.retry");
    EXPECT_TRUE(page->webView()->screenFrame().contains(retry->screenFrame()));
    EXPECT_TRUE(ui::isReachable(retry));
    ui::screenshot(QString("web-error-low-page-%1").arg(screen.width()));
    // Counted before the tap, since the loads above have already asked for this path.
    const int asked = app.server.count("/missing-page");
    ui::tap(retry);
    EXPECT_EVENTUALLY(app.server.count("/missing-page") == asked + 1);
}

TEST(WebErrorView, ALowPageKeepsItsRetryButtonInSightOnASmallPhone) {
    lookAtTheErrorViewOnALowPage({320, 568});
}

TEST(WebErrorView, ALowPageKeepsItsRetryButtonInSightOnAMiddlePhone) {
    lookAtTheErrorViewOnALowPage({375, 667});
}

TEST_F(WebPage, TheAgreementAndFeedbackPagesWork) {
    app.launch();
    NavigationController* navigation = port<Navigator>().mainNavViewController();
    navigation->pushViewController(new PLVPublicWebViewController("协议", appConfig("userRegisterAgreementHost")));
    ASSERT_TRUE(page::waitFor("section"));
    page::screenshot("web-agreement");

    navigation->pushViewController(
        new PLVPublicWebViewController("反馈", "http://" + appConfig("feedbackHost") + "/feedback/index/index"));
    page::tap("#text");
    ui::type("ok 很好");
    page::tap("#send");
    // The text has to come back in the page's message, Chinese letters included. Until that
    // element exists ?. gives undefined, so the wait goes on without a script error.
    EXPECT_TRUE(page::waitUntil("document.querySelector('.message p')?.textContent === 'ok 很好'"));
    page::screenshot("web-feedback");
}

} // namespace
} // namespace pelio
