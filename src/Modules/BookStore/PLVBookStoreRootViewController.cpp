/*
 * Runs the store tab: it loads the store's home page into the web view and lays a search screen
 * over it while a search is on. A tap in the field narrows it and starts a short timer, which
 * brings up the search screen when it ends; the return key brings it up at once and searches, and
 * cancelling puts the bar and the page back. The two timers hold steps still to come, so an event
 * that overtakes one must cancel it first. m_searchMode is set when the screen comes up and
 * cleared on cancel, and it decides whether Escape or a return to the tab has anything to close.
 */
#include "Modules/BookStore/PLVBookStoreRootViewController.h"

#include "CommonLibs/Network/PLVUrlManager.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "Modules/BookStore/PLVSearchBarView.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Animation.h"
#include "Platform/Ui/Colors.h"
#include "Shared/Navigator.h"
#include "Shared/Pop/PLVPopSpringButton.h"
#include "Shared/Theme/PLVAppThemeManager.h"
#include "Shared/Theme/PLVGlobalParameterDefine.h"
#include "Shared/Toast/PLVToastManager.h"

namespace pelio {
namespace {

// Longer than kFieldResize, so the field has finished narrowing by the time the cancel button and
// the search screen appear.
constexpr Duration kSearchStartDelay = 200ms;
constexpr Duration kKeyboardDropDelay = 100ms;
constexpr Timing kFieldResize{.duration = 100ms, .curve = Curve::Linear, .allowsTouches = true};

} // namespace

PLVBookStoreRootViewController::PLVBookStoreRootViewController() {
    kRootTabBarDidChanged.observe(this, [this](RootTab tab) { didChangeTab(static_cast<int>(tab) == viewIndex()); });
}

void PLVBookStoreRootViewController::viewDidLoad() {
    PLVBookBaseWebViewController::viewDidLoad();
    const QRectF content(0, kNavigationBarHeight, screenWidth(), screenHeight() - kNavigationBarHeight);
    // The page stops above the tab bar, while the search screen below gets the whole of content
    // and so covers the bar.
    webView()->setFrame(content.adjusted(0, 0, 0, -kTabBarHeight));
    webView()
        ->add<View>(QRectF(0, 0, screenWidth(), hairline()))
        ->setBackgroundColor(themeColor("NaviBottomLineBGColor"));
    // Must come before the search controller is set up, because it creates the m_searchBar handed
    // over there. The field's handlers use m_searchVC, which is still null here, but they run only
    // on later input.
    initTitleBar();

    m_searchVC = new PLVSearchViewController(content, *this);
    m_searchVC->setSearchBar(m_searchBar);
    addChild(m_searchVC);
    view()->addSubview(m_searchVC->view());
}

void PLVBookStoreRootViewController::initTitleBar() {
    auto* titleView = view()->add<View>(QRectF(0, 0, screenWidth(), kNavigationBarHeight));
    titleView->setBackgroundColor(Qt::white);

    m_searchBar = titleView->add<PLVSearchBarView>(QRectF(5, 25, screenWidth() - 10, 45));
    TextField* field = m_searchBar->textField();
    connect(field, &TextField::didBeginEditing, this, [this] { beginSearch(); });
    connect(field, &TextField::textEdited, this,
            [this](const QString& text) { m_searchVC->refreshSearchSugWords(text); });
    connect(field, &TextField::returnPressed, this, [this] { searchButtonClicked(); });

    // On a screen 375 wide the button starts at 305. The field ends at 365 when wide and at 311
    // when narrowed, so the button lies over its end unless room has been left.
    m_cancleButton = titleView->add<PLVPopSpringButton>(QRectF(screenWidth() - 70, 18, 80, 50));
    m_cancleButton->setName("store.cancel");
    m_cancleButton->setTitle(localized("StringBookStoreSearchbarCancle"));
    m_cancleButton->setTitleColor(themeColor("AppCommonThemeColor"));
    m_cancleButton->setFont(appFont(15));
    m_cancleButton->setHidden(true);
    m_cancleButton->onClick([this] { cancleAction(); });
}

void PLVBookStoreRootViewController::viewWillAppear(bool animated) {
    PLVBookBaseWebViewController::viewWillAppear(animated);
    // Coming back to the tab keeps the page as it stands; it loads only when the page has expired
    // or nothing has been requested yet.
    if (takePageExpiry() || !webView()->hasRequest())
        loadWebViewWithUrlString(PLVUrlManager::sharedInstance().bookStoreIndexURL());
}

void PLVBookStoreRootViewController::viewDidAppear(bool animated) {
    PLVBookBaseWebViewController::viewDidAppear(animated);
    // During the wait for the search screen the field is already narrowed and may hold text,
    // though the search does not count as showing yet. Going on would widen and empty it under the
    // reader's hands.
    if (m_searchStart.isActive())
        return;

    const bool isSearching = m_searchVC->isShowing();
    m_cancleButton->setHidden(!isSearching);
    m_searchBar->setLeavesRoomForCancel(isSearching);
    if (!isSearching)
        m_searchBar->textField()->setText({});
}

// The store's host may have been unknown at the first try.
QString PLVBookStoreRootViewController::addressForRetry() const {
    return PLVUrlManager::sharedInstance().bookStoreIndexURL();
}

bool PLVBookStoreRootViewController::keyPressed(Qt::Key key) {
    // Until showSearch has run, Escape is not taken here, even if the field is being edited.
    if (key != Qt::Key_Escape || !m_searchMode)
        return false;
    cancleAction();
    return true;
}

void PLVBookStoreRootViewController::didChangeTab(bool isOurs) {
    if (!isOurs) {
        // A search that came up now would hide the tab bar under another tab.
        m_searchStart.cancel();
        return endPageView(Stat::PageView_BookStore);
    }
    // Leaving the tab does not close an open search; coming back does, by the same path as the
    // cancel button.
    if (m_searchMode)
        cancleAction();
    beginPageView(Stat::PageView_BookStore);
}

void PLVBookStoreRootViewController::beginSearch() {
    m_keyboardDrop.cancel(); // tapped again before the keyboard went: it stays
    m_searchBar->textField()->setPlaceholderColor(colorWithHex(0xcccccc));
    animate(kFieldResize, [&] { m_searchBar->setLeavesRoomForCancel(true); });
    // Kept in a member so that cancelling, pressing return or changing tab within the delay can
    // still stop it.
    m_searchStart = after(kSearchStartDelay, this, [this] { showSearch(); });
    kCancelCatalog.post();
}

void PLVBookStoreRootViewController::showSearch() {
    // Tapping the field again during a search comes through here too, and is not counted as a new
    // click.
    if (!m_searchVC->isShowing())
        reportClick(20001, Stat::Click_BookStore_SearchBoxClick, Stat::PageView_BookStore);
    m_searchVC->showView(true);
    m_searchMode = true;
    // Text typed during the delay is already in the field, so the suggestions start from it.
    m_searchVC->refreshSearchSugWords(m_searchBar->textField()->text());
    m_cancleButton->setHidden(false);
}

void PLVBookStoreRootViewController::searchButtonClicked() {
    // Spaces alone count as no keyword: the notice is shown and nothing else changes.
    const QString keyword = m_searchBar->textField()->text().trimmed();
    if (keyword.isEmpty())
        return PLVToastManager::showNoticeToastWithName("StringBookStoreSearchNoWordAlert", PLVToastMark::Error,
                                                        view());
    // Pressed right after the tap, the search key brings the search screen up at once: coming up later, the screen
    // would lay its suggestions over the results.
    if (m_searchStart.isActive()) {
        m_searchStart.cancel();
        showSearch();
    }
    // Called directly to send the keyboard away, as a search started on the search screen does
    // through the delegate.
    searchVCBeginSearch(keyword);
    m_searchVC->searchVCSearch(keyword);
}

void PLVBookStoreRootViewController::cancleAction() {
    reportClick(20002, Stat::Click_BookStore_SearchCancelClick, Stat::PageView_BookStore);
    // Both timers stop before anything is reset; otherwise a pending showSearch could bring the
    // screen back after the cancel.
    m_searchStart.cancel();
    m_keyboardDrop.cancel();
    m_searchMode = false;
    updateSearchBarText({}, false);
    m_cancleButton->setHidden(true);
    kCancelCatalog.post();

    m_searchBar->textField()->setPlaceholderColor(colorWithHex(0x7a7f7e));
    // The search screen is hidden and cleared only when the field has widened again, in the
    // callback that follows the animation.
    animate(
        kFieldResize, [&] { m_searchBar->setLeavesRoomForCancel(false); }, this,
        [this](bool) {
            m_searchVC->hideView(true);
            m_searchVC->clearSearchView();
            recoverLoading();
        });
}

void PLVBookStoreRootViewController::searchVCBeginSearch(const QString&) {
    searchVCTouchSpace();
}

// The keyboard goes a moment after the touch, once the touch itself has been seen.
void PLVBookStoreRootViewController::searchVCTouchSpace() {
    m_keyboardDrop = after(kKeyboardDropDelay, this, [this] { m_searchBar->endEditing(); });
}

void PLVBookStoreRootViewController::updateSearchBarText(const QString& text, bool firstResponder) {
    m_searchBar->textField()->setText(text);
    if (firstResponder)
        m_searchBar->textField()->beginEditing();
    else
        m_searchBar->endEditing();
}

} // namespace pelio
