#include "Modules/Comments/CommentPages.h"

#include "CommonLibs/Network/PLVUrlManager.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "CommonLibs/User/UserNotifications.h"
#include "CommonLibs/Utilities/Text.h"
#include "Modules/Account/AccountNotifications.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/NavigationController.h"

namespace pelio {
namespace {

// A message id is a text or a number; anything else names no thread.
QString messageIdOf(const QJsonValue& value) {
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toInteger());
    return {};
}

} // namespace

void openCommentThread(NavigationController* navigation, const PLVJSExportManagerDelegate::Dictionary& request) {
    const QString messageId = request ? messageIdOf(request->value("messageId")) : QString();
    const QString base = PLVUrlManager::sharedInstance().bookStoreCommentDetailURL();
    if (!navigation || messageId.isEmpty() || base.isEmpty())
        return;
    navigation->pushViewController(new PLVCommentDetailViewController(base + urlEncoded(messageId) + u'/'));
}

PLVCommentListViewController::PLVCommentListViewController(const QString& url, const QJsonObject& book)
    : m_url(url), m_bookInfoDict(book) {}

void PLVCommentListViewController::viewDidLoad() {
    PLVWebViewController::viewDidLoad();
    showTitleView(localized("StringBookCommentListTitleText"), WebViewOption::BookShelfButton);
    loadWebViewWithUrlString(m_url);
}

void PLVCommentListViewController::viewDidDisappear(bool animated) {
    PLVWebViewController::viewDidDisappear(animated);
    endPageView(Stat::PageView_BookComments);
}

void PLVCommentListViewController::callListShowDetailComment(const Dictionary& request) {
    openCommentThread(navigationController(), request);
}

PLVCommentDetailViewController::PLVCommentDetailViewController(const QString& url) : m_url(url) {}

void PLVCommentDetailViewController::viewDidLoad() {
    PLVWebViewController::viewDidLoad();
    showTitleView(localized("StringBookCommentListTitleText"), WebViewOption::History);
    loadWebViewWithUrlString(m_url);
}

PLVMyCommentsViewController::PLVMyCommentsViewController() = default;

void PLVMyCommentsViewController::viewDidLoad() {
    PLVWebViewController::viewDidLoad();
    showTitleView(localized("StringMoreTabComment"));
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
