#include "Modules/SignIn/Pop/PLVGiftPopUp.h"

#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "Handlers/Social/SocialNotifications.h"
#include "Modules/WebPage/PLVWebViewController.h"
#include "Platform/System/Device.h"
#include "Platform/System/Reachability.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/NavigationController.h"
#include "Platform/Ui/Pictures.h"
#include "Shared/Navigator.h"
#include "support/AppHarness.h"
#include "support/AppRootScreen.h"
#include "support/TestSupport.h"

#include <QJsonDocument>
#include <QUrl>

namespace pelio::test {
namespace {

// gain is 1 for an add-up prize and 2 for a date prize, as in the model tests. Texts that are not
// passed stay null, and the case without a comment relies on that.
PrizeEntityPtr prizeOf(int type, int gain, const QString& comment = {}, const QString& imgUrl = {},
                       const QString& url = {}) {
    auto prize = std::make_shared<PLVWardListEntity>();
    prize->ID = "p1";
    prize->prizeTypeEnum = type;
    prize->gainTypeEnum = gain;
    prize->comment = comment;
    prize->imgUrl = imgUrl;
    prize->url = url;
    return prize;
}

template <class Pop>
Pop* popUpOnTheRoot() {
    // A pop-up that is already on its way out is passed over, so a null result means that none is
    // left or that the last one is closing.
    for (ViewController* child : port<Navigator>().rootViewController()->childControllers())
        if (auto* pop = dynamic_cast<Pop*>(child); pop && !pop->isDismissing())
            return pop;
    return nullptr;
}

QString encoded(const QString& text) {
    // Percent encoding leaves only ASCII characters, so reading the bytes as Latin-1 loses
    // nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString textOf(const char* name) {
    auto* label = ui::find<Label>(name);
    // A missing label gives an empty text, so the comparison in the test fails instead of the test
    // crashing.
    return label ? label->text() : QString();
}

bool hasShareMark(View* button) {
    const QImage mark = picture("calendar_prize_popup_share");
    // QImage compares by content, so the mark is found even if the button holds its own copy of
    // the picture.
    for (View* child : button->subviews())
        if (auto* image = dynamic_cast<ImageView*>(child); image && image->image() == mark)
            return true;
    return false;
}

// What the stand-ins handed to the WeChat sandbox as the text of their last share.
QString lastWeChatShare(App& app) {
    return QJsonDocument::fromJson(app.server.last("/sandbox/wechat/share").body).object().value("text").toString();
}

TEST(SignInPrizePopUp, TheCardSaysWhatKindOfPrizeItIsAndItsLinkNamesIt) {
    Device::setProfile({.screenSize = {320, 568}});
    AppRootScreen root;
    const QString prefix = localized("StringSigninGiftNormalTitlePrefix");
    const QString host = "https://share.example/s/";
    // The links begin with this setting, so it has to stand before a card is asked for its link.
    PLVAppSettings::sharedInstance().setConfigValue("innerSignInShareHost", host);
    // The gain type picks the message and the prize type the rest. Types 5 and 6 are activities,
    // with a fixed title and no share mark, yet their link still names the comment. The number
    // after "pt" is not simply the prize type: 1 stays 1, 3 becomes 4, and 5, 6 and 9 become 0.
    const struct Case {
        PrizeEntityPtr prize;
        QString title;
        const char* message;
        const char* action;
        bool shareMark;
        QString linkEnd; // after the host; empty when the prize has no share link
    } cases[] = {
        {prizeOf(1, 1, "10书豆"), prefix + "10书豆", "StringSigninGiftNormalMessage",
         "StringSigninGiftNormalActionTitle", true, "t/" + encoded(prefix + "10书豆") + "/pt/1"},
        {prizeOf(1, 2, "10书豆"), prefix + "10书豆", "StringSigninGiftNormalMessageDate",
         "StringSigninGiftNormalActionTitle", true, "t/" + encoded(prefix + "10书豆") + "/pt/1"},
        {prizeOf(3, 1, "肥料"), prefix + "肥料", "StringSigninGiftNormalMessage", "StringSigninGiftNormalActionTitle",
         true, "t/" + encoded(prefix + "肥料") + "/pt/4"},
        // A picture of its own: the kind is 0 and the picture's address follows, escaped whole.
        {prizeOf(3, 2, "肥料", "http://img.example/a b.png?x=1"), prefix + "肥料", "StringSigninGiftNormalMessageDate",
         "StringSigninGiftNormalActionTitle", true,
         "t/" + encoded(prefix + "肥料") + "/pt/0/u/http%3A%2F%2Fimg.example%2Fa%20b.png%3Fx%3D1"},
        {prizeOf(9, 1, "礼包"), prefix + "礼包", "StringSigninGiftNormalMessage", "StringSigninGiftNormalActionTitle",
         true, "t/" + encoded(prefix + "礼包") + "/pt/0"},
        {prizeOf(5, 2, "活动"), localized("StringSigninGiftActivityTitle"), "StringSigninGiftActivityMessage",
         "StringSigninGiftActivityActionTitle", false, "t/" + encoded(prefix + "活动") + "/pt/0"},
        {prizeOf(6, 1, "大奖"), localized("StringSigninGiftActivityTitle"), "StringSigninGiftActivityMessage",
         "StringSigninGiftActivityActionTitle", false, "t/" + encoded(prefix + "大奖") + "/pt/0"},
    };
    for (const Case& c : cases) {
        // Type and gain make one number for the trace: 32 is type 3 with gain 2.
        SCOPED_TRACE(c.prize->prizeTypeEnum * 10 + c.prize->gainTypeEnum);
        auto* pop = new PLVGiftPopUp(c.prize);
        pop->showPopUp();
        ui::settle();
        EXPECT_EQ(textOf("signIn.pop.title"), c.title);
        EXPECT_EQ(textOf("signIn.pop.message"), localized(c.message));
        ASSERT_TRUE(pop->actionButton());
        EXPECT_EQ(pop->actionButton()->title(), localized(c.action));
        EXPECT_EQ(hasShareMark(pop->actionButton()), c.shareMark);
        EXPECT_EQ(pop->actionButton()->size(), QSizeF(180, 37));
        // Label heights need not be whole numbers, so the sums are compared with the small
        // tolerance of EXPECT_DOUBLE_EQ.
        EXPECT_DOUBLE_EQ(pop->actionButton()->y(), pop->messageLabel()->bottom() + 21);
        EXPECT_DOUBLE_EQ(pop->contentView()->height(), pop->actionButton()->bottom() + 19);
        EXPECT_DOUBLE_EQ(pop->mainWindow()->center().y(), 568 / 2.0);
        EXPECT_EQ(pop->shareUrlString(), host + c.linkEnd);
        pop->dismissPopUp();
        ui::settle();
    }

    // A prize without a comment: the prefix alone, and the prize keeps the empty comment.
    const PrizeEntityPtr bare = prizeOf(2, 1);
    ASSERT_TRUE(bare->comment.isNull());
    (new PLVGiftPopUp(bare))->showPopUp();
    ui::settle();
    EXPECT_EQ(textOf("signIn.pop.title"), prefix);
    // The pop-up shares the prize with the test, not a copy, and turns the null comment into an
    // empty one. The change is therefore visible here.
    EXPECT_FALSE(bare->comment.isNull());
    EXPECT_TRUE(bare->comment.isEmpty());
    // No pointer was kept when this card was made, so it is looked up on the root screen.
    popUpOnTheRoot<PLVGiftPopUp>()->dismissPopUp();
    ui::settle();

    // Without a host there is no link to share, rather than half of one.
    PLVAppSettings::sharedInstance().setConfigValue("innerSignInShareHost", "");
    EXPECT_TRUE(PLVGiftPopUp(bare).shareUrlString().isEmpty());

    // Without a prize the card stays empty.
    auto* empty = new PLVGiftPopUp;
    // With no prize the card has no close button either, so it can be closed only from code.
    empty->showPopUp();
    ui::settle();
    EXPECT_FALSE(empty->closeButton());
    EXPECT_FALSE(empty->actionButton());
    EXPECT_TRUE(empty->shareUrlString().isEmpty());
    empty->dismissPopUp();
    ui::settle();
}

TEST(SignInPrizePopUp, ItsButtonActsAndClosesItOnce) {
    App app;
    app.launch();
    PLVAppSettings::sharedInstance().setConfigValue("standInOutcome", "success");
    const QString host = PLVAppInfoManager::sharedInstance().signInShareHost();
    // The host comes from the launched app this time, and the check of the link further down would
    // mean little if it were empty.
    ASSERT_FALSE(host.isEmpty());

    // An activity opens its page inside the app, the space of its address escaped on the way.
    const QString page = app.server.url("/pages/home.html") + "?a=1&b=a b";
    int closes = 0;
    auto* activity = new PLVGiftPopUp(prizeOf(5, 1, "活动", {}, page));
    activity->closeBlock = [&] { ++closes; };
    activity->showPopUp();
    ui::settle();
    ui::tap("signIn.pop.action");
    // The tap has already started the close. This second request must not run the close block
    // again.
    activity->dismissPopUp();
    // The page need not be on top at once after the tap, so the test waits for it.
    ASSERT_EVENTUALLY(app.topScreen<PLVWebViewController>());
    // The address is reported with its space as it was given, and further parameters follow after
    // an "&".
    EXPECT_TRUE(app.topScreen<PLVWebViewController>()->urlString().startsWith(page + "&"))
        << app.topScreen<PLVWebViewController>()->urlString().toStdString();
    EXPECT_EQ(closes, 1) << "closed once, however often it is asked";
    EXPECT_FALSE(popUpOnTheRoot<PLVGiftPopUp>());
    EXPECT_FALSE(popUpOnTheRoot<PLVSignInSharePopUp>()) << "an activity is not shared";
    // The web page must be gone again, or the check that the next activity opens none would find
    // this one.
    port<Navigator>().mainNavViewController()->popToRootViewController(false);
    ui::settle();

    // An activity without a page only closes.
    closes = 0;
    auto* noPage = new PLVGiftPopUp(prizeOf(6, 1, "大奖"));
    noPage->closeBlock = [&] { ++closes; };
    noPage->showPopUp();
    ui::settle();
    ui::tap("signIn.pop.action");
    ui::settle();
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(app.topScreen<PLVWebViewController>());

    // Any other prize offers a picture of its card, with the link that names the prize.
    closes = 0;
    const PrizeEntityPtr beans = prizeOf(1, 2, "10书豆");
    auto* normal = new PLVGiftPopUp(beans);
    normal->closeBlock = [&] { ++closes; };
    normal->showPopUp();
    ui::settle();
    // Size and link are read while the card still stands, because the tap closes it.
    const QSizeF card = normal->mainWindow()->size();
    const QString link = normal->shareUrlString();
    ui::tap("signIn.pop.action");
    ui::settle();
    EXPECT_EQ(closes, 1);
    PLVSignInSharePopUp* share = popUpOnTheRoot<PLVSignInSharePopUp>();
    ASSERT_TRUE(share);
    ASSERT_TRUE(share->shareObj);
    EXPECT_EQ(share->shareObj->title, localized("StringShareSignInTitle"));
    EXPECT_EQ(share->shareObj->content, localized("StringShareSignInContent"));
    EXPECT_TRUE(share->shareObj->shareImageURL.isEmpty());
    EXPECT_EQ(share->shareObj->shareURL, link);
    EXPECT_TRUE(link.startsWith(host + "t/"));
    // The card and the icon that stands 33 points above it.
    EXPECT_EQ(share->shareObj->shareImage.size() / share->shareObj->shareImage.devicePixelRatio(),
              QSize(qRound(card.width()), qRound(card.height() + 33)));
    EXPECT_EQ(app.analyticsEvents(150029).size(), 1);
    EXPECT_TRUE(app.uploadedStatistics().contains("ios_clk_signin_toshare"));
}

TEST(SignInSharePopUp, OffersTheServicesThereAreEvenlySpaced) {
    Device::setProfile({.screenSize = {320, 568}});
    AppRootScreen root;
    // No client on this desktop: Weibo alone, in the middle.
    auto* alone = new PLVSignInSharePopUp(QImage(10, 10, QImage::Format_RGB32), {});
    alone->showPopUp();
    ui::settle();
    EXPECT_FALSE(ui::find("signIn.share.1"));
    EXPECT_FALSE(ui::find("signIn.share.4"));
    View* weibo = ui::find("signIn.share.3");
    ASSERT_TRUE(weibo);
    const double width = alone->contentView()->width();
    // One icon of 45 points leaves (width - 45) / 2 on either side, the same even spacing that
    // four icons get in the next test.
    EXPECT_DOUBLE_EQ(weibo->x(), (width - 45) / 2);
    EXPECT_DOUBLE_EQ(weibo->y(), alone->titleLabel()->bottom() + 33);
    EXPECT_DOUBLE_EQ(alone->contentView()->height(), alone->titleLabel()->bottom() + 33 + 45 + 20 + 58 - 7);
    EXPECT_TRUE(alone->shareObj->shareURL.isNull()) << "made without a link";
    EXPECT_EQ(alone->curShareTo(), PLVSignInSharePopUp::ShareTo::None);
}

TEST(SignInSharePopUp, TellsHowEachShareWentAndCountsOnlyItsOwn) {
    App app;
    app.launch();
    const auto outcome = [](const char* answer) {
        PLVAppSettings::sharedInstance().setConfigValue("standInOutcome", answer);
    };
    const QImage picture(120, 80, QImage::Format_RGB32);
    auto* pop = new PLVSignInSharePopUp(picture, "https://share.example/t/x/pt/1");
    pop->showPopUp();
    ui::settle();

    // Every service there is, evenly spaced.
    const double width = pop->contentView()->width();
    // Four icons of 45 take 180 points, and the rest is split into five equal gaps. A width of 280
    // would give gaps of 20 and put the third icon at 3 * 20 + 2 * 45 = 150.
    const double gap = (width - 180) / 5;
    for (int i = 1; i <= 4; ++i) {
        View* button = ui::find(QString("signIn.share.%1").arg(i));
        ASSERT_TRUE(button) << i;
        EXPECT_DOUBLE_EQ(button->x(), i * gap + (i - 1) * 45) << i;
    }

    // A result before any share of its own is told, and counted nowhere.
    kShareSuccess.post();
    EXPECT_TRUE(app.shows("StringShareSuccess"));
    // Waiting lets the toast go. Otherwise the same text could still be on screen later and
    // satisfy the check of the real share.
    step(3s);

    // Offline nothing is handed over.
    Reachability::simulate(NetworkKind::None);
    ui::tap("signIn.share.2");
    EXPECT_TRUE(app.shows("StringToastNotReachableError"));
    // The refusal comes before the service is noted, so a result arriving now would still belong
    // to none.
    EXPECT_EQ(pop->curShareTo(), PLVSignInSharePopUp::ShareTo::None);
    Reachability::simulate(NetworkKind::WiFi);
    step(3s);

    // Moments: the content is the title and nothing else is said.
    outcome("success");
    ui::tap("signIn.share.2");
    EXPECT_TRUE(app.shows("StringShareSuccess"));
    EXPECT_EQ(pop->curShareTo(), PLVSignInSharePopUp::ShareTo::WechatFriends);
    // The text is the content, a blank line and then the link.
    EXPECT_EQ(lastWeChatShare(app), localized("StringShareSignInContent") + "\n\nhttps://share.example/t/x/pt/1");
    step(3s);

    // A chat carries title and content, and a refusal is told and counted as a failure.
    outcome("failure");
    ui::tap("signIn.share.1");
    EXPECT_TRUE(app.shows("StringShareFail"));
    step(3s);

    // A cancel is told and counted nowhere, and no result closes the pop-up.
    outcome("cancel");
    ui::tap("signIn.share.4");
    EXPECT_TRUE(app.shows("StringShareCancel"));
    // The service stays noted after a cancel; it is the kind of answer that keeps the cancel from
    // being counted.
    EXPECT_EQ(pop->curShareTo(), PLVSignInSharePopUp::ShareTo::QZone);
    EXPECT_EQ(popUpOnTheRoot<PLVSignInSharePopUp>(), pop);

    // The success in Moments and the refusal in the chat give one event each. The zeros matter as
    // much, since they show that the posted result, the offline tap and the cancel left no trace.
    const struct {
        int number;
        qsizetype count;
    } events[] = {{150034, 1}, {150035, 0}, {150032, 0}, {150033, 1}, {150030, 0}, {150031, 0}};
    for (const auto& [number, count] : events)
        EXPECT_EQ(app.analyticsEvents(number).size(), count) << number;
    const QString log = app.uploadedStatistics();
    EXPECT_TRUE(log.contains("ios_clk_signin_wechatfriendssharesuccess"));
    EXPECT_TRUE(log.contains("ios_clk_signin_wechatmsgsharefail"));
    // The text stops before the outcome, so it would catch a success and a failure alike.
    EXPECT_FALSE(log.contains("ios_clk_signin_qqzoneshare"));

    // Three answers have left the pop-up standing, and its own close button is what takes it away.
    ui::tap("signIn.pop.close");
    ui::settle();
    EXPECT_FALSE(popUpOnTheRoot<PLVSignInSharePopUp>());
}

} // namespace
} // namespace pelio::test
