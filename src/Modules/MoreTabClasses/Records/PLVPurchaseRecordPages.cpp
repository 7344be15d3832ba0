/*
 * Shows the user's purchase records as web pages. The shared base class asks its subclass for the
 * address when the view loads and again after a login, so a record page supplies little more than
 * a title key and getUrlString. The page of bought chapters stands outside that scheme: it takes
 * its book and title from the caller and loads at each appearance.
 */
#include "Modules/MoreTabClasses/Records/PLVPurchaseRecordPages.h"

#include "CommonLibs/Network/PLVUrlManager.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "CommonLibs/User/UserNotifications.h"
#include "Modules/Account/AccountNotifications.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/NavigationController.h"
#include "Shared/Toast/PLVToastManager.h"

namespace pelio {
namespace {

constexpr int kOpenBoughtBookEvent = 30005;

} // namespace

PLVUserRecordWebViewController::PLVUserRecordWebViewController(QString titleKey) : m_titleKey(std::move(titleKey)) {}

void PLVUserRecordWebViewController::viewDidLoad() {
    PLVBookBaseWebViewController::viewDidLoad();
    showTitleView(localized(m_titleKey));
    loadWebViewWithUrlString(getUrlString());
    // The page itself leaves, also when a screen it opened is above it; that screen stays.
    kUserCloseLoginView.observe(this, [this] {
        // indexOf gives 0 for the root and -1 when this page is not itself in the stack; both are
        // below 1 and leave the stack untouched.
        NavigationController* navigation = navigationController();
        // A root page has nowhere to leave to.
        if (!navigation || navigation->viewControllers().indexOf(this) < 1)
            return;
        if (navigation->topViewController() == this) {
            navigation->popViewController(false);
            return;
        }
        // A pop takes the top screen, which is not this page here. So the page is taken out of a
        // copy of the stack, and the remaining screens are set back in their order.
        QList<ViewController*> stack = navigation->viewControllers();
        stack.removeAll(this);
        navigation->setViewControllers(stack, false);
    });
    // getUrlString is called inside the main-thread task, so the address is built when the reload
    // happens and not when the login is announced.
    kUserDidLogin.observe(this, [this] { onMain(this, [this] { loadWebViewWithUrlString(getUrlString()); }); });
}

QString PLVPurchaseBooksViewController::getUrlString() const {
    return PLVUrlManager::sharedInstance().purchaseBooksURL();
}

void PLVPurchaseBooksViewController::showPurchaseChapter(const QString& bookId, const QString& title) {
    // The navigation controller is looked up inside the task, since the page may have left its
    // stack by the time the task runs; then nothing is pushed.
    onMain(this, [this, bookId, title] {
        if (NavigationController* navigation = navigationController())
            navigation->pushViewController(new PLVPurchaseChaptersViewController(bookId, title));
    });
}

void PLVPurchaseBooksViewController::showReaderWithBookId(const QString& bookId, const QString& chapterId) {
    // Counts the opening from this page, then leaves the opening itself to the base class.
    reportEvent(kOpenBoughtBookEvent);
    PLVBookBaseWebViewController::showReaderWithBookId(bookId, chapterId);
}

void PLVPurchaseBooksViewController::cancelloadBookModelRequest() {
    hideLoadingView();
    PLVToastManager::showNoticeToastWithName("StringToastNotReachableError", PLVToastMark::Error, webView());
}

QString PLVBillingRecordsViewController::getUrlString() const {
    return PLVUrlManager::sharedInstance().billingRecordsURL();
}

QString PLVCouponInfoViewController::getUrlString() const {
    return PLVUrlManager::sharedInstance().couponInfoURL();
}

PLVPurchaseChaptersViewController::PLVPurchaseChaptersViewController(QString bookId, QString titleText)
    : m_bookid(std::move(bookId)), m_titleText(std::move(titleText)) {}

void PLVPurchaseChaptersViewController::viewWillAppear(bool animated) {
    PLVWebViewController::viewWillAppear(animated);
    showTitleView(m_titleText);
    // Loading belongs here because viewWillAppear runs again when a screen above is popped, while
    // viewDidLoad would load the list just once.
    loadWebViewWithUrlString(PLVUrlManager::sharedInstance().purchaseChaptersURL(m_bookid));
}

} // namespace pelio
