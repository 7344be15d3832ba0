/*
 * Refreshes the opened book and acts on the answer: the page on show rechecks its purchase state,
 * toasts are shown, and then comes either the alert for an unreadable book or the membership's
 * expiry notice. The update status kept in the page data source allows one refresh at a time and
 * none after a finished one.
 */
#include "Reader/Root/BookStatusCheck.h"

#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Content/ReaderData/EKODataManager.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/AlertView.h"
#include "Reader/Core/EKOReadPageViewControllerDataSource.h"
#include "Reader/Pages/EKOReadPageNormalViewController.h"
#include "Reader/Pages/PagePurchase.h"
#include "Reader/Root/NVKRootViewController.h"
#include "Reader/Root/ReaderPurchases.h"
#include "Shared/Toast/PLVToastManager.h"

namespace pelio {
namespace {

constexpr Duration kAlertDelayAfterOpening = 1s;

EKODataManager& hub() {
    return EKODataManager::sharedInstance();
}

} // namespace

void BookStatusCheck::checkOpenedBook() {
    if (!hub().isBookReadable())
        showBookInValidAlertAfterDelay(kAlertDelayAfterOpening);
    doUpdateBookDataAndCheckStatus();
}

void BookStatusCheck::doUpdateBookDataAndCheckStatus() {
    EKOReadPageViewControllerDataSource& source = *m_reader.pageDataSource();
    // Without a network the status stays NotUpdated, so a later call can still start the refresh.
    if (source.updateStatus() != BookUpdateStatus::NotUpdated || !PLVNetWorkManager::isReachable())
        return;

    // Set before the request goes out, so a second call during the wait stops at the check above.
    source.setUpdateStatus(BookUpdateStatus::Updating);
    if (PLVAppInfoManager::sharedInstance().isChargedAppVer())
        PLVUserManager::sharedInstance().wallet().updateBalance();

    // Readability and the opening's tag are captured as the request starts. If another opening has
    // replaced this one by the time the answer comes, it changes nothing here and reports no
    // notices as shown.
    hub().asyncUpdateBookAndChapterData(
        this, [this, wasReadable = hub().isBookReadable(), tag = m_reader.curOpenBookIndexTag()](BookNotices due) {
            return tag == m_reader.curOpenBookIndexTag() ? didUpdate(due, wasReadable) : BookNotices();
        });
}

BookNotices BookStatusCheck::didUpdate(BookNotices due, bool wasReadable) {
    m_reader.pageDataSource()->setUpdateStatus(BookUpdateStatus::Updated);
    if (EKOReadPageNormalViewController* page = m_reader.currentReadPageViewController())
        page->checkChargedStatusAfterUpdate();

    const BookNotices shown = PagePurchase::noticeAfterUpdateBookAndChapterData(due);
    // What follows waits until a toast has had its time; without one it comes at once.
    const Duration delay = shown ? PLVToastManager::kNoticeDuration : 0ms;
    // Only a change from readable to unreadable alerts here; a book unreadable from the start had
    // its alert in checkOpenedBook.
    if (wasReadable && !hub().isBookReadable())
        showBookInValidAlertAfterDelay(delay);
    else
        m_reader.purchases().autoNoticeMontylyUserExpireAfterDelay(delay);
    return shown;
}

void BookStatusCheck::showBookInValidAlertAfterDelay(Duration delay) {
    after(delay, this, [this] {
        // Tested when the delay ends, as the reader may have left the screen meanwhile.
        if (m_reader.isOnScreen())
            (new AlertView({}, localized("StringToastBookNull"), localized("StringToastKnown")))->show();
    });
}

} // namespace pelio
