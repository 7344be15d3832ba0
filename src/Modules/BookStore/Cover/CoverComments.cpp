/*
 * Opens the list, thread and editor of a book's comments through the `CommentScreens` port, each
 * entry first passing `requireComments`. The editor's way is the long one: statistics, a login,
 * the editor itself, then a notice that depends on the outcome. That notice appears on the cover
 * page, or over the comment list when a list's id was given.
 */
#include "Modules/BookStore/Cover/CoverComments.h"

#include "CommonLibs/Network/PLVUrlManager.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/Owned.h"
#include "CommonLibs/Utilities/Text.h"
#include "Modules/BookStore/Cover/CommentScreens.h"
#include "Modules/WebPage/PLVWebViewController.h"
#include "Platform/System/Port.h"
#include "Shared/Toast/PLVToastManager.h"

namespace pelio {
namespace {

constexpr Duration kSentNoticeDelay = 400ms;

// Answers whether the screens are connected, and tells the user with a toast if not, so callers
// just return on false.
bool requireComments() {
    if (!isPortConnected<CommentScreens>())
        PLVToastManager::showNoticeToastWithName("StringFeatureNotAvailable", PLVToastMark::Error);
    return isPortConnected<CommentScreens>();
}

} // namespace

void openCommentList(const QString& bookId, const QJsonObject& book) {
    if (requireComments())
        port<CommentScreens>().showCommentList(
            PLVUrlManager::sharedInstance().bookStoreCommentListURL() + urlEncoded(bookId) + u'/', book);
}

void openCommentThread(const QJsonObject& request) {
    if (requireComments())
        port<CommentScreens>().showCommentThread(request);
}

void openCommentEditor(PLVWebViewController& page, const QJsonObject& book, const QString& listBookId) {
    if (!requireComments())
        return;
    beginPageView(Stat::PageView_BookComments);
    reportClick(Stat::Click_BookComments_WriteComment, Stat::PageView_BookComments);
    reportEvent(180001);

    // The notice says what the server did with the review: published at once, or kept for checking.
    const std::function<void(ReviewOutcome)> finish = [&page, book, listBookId](ReviewOutcome outcome) {
        // A closed editor leaves the page as it was, without a notice.
        if (outcome == ReviewOutcome::NotSent)
            return;
        const QString notice =
            outcome == ReviewOutcome::Published ? "StringSendCommentSuccess" : "StringStoreCommentSendNeedVerify";
        if (listBookId.isEmpty()) {
            PLVToastManager::showNoticeToastWithName(notice, PLVToastMark::None, page.webView());
        } else {
            // The list is opened first and the notice delayed, so that it shows over the new
            // screen.
            openCommentList(listBookId, book);
            PLVToastManager::showNoticeToastWithName(notice, PLVToastMark::None, kSentNoticeDelay);
        }
    };
    auto& users = PLVUserManager::sharedInstance();
    if (!users.isLogin())
        PLVToastManager::showNoticeToastWithName("StringCommentNeedLogin", PLVToastMark::Error);
    // The outcome of the login is not looked at: the editor opens whenever this callback runs.
    // `finish` holds the page by reference, hence `ownedBy`, which ties it to the page.
    users.autoCheckLoginOpt(LoginGateOption::RequireAccount, &page, [&page, book, finish](LoginGateOutcome) {
        port<CommentScreens>().showCommentEditor(book, ownedBy(&page, finish));
    });
}

} // namespace pelio
