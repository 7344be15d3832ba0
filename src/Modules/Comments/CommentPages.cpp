/*
 * Runs web pages of comments and joins them to the native parts around them: the write bar, the
 * login check, the review editor and the thread page. On the list page the bar appears after a
 * successful load, and a tap on it goes through the delegate to the login check and then the
 * editor. The editor hands the server's answer back through a block, and a published review is put
 * into the open page by script. Both pages open threads through openCommentThread.
 */
#include "Modules/Comments/CommentPages.h"

#include "CommonLibs/Network/PLVUrlManager.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/User/UserNotifications.h"
#include "CommonLibs/Utilities/Text.h"
#include "Modules/Account/AccountNotifications.h"
#include "Modules/Comments/PLVStoreCommentRequests.h"
#include "Modules/Comments/PLVStoreCommentViewController.h"
#include "Modules/WebPage/Bridge/PageScripts.h"
#include "Modules/WebPage/PLVBookCoverTitleView.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/Fonts.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/Pictures.h"
#include "Platform/Ui/Screen.h"
#include "Shared/Pop/PLVPopSpringButton.h"
#include "Shared/Theme/PLVAppThemeManager.h"
#include "Shared/Toast/PLVToastManager.h"

#include "Platform/System/Resources.h"
#include "Platform/Ui/NavigationController.h"
#include <QJsonDocument>

