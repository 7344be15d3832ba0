/*
 * Builds the search screen from three layers and decides which one is in sight: the start layer
 * with recommended titles and history, the list of completions, and the web view with the results.
 * Typed text passes through refreshSearchSugWords(), a delay and a request before it reaches the
 * completions. A word chosen from the history or the completions ends in searchVCSearch(), which
 * records it and loads the results page. m_sugStatus and m_sugText are shared by these paths and
 * settle whether a late reply still counts.
 */
#include "Modules/BookStore/Search/PLVSearchViewController.h"

#include "CommonLibs/Network/PLVUrlManager.h"
#include "CommonLibs/Statistics/PLVUserStatisticManager.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/Text.h"
#include "Modules/BookStore/PLVSearchBarView.h"
#include "Platform/Ui/Animation.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/Screen.h"
#include "Shared/Navigator.h"
#include "Shared/Theme/PLVAppThemeManager.h"

namespace pelio {
namespace {

constexpr Duration kStatisticsDelay = 3s;

// Binds the book to the search that led to it, and counts what the reader did with it there.
void reportFoundBook(const QString& bookId, const QString& click, const QString& page) {
    // The block holds copies of its texts and uses nothing of the controller, so it does not
    // depend on the search screen. The user id is read when the delay ends, not when it begins.
    after(kStatisticsDelay, processOwner(), [bookId, click, page] {
        auto& statistics = PLVUserStatisticManager::sharedInstance();
        const QString userId = PLVUserManager::sharedInstance().userId();
        statistics.createBookBinding(bookId, userId);
        // The extra information is asked for the same book and user, so the binding has to be
        // created first. Without it no click is counted.
        if (const auto extras = statistics.generatePubBindingExtInfo(bookId, userId))
            statistics.clickCommon(click, page, *extras);
    });
}

} // namespace

PLVSearchViewController::PLVSearchViewController(const QRectF& viewFrame, PLVSearchViewControllerDelegate& delegate)
    : m_viewFrame(viewFrame), m_delegate(delegate) {}

void PLVSearchViewController::viewDidLoad() {
    PLVBookBaseWebViewController::viewDidLoad();
    const double width = m_viewFrame.width();
    const double height = m_viewFrame.height();
    view()->setFrame(m_viewFrame);
    view()->setBackgroundColor(colorWithHex(0xf9f9fb));
    // The screen starts out invisible; showView() raises the alpha, which isShowing() also reads.
    view()->setAlpha(0);

    m_searchTagContainerView = view()->add<PLVSearchTagContainerView>(QRectF(0, 0, width, height));
    m_searchTagContainerView->setBackgroundColor(colorWithHex(0xf9f9fb));
    m_searchTagContainerView->touchedSpace = [this] { searchVCTouchSpace(); };

    m_tagViewController = new PLVTopRecommendController(*this);
    addChild(m_tagViewController);
    m_searchTagContainerView->addSubview(m_tagViewController->view());
    // Stays hidden until showView() has received titles to show.
    m_tagViewController->view()->setHidden(true);

    m_historySearchTVC = new PLVHistorySearchVC(*this);
    addChild(m_historySearchTVC);
    m_historySearchTVC->view()->setFrame(QRectF(0, 0, width, height));
    m_searchTagContainerView->addSubview(m_historySearchTVC->view());
    m_historySearchTVC->setNewFrame(QRectF(0, 0, width, height));

    webView()->setFrame(QRectF(0, 0, width, height - 20));
    webView()->setHidden(true);

    view()->add<View>(QRectF(0, 0, width, hairline()))->setBackgroundColor(themeColor("NaviBottomLineBGColor"));

    // Starts one point down, below the line at the top edge, and is added after the start layer so
    // that it can cover it.
    m_searchSugVC = new PLVSearchSuggestViewController(QRectF(0, 1, width, height), *this);
    addChild(m_searchSugVC);
    view()->addSubview(m_searchSugVC->view());
    m_searchSugVC->view()->setHidden(true);
}

void PLVSearchViewController::setSearchBar(PLVSearchBarView* searchBar) {
    m_searchBar = searchBar;
}

// The alpha itself is the state, with no flag beside it: hideView() takes it to 0 and showView()
// to 1. The threshold avoids testing a double for equality.
bool PLVSearchViewController::isShowing() {
    return view()->alpha() > 0.99;
}

void PLVSearchViewController::showView(bool animated) {
    // Has to be read before the alpha is raised below, or a first opening would look like a
    // repeated one.
    const bool wasShowing = isShowing();
    animate({.duration = animated ? 280ms : 0ms, .curve = Curve::Linear}, [&] { view()->setAlpha(1); });
    port<Navigator>().hideTabbar();

    const double width = m_viewFrame.width();
    const double height = m_viewFrame.height();
    // On opening, the titles are not yet in place, so the history takes the whole height. A
    // repeated call leaves it where it is, perhaps already below the titles.
    if (!wasShowing)
        m_historySearchTVC->setNewFrame(QRectF(0, 0, width, height));
    m_historySearchTVC->loadHistoryWordsAutoHidden(true);

    View* titles = m_tagViewController->view();
    // An open screen that shows its titles keeps them. One without titles, because the last
    // request failed or is still under way, goes on and asks again.
    if (wasShowing && !titles->isHidden())
        return;

    // Every opening from the hidden state asks for a fresh set, and keeps the old one out of sight meanwhile.
    titles->setHidden(true);
    m_tagViewController->reloadWordsWithAnimation(
        PLVTopRecommendController::ReloadStyle::Swap, [this, animated, titles, width, height](bool ok) {
            // On failure the titles stay hidden and the history keeps the room it has.
            if (!ok) {
                reportClick(20006, Stat::Click_BookStore_Search_HotWordsFailed, Stat::PageView_BookStore);
                return;
            }
            titles->setAlpha(0);
            titles->setHidden(false);
            View* history = m_historySearchTVC->view();
            // With no history in sight there is nothing to slide, so its frame is set without
            // delay.
            const bool moves = animated && !history->isHidden();
            const double top = PLVTopRecommendController::kHeight;
            // The history first moves down by the height of the titles, and only when that has
            // finished do they fade in, so the two never overlap in sight. With animation this
            // takes 160 ms and then 120 ms, 280 ms together.
            animate(
                {.duration = moves ? 160ms : 0ms, .curve = Curve::Linear},
                [&] { m_historySearchTVC->setNewFrame(QRectF(0, top, width, height - top)); }, titles,
                [titles, animated](bool) {
                    animate({.duration = animated ? 120ms : 0ms, .curve = Curve::Linear}, [&] { titles->setAlpha(1); });
                });
        });
}

// Only fades the screen out. The layers keep their contents until clearSearchView() resets them.
void PLVSearchViewController::hideView(bool animated) {
    animate({.duration = animated ? 100ms : 0ms, .curve = Curve::Linear}, [&] { view()->setAlpha(0); });
    port<Navigator>().resumeTabbar();
}

void PLVSearchViewController::showStartLayer() {
    m_searchSugVC->view()->setHidden(true);
    webView()->setHidden(true);
    m_searchTagContainerView->setHidden(false);
}

void PLVSearchViewController::clearSearchView() {
    // Cancelling the timer stops a request that has not been sent; the flag makes the reply to one
    // already sent go unused.
    m_sugStatus = false;
    m_sugTimer.cancel();
    m_searchSugVC->reloadSuggestWords({}, {});
    showStartLayer();
    clearWebView();
    webView()->clear();
    hideLoadErrorView();
}

void PLVSearchViewController::refreshSearchSugWords(const QString& text) {
    // Blanks are no word to complete: the start layer stays, as for an empty bar, rather than a list of empty rows.
    if (text.trimmed().isEmpty()) {
        m_sugStatus = false;
        showStartLayer();
        m_sugTimer.cancel();
        return;
    }
    m_sugStatus = true;
    // A text over the limit starts no timer and so sends no request of its own.
    if (text.size() <= kLongestSuggestedText)
        m_sugTimer = after(kSuggestionDelay, this, [this, text] { sendSearchSuggestRequest(text); });
}

void PLVSearchViewController::sendSearchSuggestRequest(const QString& text) {
    auto request = PLVSearchSugRequest::initWithKeyWord(text);
    if (!request)
        return;
    // Remembers the latest text asked for. If "ab" is sent and then "abc", a late reply for "ab"
    // no longer equals this and is dropped, so old completions cannot replace newer ones.
    m_sugText = text;
    const auto apply = [this, text](std::optional<QStringList> words) {
        if (!m_sugStatus || text != m_sugText)
            return;
        // Without a value the list is hidden; an empty list of words still shows it, with no rows.
        m_searchSugVC->view()->setHidden(!words);
        if (words)
            m_searchSugVC->reloadSuggestWords(*words, text);
    };
    // A failure takes the same path as an unusable reply: the list is hidden, unless the reply no
    // longer counts.
    request->startWithCompletionBlockWithSuccess(
        this, [apply](PLVBaseRequest& done) { apply(static_cast<PLVSearchSugRequest&>(done).suggestWords()); },
        [apply](PLVBaseRequest&) { apply(std::nullopt); });
}

void PLVSearchViewController::searchVCSearch(const QString& keyword) {
    // Completions are switched off before anything else, so that a reply arriving later cannot lay
    // its list over the results.
    m_sugStatus = false;
    m_sugTimer.cancel();
    m_delegate.searchVCBeginSearch(keyword);
    // The delegate has received the keyword as it came. The history and the search bar get it
    // without outer blanks, so " tea " and "tea" make a single entry.
    const QString trimmed = keyword.trimmed();
    m_historySearchTVC->addSearchHistoryWithKeyword(trimmed);
    m_historySearchTVC->loadHistoryWordsAutoHidden(true);
    m_delegate.updateSearchBarText(trimmed, false);

    // The word is appended to an address, where a bare & or # would cut it short.
    const QString escaped = urlEncoded(trimmed);
    loadWebViewWithUrlString(PLVUrlManager::sharedInstance().bookStoreSearchURL() + escaped);
    webView()->setHidden(false);
    m_searchTagContainerView->setHidden(true);
    m_searchSugVC->view()->setHidden(true);
    m_delegate.searchVCEndSearch(escaped);
}

// The bar is handed in separately through setSearchBar(), so there may be none yet.
void PLVSearchViewController::dropKeyboard() {
    if (m_searchBar)
        m_searchBar->endEditing();
}

void PLVSearchViewController::searchVCTouchSpace() {
    m_delegate.searchVCTouchSpace();
}

void PLVSearchViewController::searchVCScrollWordList() {
    dropKeyboard();
}

// Only hands the word over for editing: no search starts and the history stays unchanged.
void PLVSearchViewController::searchVCEditWord(const QString& word) {
    m_delegate.updateSearchBarText(word, true);
}

// A completion takes the same path as a typed or remembered word, so it enters the history too.
void PLVSearchViewController::didSelectingSugWord(const QString& word) {
    reportClick(20003, Stat::Click_BookStore_Search_SuggestWordClick, Stat::PageView_BookStore);
    searchVCSearch(word);
}

void PLVSearchViewController::didScrollSugWords() {
    dropKeyboard();
}

// A recommended title leads to its cover page; no search runs and the layers stay as they are.
void PLVSearchViewController::clickRecommendItemForBook(const PLVTopRecommendItemEntity& item) {
    if (item.bookid.isEmpty())
        return;
    dropKeyboard();
    reportClick(20004, Stat::Click_BookStore_Search_RepresentHotWordClick, Stat::PageView_BookStore);
    if (const QString title = item.title.trimmed(); !title.isEmpty()) {
        // The title is recorded like a searched word, although no search has run; a later tap on
        // it in the history does search for it.
        m_historySearchTVC->addSearchHistoryWithKeyword(title);
        m_historySearchTVC->loadHistoryWordsAutoHidden(true);
    }
    if (const QString bookId = item.bookid.trimmed(); !bookId.isEmpty())
        port<Navigator>().GotoBookCoverWithBid(bookId, false);
}

void PLVSearchViewController::touchRecommendSpace() {
    m_delegate.searchVCTouchSpace();
}

void PLVSearchViewController::showReaderWithBookId(const QString& bookId, const QString& chapterId) {
    PLVBookBaseWebViewController::showReaderWithBookId(bookId, chapterId);
    reportFoundBook(bookId, Stat::Click_Reader_InSearch, Stat::PageView_Reader);
    reportEvent(30003);
}

void PLVSearchViewController::addAppBookMarkWithJsonDic(const QJsonObject& book, AddCompletion completion) {
    // The id may arrive as a number or as a text: 123 and "123" both give "123", whereas
    // toString() on the JSON value itself would make the number empty.
    const QString bookId = book.value("bookId").toVariant().toString();
    // Wraps the caller's completion to learn the outcome: the caller hears it first, and the book
    // is reported only if it was added. The id and the completion are captured by value, so the
    // wrapper may run after this method has returned.
    PLVBookBaseWebViewController::addAppBookMarkWithJsonDic(book, [bookId, completion](bool added) {
        if (completion)
            completion(added);
        if (added)
            reportFoundBook(bookId, Stat::Click_BookShelf_InSearch, Stat::PageView_BookShelf);
    });
    // Sent for every request to add a book, whatever its outcome.
    reportEvent(10005);
}

} // namespace pelio
