/*
 * Carries out what a page's script asks about books: opening the reader or catalogue, adding to
 * the shelf and buying a membership. Reading prefers a shelf copy, then the page's own
 * description, then a fetch, and one flag blocks a second opening until the page appears again.
 * The ways of adding a book meet in finishAddNewBook or finishBookExists, which tell the page by
 * script and run the completion. A membership purchase remembers the page's callback name and
 * calls it on success, whether the news comes from the purchase or from updated user information.
 */
#include "Modules/WebPage/PLVBookBaseWebViewController.h"

#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Partner/PartnerModels.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/Json.h"
#include "CommonLibs/Utilities/Owned.h"
#include "CommonLibs/Utilities/Text.h"
#include "Content/PLVBookReaderDataManager.h"
#include "Modules/WebPage/Books/CatalogOpener.h"
#include "Modules/WebPage/Bridge/PageScripts.h"
#include "Shared/Navigator.h"
#include "Shared/Toast/PLVToastManager.h"

namespace pelio {
namespace {

constexpr Duration kAddFailureDelay = 400ms;
constexpr Duration kShelfRefusalDelay = 500ms;
// How long a further membership request is ignored after an accepted one.
constexpr Duration kMonthlyGuard = 1s;

// The "status" that the page is told.
constexpr const char* kRecordUnusable = "0";
constexpr const char* kOnShelf = "1";
constexpr const char* kRefusedByShelf = "2";

PLVBookMarkDataManager& shelf() {
    return PLVBookMarkDataManager::sharedInstance();
}

// The chapter list is saved just for a book that was really added; a refusal leaves no catalogue
// behind.
AddBookResult putOnShelf(const BookPtr& book) {
    const AddBookResult result = shelf().addBookFromBookStoreWithModel(book);
    if (result == AddBookResult::Added)
        CatalogKeeper::saveChapterlistForBook(*book);
    return result;
}

} // namespace

PLVBookBaseWebViewController::PLVBookBaseWebViewController() : m_catalog(new CatalogOpener(*this)) {
    // Membership may also become active outside buyMonthly, and the page is told then too. If it
    // has not asked for a membership, the stored name is empty and nothing is called.
    kUserUpdateMonthlyInfoSuccess.observe(this, [this] {
        if (PLVUserManager::sharedInstance().isMonthlyUser())
            callBackBuyMonthlySuccess();
    });
}

void PLVBookBaseWebViewController::viewWillAppear(bool animated) {
    PLVWebViewController::viewWillAppear(animated);
    // Reopens the gate that a reader opening closed; it starts closed, so nothing opens before the
    // first appearance.
    m_isAllowReadOperate = true;
}

bool PLVBookBaseWebViewController::hasTexts(const QJsonObject& object, std::initializer_list<const char*> keys) {
    // A number or a missing key turns into an empty text here and so fails the check.
    return std::ranges::none_of(keys, [&](const char* key) { return object.value(key).toString().isEmpty(); });
}

// --- Reading ---

void PLVBookBaseWebViewController::showReaderWithBookId(const QString& bookId, const QString& chapterId) {
    if (!m_isAllowReadOperate)
        return;
    if (bookId.isEmpty())
        return PLVToastManager::showNoticeToastWithName("StringToastLoadingError", PLVToastMark::Error);

    const qint64 chapterID = integerValue(chapterId);
    // Just the shelf copy may resume at a stored place. The lookups that need no network come
    // first, so such books also open offline.
    if (const BookPtr book = shelf().bookModelByID(bookId))
        return openReader(book, chapterID, true);
    if (const BookPtr book = describedBook(bookId))
        return openReader(book, chapterID, false);
    if (!PLVNetWorkManager::isReachable())
        return PLVToastManager::showNotReachableErrorToastInView();

    // Closed during the fetch, so that a second tap cannot start another one. A failed fetch has
    // to open it again, or the page could not open a book until its next appearance.
    m_isAllowReadOperate = false;
    PLVToastManager::showIndicatorToastWithName("StringToastLoading", view());
    shelf().updateBookModelWithID(bookId, this, [this, chapterID](const BookPtr& book) {
        if (!book) {
            m_isAllowReadOperate = true;
            return cancelloadBookModelRequest();
        }
        PLVToastManager::dismissToast();
        openReader(book, chapterID, false);
    });
}

void PLVBookBaseWebViewController::openReader(const BookPtr& book, qint64 chapterID, bool resumes) {
    ReadingPlace place{.chapterID = chapterID};
    const ReadingInfoPtr record = PLVBookReaderDataManager::sharedInstance().getBookReadingInfoByBookID(book->bookID);
    // The stored offset belongs to one chapter. With a record at chapter 12, offset 340, a request
    // for 12 resumes at 340, while a request for 13 starts without a bookmark.
    if (resumes && record && record->currentChapterIndex == chapterID) {
        place.bookmarkPosition = record->currentChapterOffset;
        place.bookmarkType = PLVBookReadingInfo::kCharacterOffset;
    }
    // Stays closed once the reader is shown; if the navigator reports that it was not, the user
    // may try again at once.
    m_isAllowReadOperate = !port<Navigator>().showReaderWithBook(book, ReaderOrigin::WebPage, place);
}

void PLVBookBaseWebViewController::cancelloadBookModelRequest() {
    PLVToastManager::showNotReachableErrorToastInView(view());
}

void PLVBookBaseWebViewController::showCatalogWithBookId(const QString& bookId) {
    m_catalog->open(bookId, m_bookSource);
}

// --- The shelf ---

void PLVBookBaseWebViewController::addAppBookMarkWithJsonDic(const QJsonObject& book, AddCompletion completion) {
    if (shelf().isBookShelfOverMax())
        return PLVBookMarkDataManager::showAddToShelfToastView(AddBookResult::ShelfFull);
    // One missing text, even the author, rejects the record before it is looked up on the shelf.
    if (!hasTexts(book, {"type", "readTo", "bookId", "bookName", "author", "imgUrl", "cId", "cName", "status"}))
        return showAddFailureSoon();

    const QString bookId = book["bookId"].toString();
    // A book already there counts as success: the page hears "1" and the completion gets true. A
    // type that is neither of the two known ones becomes a null book, which is reported as
    // unusable.
    if (shelf().isBookIDExist(bookId))
        finishBookExists(bookId, completion);
    else if (book["type"] == "migu")
        addPartnerBook(book, completion);
    else
        finishAddNewBook(book["type"] == "pelio" ? PLVBookModel::fromJsonDicFromWebPage(book) : nullptr, false,
                         completion);
}

BookPtr PLVBookBaseWebViewController::describedBook(const QString&) const {
    return nullptr;
}

BookPtr PLVBookBaseWebViewController::partnerBookOf(const QJsonObject& description) {
    return MiguBook::fromWebPage(description);
}

void PLVBookBaseWebViewController::addPartnerBook(const QJsonObject& description, const AddCompletion& completion) {
    const BookPtr book = partnerBookOf(description);
    // With the partner's id in the description no request is needed. Otherwise the book is
    // fetched, and a failure there ends with a toast, without telling the page or the completion.
    if (!book->externalBid.isEmpty())
        return finishAddNewBook(book, false, completion);

    PLVToastManager::showIndicatorToastWithName("StringToastLoading", webView());
    shelf().updateBookModelWithID(book->bookID, this, [this, completion](const BookPtr& fetched) {
        // Without the partner's id none of its pages can be asked for.
        if (!fetched || !fetched->isMiguBook() || fetched->externalBid.isEmpty())
            return PLVToastManager::showNoticeToastWithName("StringAddBookFaildAlert", PLVToastMark::Error, webView());
        PLVToastManager::dismissToast();
        finishAddNewBook(fetched, false, completion);
    });
}

void PLVBookBaseWebViewController::addAppBookMarkWithBookId(const QPointer<PLVBookBaseWebViewController>& page,
                                                            const QString& bookId, const AddCompletion& completion) {
    // The page may already be gone, so the QPointer is tested before use; the completion runs in
    // both cases.
    if (shelf().isBookIDExist(bookId))
        return page ? page->finishBookExists(bookId, completion) : complete(completion, true);

    // Owned by the process instead of the page, so the fetch survives the page. The pointer is
    // tested again on arrival, and without a page the book goes straight to the shelf with no
    // toast or script.
    shelf().updateBookModelWithID(bookId, processOwner(), [page, completion](const BookPtr& book) {
        if (page)
            page->finishAddNewBook(book, true, completion);
        else
            complete(completion, book && putOnShelf(book) == AddBookResult::Added);
    });
}

// noToast silences the messages for a null book but not those for a refusal by the shelf.
void PLVBookBaseWebViewController::finishAddNewBook(const BookPtr& book, bool noToast,
                                                    const AddCompletion& completion) {
    if (!book) {
        // There is no book to name, so the answer holds the status without a "bookId".
        tellPageOfShelf({}, kRecordUnusable);
        if (!noToast && PLVNetWorkManager::isReachable())
            showAddFailureSoon();
        else if (!noToast)
            PLVToastManager::showNotReachableErrorToastInView(webView());
        return complete(completion, false);
    }

    const AddBookResult result = putOnShelf(book);
    if (result == AddBookResult::Added) {
        tellPageOfShelf(book->bookID, kOnShelf);
    } else {
        // The toast and the page's "2" come together after the delay, whereas the completion below
        // has already received false. The id is copied because the callback runs after this
        // function has returned.
        after(kShelfRefusalDelay, this, [this, result, bookId = book->bookID] {
            PLVBookMarkDataManager::showAddToShelfToastView(result);
            tellPageOfShelf(bookId, kRefusedByShelf);
        });
    }
    complete(completion, result == AddBookResult::Added);
}

void PLVBookBaseWebViewController::finishBookExists(const QString& bookId, const AddCompletion& completion) {
    tellPageOfShelf(bookId, kOnShelf);
    complete(completion, true);
}

void PLVBookBaseWebViewController::tellPageOfShelf(const QString& bookId, const QString& status) {
    QJsonObject answer{{"status", status}};
    if (!bookId.isEmpty())
        answer.insert("bookId", bookId);
    // JSON text also serves as a script literal. For book 42 on the shelf the function receives an
    // object with "bookId" "42" and "status" "1".
    stateCallback("bookstore.bookCover().addedAppBookMark(" + toJsonText(answer) + ");");
}

void PLVBookBaseWebViewController::showAddFailureSoon() {
    after(kAddFailureDelay, this, [this] {
        PLVToastManager::showNoticeToastWithName("StringAddBookFaildAlert", PLVToastMark::Error, webView());
    });
}

// --- Membership ---

void PLVBookBaseWebViewController::callAppBuyMonthly(const QJsonObject& request) {
    if (m_monthlyGuard.isActive())
        return;
    // Started before the callback is checked, so a request without a name also uses up the
    // interval.
    m_monthlyGuard = after(kMonthlyGuard, this, [] {});

    const QString callBackName = request["callback"].toString();
    if (callBackName.isEmpty())
        return;
    // Stored before the login and purchase begin, because their outcome arrives later and needs
    // the name.
    m_monthlyCallBackName = callBackName;

    if (!isPortConnected<MonthlyPurchases>())
        buyMonthly(); // nobody should have to log in only to hear that there is nothing to buy
    else if (!PLVNetWorkManager::isReachable())
        PLVToastManager::showNotReachableErrorToastInView(view());
    else
        PLVUserManager::sharedInstance().autoCheckLogin(this, [this] { buyMonthly(); });
}

void PLVBookBaseWebViewController::buyMonthly() {
    const std::optional<MonthlyBook> book = monthlyBook();
    // A page that is about no single book goes on without one. A book page whose id or name is
    // still empty stops here instead of naming an incomplete book.
    if (book && (book->bookId.isEmpty() || book->bookName.isEmpty()))
        return;

    const std::function<void(bool)> finish = [this](bool bought) {
        if (bought)
            callBackBuyMonthlySuccess();
    };
    // The callback uses this object, so it is bound to the page's lifetime through ownedBy.
    port<MonthlyPurchases>().buyMonthly(*this, book, ownedBy(this, finish));
}

void PLVBookBaseWebViewController::callBackBuyMonthlySuccess() {
    // The name came from the page and is about to be run as script. "bookstore.onLogin" becomes
    // "bookstore.onLogin()", while an empty name or one with brackets is dropped.
    if (isPageFunctionName(m_monthlyCallBackName))
        stateCallback(m_monthlyCallBackName + "()");
}

} // namespace pelio