namespace pelio {
namespace {

constexpr double kBottomBarHeight = 48;
constexpr double kShadowHeight = 10;

// A message id is a text or a number; anything else names no thread.
QString messageIdOf(const QJsonValue& value) {
    if (value.isString())
        return value.toString();
    // Written as a whole number, because formatting the double directly would turn a long id such
    // as 12345678901 into exponent form.
    if (value.isDouble())
        return QString::number(value.toInteger());
    return {};
}

} // namespace

// All checks come before the page is created, so a refused request leaves the navigation stack as
// it was. An absent request counts as one without an id.
bool openCommentThread(NavigationController* navigation, const PLVJSExportManagerDelegate::Dictionary& request) {
    const QString messageId = request ? messageIdOf(request->value("messageId")) : QString();
    const QString base = PLVUrlManager::sharedInstance().bookStoreCommentDetailURL();
    if (!navigation || messageId.isEmpty() || base.isEmpty())
        return false;
    // Nothing is put between the base address and the id, so the base must end in its own
    // separator. Id 42 adds 42/ to it.
    navigation->pushViewController(new PLVCommentDetailViewController(base + urlEncoded(messageId) + u'/'));
    return true;
}

// Both calls create their view on first use and return the same one afterwards, so the constructor
// calls them just to have the views in place.
PLVCommentBottomView::PLVCommentBottomView(const QRectF& frame) : PLVUIView(frame) {
    setBackgroundColor(Qt::white);
    shadowView();
    makeCommentButton();
}

ImageView* PLVCommentBottomView::shadowView() {
    // The negative y puts the shadow in the 10 units above the bar's own frame, where it lies over
    // the end of the page.
    if (!m_shadowView)
        m_shadowView = add<ImageView>(QRectF(0, -kShadowHeight, width(), kShadowHeight), picture("tabbar_shadow"));
    return m_shadowView;
}

PLVPopSpringButton* PLVCommentBottomView::makeCommentButton() {
    if (m_makeCommentButton)
        return m_makeCommentButton;
    m_makeCommentButton = add<PLVPopSpringButton>(QRectF(0, 0, width(), height()));
    m_makeCommentButton->setName("comment.write");
    m_makeCommentButton->setTitle(localized("StringBookCommentListBottomMakeComment"));
    m_makeCommentButton->setFont(appFont(14));
    m_makeCommentButton->setTitleColor(themeColor("AppCommonThemeColor", 1));
    m_makeCommentButton->setImage(picture("storecomment_makeCommenticon"));
    m_makeCommentButton->setDimsWhenHighlighted(false);
    m_makeCommentButton->onClick([this] { makeComment(); });
    return m_makeCommentButton;
}

void PLVCommentBottomView::setDelegate(QObject* delegate) {
    m_delegate = delegate;
}

void PLVCommentBottomView::makeComment() {
    // The delegate is held as a QObject, which is unrelated to the listener interface, so a
    // dynamic cast is needed to cross over. It gives null for a delegate that is gone or does not
    // implement the interface, and the tap then does nothing.
    if (auto* listener = dynamic_cast<PLVCommentBottomViewDelegate*>(m_delegate.data()))
        listener->storeCommentMakeComment();
}

PLVCommentListViewController::PLVCommentListViewController(const QString& url, const QJsonObject& book)
    : m_url(url), m_bookInfoDict(book) {}

void PLVCommentListViewController::viewDidLoad() {
    PLVWebViewController::viewDidLoad();
    showTitleView(localized("StringBookCommentListTitleText"), WebViewOption::BookShelfButton);
    // The page's own header names the book; the title shows only once that header is scrolled away.
    commonTitleView()->titleLabel()->setAlpha(0);
    loadWebViewWithUrlString(m_url);
}

void PLVCommentListViewController::setTitleBgImage(const QImage& image) {
    commonTitleView()->setBgImage(image);
    Screen::sharedInstance().updateStatusBar();
}

void PLVCommentListViewController::scrollViewDidScroll(QPointF offset) {
    commonTitleView()->setScrollToPoint(offset);
}

void PLVCommentListViewController::viewDidDisappear(bool animated) {
    PLVWebViewController::viewDidDisappear(animated);
    endPageView(Stat::PageView_BookComments);
}

void PLVCommentListViewController::webViewLoadingSuccess(bool succeeded) {
    PLVWebViewController::webViewLoadingSuccess(succeeded);
    // A failed load adds no bar, but a later successful one still does.
    if (succeeded)
        onMain(this, [this] { callAppCommentListFinish(); });
}

void PLVCommentListViewController::callAppCommentListFinish() {
    // Without this check each reload would take another 48 units from the page: a height of 600
    // would become 552, then 504.
    if (m_bottomView)
        return;
    webView()->setFrame(webView()->frame().adjusted(0, 0, 0, -kBottomBarHeight));
    m_bottomView = view()->add<PLVCommentBottomView>(
        QRectF(0, view()->height() - kBottomBarHeight, view()->width(), kBottomBarHeight));
    m_bottomView->setDelegate(this);
}

void PLVCommentListViewController::storeCommentMakeComment() {
    beginPageView(Stat::PageView_BookComments);
    reportClick(Stat::Click_BookComments_WriteComment, Stat::PageView_BookComments);
    reportEvent(180001);
    auto& users = PLVUserManager::sharedInstance();
    if (!users.isLogin())
        PLVToastManager::showNoticeToastWithName("StringCommentNeedLogin", PLVToastMark::Error);
    // Only the same user, or one already logged in, goes on; after a login to another account the reader taps again.
    users.autoCheckLoginOpt(LoginGateOption::RequireAccount, this, [this](LoginGateOutcome outcome) {
        // The outcome can come after a login screen, when this page may have left its navigation
        // stack, so the controller is checked here and not before.
        if (outcome != LoginGateOutcome::SameUser || !navigationController())
            return;
        auto* editor = new PLVStoreCommentViewController(m_bookInfoDict);
        // The editor keeps this block until its review is answered, so the page is held weakly and
        // an answer that comes after it has gone is dropped.
        editor->setSendfinishBlock(
            [page = QPointer(this)](const QJsonObject& info, const QString& score, const QString& content) {
                if (page)
                    page->sendCommentSuccessToastHandle(info, score, content);
            });
        navigationController()->pushViewController(editor);
    });
}

void PLVCommentListViewController::sendCommentSuccessToastHandle(const QJsonObject& info, const QString& score,
                                                                 const QString& content) {
    if (info.isEmpty())
        return;
    // A review that still waits for approval gets its own toast and is not added to the page.
    if (!isPublishedReview(info))
        return PLVToastManager::showNoticeToastWithName("StringStoreCommentSendNeedVerify", PLVToastMark::None,
                                                        webView());
    PLVToastManager::showNoticeToastWithName("StringSendCommentSuccess", PLVToastMark::None, webView());
    const PLVUserModel& user = PLVUserManager::sharedInstance().user();
    QJsonObject review{{"cmt_name", user.nickName}, {"score", score}, {"text", content}};
    // These two are copied as the server sent them, text or number, and left out when missing; the
    // name and picture come from the local user.
    for (const char* key : {"mid", "cmt_uid"}) {
        if (info.contains(key))
            review[key] = info.value(key);
    }
    if (!user.figureURL.isEmpty())
        review["cmt_photo"] = user.figureURL;
    // The JSON form escapes quotes and line breaks typed in the review, so the script receives one
    // object literal whatever the text holds.
    stateCallback("bookstore.bookCover().addTempComment(" +
                  QString::fromUtf8(QJsonDocument(review).toJson(QJsonDocument::Compact)) + ");");
}

void PLVCommentListViewController::callListShowDetailComment(const Dictionary& request) {
    if (!openCommentThread(navigationController(), request))
        return;
    Screen::sharedInstance().updateStatusBar();
}

PLVMyCommentsViewController::PLVMyCommentsViewController() = default;

void PLVMyCommentsViewController::viewDidLoad() {
    PLVWebViewController::viewDidLoad();
    showTitleView(localized("StringMoreTabComment"));
    // The address is asked for on each run instead of being kept, so the reload after a login uses
    // the one that is current then.
    const auto load = [this] { loadWebViewWithUrlString(PLVUrlManager::sharedInstance().commentOfMineURL()); };
    load();
    kUserDidLogin.observe(this, load);
    // Only when this page is on top: a login asked for by a thread above it must not close that thread.
    kUserCloseLoginView.observe(this, [this] {
        if (NavigationController* navigation = navigationController();
            navigation && navigation->topViewController() == this)
            navigation->popViewController(false);
    });
}

void PLVMyCommentsViewController::callListShowDetailComment(const Dictionary& request) {
    openCommentThread(navigationController(), request);
}

} // namespace pelio
