/*
 * Opens a book's catalogue from memory, the shelf's stored chapters or the network, and pushes its
 * page. With a network, a loading toast and a timeout accompany the fetch, and the finish callback
 * ends both; without one, only what is already held can be shown. Callbacks of an opening hang on
 * m_attempt, so replacing or resetting that object drops them. All successful paths meet in
 * show().
 */
#include "Modules/WebPage/Books/CatalogOpener.h"

#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "Content/Catalogue/CatalogKeeper.h"
#include "Modules/WebPage/Books/CatalogScreens.h"
#include "Modules/WebPage/PLVWebViewController.h"
#include "Platform/Ui/NavigationController.h"
#include "Shared/Navigator.h"
#include "Shared/Toast/PLVToastManager.h"

namespace pelio {
namespace {

constexpr Duration kCatalogTimeout = 30s;

BookPtr shelfBook(const QString& bookId) {
    return PLVBookMarkDataManager::sharedInstance().bookModelByID(bookId);
}

} // namespace

CatalogOpener::CatalogOpener(PLVWebViewController& page) : QObject(&page), m_page(page) {
    kCancelCatalog.observe(this, [this] {
        // Only our own indicator: any other toast is none of the catalogue's business.
        if (m_timeout.isActive())
            PLVToastManager::dismissToast();
        // The fetch itself goes on. Its result still reaches show(), which remembers the book but
        // pushes nothing while this flag is false.
        m_allowOpenCatalogVC = false;
    });
}

void CatalogOpener::open(const QString& bookId, BookSource source) {
    m_allowOpenCatalogVC = true;
    m_attempt = std::make_unique<QObject>();
    // Stops the timer of an earlier opening, which would otherwise end the new attempt, even an
    // offline one that sets no timer itself.
    m_timeout.cancel();

    if (!PLVNetWorkManager::isReachable()) {
        if (m_shownBook && m_shownBook->bookID == bookId && m_shownBook->hasOfflineCatalog())
            return show(m_shownBook);
        return loadStoredCatalog(bookId, [this](const BookPtr& book) {
            if (book)
                show(book);
            else
                PLVToastManager::showNotReachableErrorToastInView(m_page.webView());
        });
    }

    PLVToastManager::showIndicatorToastWithName("StringToastLoading", m_page.webView());
    m_timeout = after(kCatalogTimeout, this, [this] { cancelLoadCatalogRequest(); });
    const Completion finish = [this](const BookPtr& book) {
        // An active timer marks the loading toast as ours, so it stops before the toast is
        // replaced or dismissed.
        m_timeout.cancel();
        if (!book)
            return PLVToastManager::showNoticeToastWithName("StringToastLoadingError", PLVToastMark::Error,
                                                            m_page.webView());
        PLVToastManager::dismissToast();
        show(book);
    };
    if (source == BookSource::Partner)
        loadPartnerCatalog(bookId, finish);
    else
        loadOwnCatalog(bookId, finish);
}

void CatalogOpener::loadOwnCatalog(const QString& bookId, const Completion& completion) {
    CatalogKeeper::fetchCatalogByBookID(bookId, 0, 0, m_attempt.get(), [=, this](const BookPtr& fetched) {
        if (!fetched)
            return loadStoredCatalog(bookId, completion);

        // Only a differing chapter count updates the shelf: with 118 chapters shelved and 120
        // fetched, the new list is merged and saved; with 120 in both, the shelf copy stays as it
        // is. The page gets the fetched book either way.
        if (const BookPtr shelved = shelfBook(bookId); shelved && shelved->chapterCount() != fetched->chapterCount()) {
            shelved->updateDataWithNewChapterList(*fetched, false);
            CatalogKeeper::saveChapterlistForBook(*fetched);
            shelved->asyncSave();
        }
        completion(fetched);
    });
}

// Both steps hang on the attempt that was current at the start. Unlike loadOwnCatalog, a failure
// here does not fall back to the stored chapters.
void CatalogOpener::loadPartnerCatalog(const QString& bookId, const Completion& completion) {
    QObject* owner = m_attempt.get();
    PLVBookMarkDataManager::sharedInstance().updateBookModelWithID(bookId, owner, [=](const BookPtr& book) {
        if (!book || !book->isMiguBook())
            return completion(nullptr);
        CatalogKeeper::fetchAndSaveMiguCatalogByBookModel(book, owner,
                                                          [=](bool fetched) { completion(fetched ? book : nullptr); });
    });
}

// Success is judged by the catalogue, not by the loader's answer: a book whose catalogue is empty
// after loading counts as null.
void CatalogOpener::loadStoredCatalog(const QString& bookId, const Completion& completion) {
    const BookPtr book = shelfBook(bookId);
    if (!book)
        return completion(nullptr);
    // A book marked for an update still shows what is stored while there is no network.
    CatalogKeeper::loadChapterlistForBook(book, m_attempt.get(),
                                          [=](bool) { completion(book->catalog().isEmpty() ? nullptr : book); });
}

void CatalogOpener::cancelLoadCatalogRequest() {
    // Dropping the attempt first keeps a late reply from replacing the error toast or pushing a
    // page after it.
    m_attempt.reset();
    m_page.hideLoadingView();
    PLVToastManager::showNoticeToastWithName("StringToastNotReachableError", PLVToastMark::Error, m_page.webView());
}

void CatalogOpener::show(const BookPtr& book) {
    // Remembered before the checks below, so a book whose page was not pushed can still serve a
    // later offline opening.
    m_shownBook = book;
    // Not the page's own stack, which for the store tab lies under the tab bar.
    NavigationController* navigation = port<Navigator>().mainNavViewController();
    if (!m_allowOpenCatalogVC || !navigation)
        return;

    if (ViewController* catalog = port<CatalogScreens>().makeCatalogViewController(book))
        navigation->pushViewController(catalog);
    else
        PLVToastManager::showNoticeToastWithName("StringFeatureNotAvailable", PLVToastMark::Error);
}

} // namespace pelio
