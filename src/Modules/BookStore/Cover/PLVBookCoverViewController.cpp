/*
 * Shows a book's web page with a native bar below it, and carries requests between the page, the
 * bar and the helpers for download, purchase and comments. The page describes its book through
 * `callAppBookCoverFinsh`; that description is kept in `m_bookInfoDict`, which the bar, sharing,
 * comments and purchases all draw on. Until it arrives the bar stays hidden and most actions
 * return early. Purchase results change the stored description and are told to the page by script,
 * so both sides agree. Each appearance watches the download again and redraws the bar.
 */
#include "Modules/BookStore/Cover/PLVBookCoverViewController.h"

#include "CommonLibs/Settings/PLVAppSettings.h"
#include "Modules/BookStore/Share/PLVShareViewController.h"

#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "CommonLibs/Network/PLVUrlManager.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "CommonLibs/Statistics/PLVUserStatisticManager.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/Json.h"
#include "CommonLibs/Utilities/Text.h"
#include "Content/PLVBookReaderDataManager.h"
#include "Modules/BookStore/BookSourceReports.h"
#include "Modules/BookStore/Cover/CoverComments.h"
#include "Modules/BookStore/Cover/CoverDownload.h"
#include "Modules/BookStore/Cover/CoverPurchase.h"
#include "Modules/WebPage/Bridge/PLVJSExportManager.h"
#include "Modules/WebPage/Bridge/PageScripts.h"
#include "Modules/WebPage/PLVBookCoverTitleView.h"
#include "Platform/System/Port.h"
#include "Platform/System/Resources.h"

namespace pelio {
namespace {

constexpr double kBarHeight = PLVBookCoverBottomView::kHeight;

// The "result" that the page is told after a purchase.
constexpr const char* kBought = "1";
constexpr const char* kNotForSale = "2";
constexpr const char* kFreeAfterAll = "3";

// The share panel comes a moment after the tap, so that the button's press is seen first.
constexpr Duration kShareDelay = 100ms;

// Null for a book without a reading record, which callers take as not begun.
ReadingInfoPtr readingRecord(const QString& bookId) {
    return PLVBookReaderDataManager::sharedInstance().getBookReadingInfoByBookID(bookId);
}

} // namespace

// The download helper gets the bar by reference, so `m_bar` has to be initialised first, which the
// order of the members' declarations decides. The helpers are children of this page and go with
// it.
PLVBookCoverViewController::PLVBookCoverViewController(const QString& bookID)
    : m_bussinessBookID(bookID),
      m_bar(new PLVBookCoverBottomView({0, screenHeight() - kBarHeight, screenWidth(), kBarHeight})),
      m_download(new CoverDownload(*this, *m_bar)), m_purchase(new CoverPurchase(*this)) {
    m_bar->setParent(this);
    // Shown once the page has described its book, as there is nothing to draw before.
    m_bar->setHidden(true);
    showTitleView(localized("StringBookDetailTitleText"), WebViewOption::ShareButton);
    commonTitleView()->titleLabel()->setAlpha(0);
    connectBar();
    connectPurchase();
    loadCover();
}

void PLVBookCoverViewController::connectBar() {
    using Bar = PLVBookCoverBottomView;
    connect(m_bar, &Bar::readAction, this, [this] { readAction(); });
    connect(m_bar, &Bar::addBookmarkAction, this, [this] { addBookmarkAction(); });
    connect(m_bar, &Bar::buyFullAction, this, [this] { buyFullAction(); });
    // Taps and automatic downloads take the same way and differ in their source alone.
    connect(m_bar, &Bar::downloadAction, this, [this] { downloadAction(PLVDownloadSource::User); });
}

void PLVBookCoverViewController::connectPurchase() {
    connect(m_purchase, &CoverPurchase::bought, this, [this] { callH5BuySuccess(kBought); });
    connect(m_purchase, &CoverPurchase::turnedOutFree, this, [this] { callH5BuySuccess(kFreeAfterAll); });
    // The page's content depends on the user, so it is loaded anew rather than patched.
    connect(m_purchase, &CoverPurchase::userMayHaveChanged, this, [this] { loadCover(); });
    connect(m_purchase, &CoverPurchase::addedToShelf, this, [this] { m_bar->addBookmark(true); });
    connect(m_purchase, &CoverPurchase::wantsAutomaticDownload, this,
            [this] { downloadAction(PLVDownloadSource::WifiAutoDownload); });
}

void PLVBookCoverViewController::loadCover() {
    // Without a configured base the address stays empty, instead of becoming a bare id with a
    // slash.
    const QString covers = PLVUrlManager::sharedInstance().bookStoreCoverURL();
    loadWebViewWithUrlString(covers.isEmpty() ? QString() : covers + urlEncoded(m_bussinessBookID) + u'/');
}

void PLVBookCoverViewController::viewDidLoad() {
    PLVBookBaseWebViewController::viewDidLoad();
    view()->addSubview(m_bar);
}

void PLVBookCoverViewController::viewWillAppear(bool animated) {
    PLVBookBaseWebViewController::viewWillAppear(animated);
    // Repeated on every appearance, since a download may have been started or replaced while
    // another screen was in front.
    m_download->watch(m_bussinessBookID);
    displayBookCoverBottomView();
    // False the first time, when the page is still loading and has no need to ask again.
    const bool isReturn = std::exchange(m_hasAppeared, true);
    // An expired page is reloaded whole, which makes the script below needless.
    if (takePageExpiry())
        loadCover();
    else if (isReturn && !m_bookInfoDict.isEmpty())
        // Back from the reader or another screen, where chapters may have been bought or reviews written: the page
        // asks again.
        stateCallback(
            "bookstore.bookCover().holdingsMayHaveChanged?.(); bookstore.bookCover().reviewsMayHaveChanged?.();");
}

void PLVBookCoverViewController::viewWillDisappear(bool animated) {
    PLVBookBaseWebViewController::viewWillDisappear(animated);
    kCancelCatalog.post();
}

// --- The page's requests ---

void PLVBookCoverViewController::callAppBookCoverFinsh(const QJsonObject& book) {
    // A description that lacks one of these texts is dropped whole, and the bar keeps what it
    // showed before.
    if (!hasTexts(book, {"bookId", "bookName", "buyState", "payMode", "type", "author", "imgUrl", "readTo", "cId",
                         "cName", "status"}))
        return;

    m_bookInfoDict = book;
    // Both the type and a non-empty outside id are needed for a partner's book; with one of them
    // missing it counts as an ordinary online book.
    updateBookSource(info("type") == "migu" && !info("externalbid").isEmpty() ? BookSource::Partner
                                                                              : BookSource::Online);
    // The hidden bar doubles as the mark that the page has not been shortened yet. The page
    // describes its book again after each reload, and without this test it would lose another 48
    // points every time.
    if (m_bar->isHidden()) {
        webView()->setHeight(webView()->height() - kBarHeight);
        m_bar->setHidden(false);
    }
    displayBookCoverBottomView();
}

void PLVBookCoverViewController::setTitleBgImage(const QImage& image) {
    commonTitleView()->setBgImage(image);
    Screen::sharedInstance().updateStatusBar();
}

void PLVBookCoverViewController::scrollViewDidScroll(QPointF offset) {
    commonTitleView()->setScrollToPoint(offset);
}

void PLVBookCoverViewController::showReaderWithBookId(const QString& bookId, const QString& chapterId) {
    PLVBookBaseWebViewController::showReaderWithBookId(bookId, chapterId);
    // This report waits for the book's source, while the click on the button below goes out at
    // once.
    reportBookSourceLater(bookId, Stat::Click_Reader_InCover, Stat::PageView_Reader);
    reportClick(30002, Stat::Click_Bookcover_Read, Stat::PageView_Bookcover);
}

void PLVBookCoverViewController::addAppBookMarkWithJsonDic(const QJsonObject& book, AddCompletion completion) {
    PLVBookBaseWebViewController::addAppBookMarkWithJsonDic(book, [this, completion](bool added) {
        // The caller hears of the result first, failures included; the bar and the report follow
        // only on success.
        complete(completion, added);
        if (!added)
            return;
        // Asks the shelf rather than taking the success for granted, so the button shows what the
        // shelf really holds for the page's book.
        m_bar->addBookmark(PLVBookMarkDataManager::sharedInstance().isBookIDExist(info("bookId")));
        reportBookSourceLater(m_bussinessBookID, Stat::Click_BookShelf_InCover, Stat::PageView_BookShelf);
    });
    // Counts the tap itself, so it is sent before the outcome is known and also when the add
    // fails.
    reportClick(10004, Stat::Click_Bookcover_Addbookmark, Stat::PageView_Bookcover);
}

void PLVBookCoverViewController::callAppBuyBook(const QString& bookId, double price, const QString& imageUrl) {
    m_purchase->buy(bookId, price, imageUrl);
}

std::optional<MonthlyBook> PLVBookCoverViewController::monthlyBook() const {
    return MonthlyBook{info("bookId"), info("bookName")};
}

void PLVBookCoverViewController::callCoverShowCommentList(const Dictionary& request) {
    // The list belongs to the book that the request names, while the book information passed along
    // is this page's own.
    if (request)
        openCommentList(jsonText(request->value("bookId")), m_bookInfoDict);
}

// A review that the page shows of the book opens its thread.
void PLVBookCoverViewController::callListShowDetailComment(const Dictionary& request) {
    if (request)
        openCommentThread(*request);
}

void PLVBookCoverViewController::callCoverShowMakeComment(const Dictionary& request) {
    // With an empty `commentListBookId` the user stays on this page after sending, and otherwise
    // goes on to that book's list.
    if (request)
        openCommentEditor(*this, m_bookInfoDict, jsonText(request->value("commentListBookId")));
}

// --- The bar ---

void PLVBookCoverViewController::displayBookCoverBottomView(std::optional<PayMode> payMode,
                                                            std::optional<bool> bought) {
    if (m_bookInfoDict.isEmpty())
        return;

    // An argument goes before the page's description, and the rules below go before both.
    m_bookPayMode = payMode.value_or(static_cast<PayMode>(integerValue(info("payMode"))));
    bool isBought = bought.value_or(integerValue(info("buyState")) != 0);
    // A partner's book is treated as free, so the bar offers neither buying nor downloading.
    if (bookSource() == BookSource::Partner) {
        // Where the app does not charge, every other book counts as a bought whole book and so
        // offers the full download. `LimitedFree` is left out, which lets a book drawn that way
        // stay without a third button.
        m_bookPayMode = PayMode::Free;
    } else if (!PLVAppInfoManager::sharedInstance().isChargedAppVer() && m_bookPayMode != PayMode::LimitedFree) {
        m_bookPayMode = PayMode::WholeBook;
        isBought = true;
    }

    const QString bookId = info("bookId");
    const ReadingInfoPtr record = readingRecord(bookId);
    // With no purchase screens connected, a whole book for sale is drawn as free, so that no buy
    // button leads nowhere. `m_bookPayMode` keeps the true mode, which `downloadAction` needs.
    const bool cannotBeBought = m_bookPayMode == PayMode::WholeBook && !isBought && !isPortConnected<BookPurchases>();
    updateTitle(info("bookName"));
    // A missing record gives 0, and with it the title for starting rather than continuing.
    m_bar->display(cannotBeBought ? PayMode::Free : m_bookPayMode, isBought, record ? record->readingProgress : 0,
                   PLVBookMarkDataManager::sharedInstance().isBookIDExist(bookId), CoverDownload::stateOf(bookId));
}

void PLVBookCoverViewController::readAction() {
    const ReadingInfoPtr record = readingRecord(info("bookId"));
    // Goes on at the chapter of the reading record, or begins at the chapter that the page named.
    showReaderWithBookId(info("bookId"), record ? QString::number(record->currentChapterIndex) : info("cId"));
}

// A partner's book opens from what its cover page says of it, without being put on the shelf.
BookPtr PLVBookCoverViewController::describedBook(const QString& bookId) const {
    // Answers only for the very book this page describes; for any other id there is nothing to
    // tell.
    if (bookSource() != BookSource::Partner || info("bookId") != bookId)
        return nullptr;
    return partnerBookOf(m_bookInfoDict);
}

void PLVBookCoverViewController::addBookmarkAction() {
    addAppBookMarkWithJsonDic(m_bookInfoDict, [](bool added) {
        // Reset whatever the outcome, whereas the shelf reloads only after a successful add.
        PLVUserStatisticManager::sharedInstance().setBookShelfJumpClick(false);
        if (added)
            kShelfBooksReload.post();
    });
}

void PLVBookCoverViewController::buyFullAction() {
    // A price that cannot be read as a number becomes 0.
    callAppBuyBook(info("bookId"), info("price").toFloat(), info("imgUrl"));
}

void PLVBookCoverViewController::downloadAction(PLVDownloadSource source) {
    // Also reached from the purchase's signal, not only from a tap on the bar.
    if (m_bookInfoDict.isEmpty())
        return;
    // What the reader bought comes whole; only a book still for sale gets its free chapters alone.
    const bool isPreview = m_bookPayMode != PayMode::WholeBook && integerValue(info("buyState")) == 0;
    // By chapter with a "buyState" of 0 asks for the preview, with 1 for the whole book; a pay
    // mode of `WholeBook` gives the whole book in either case.
    m_download->request({info("bookId"), isPreview, source});
}

void PLVBookCoverViewController::callH5BuySuccess(const QString& result) {
    QJsonObject answer;
    // Without a book id from the page's scripts the answer stays an empty object, but the page is
    // still called.
    if (const QString bookId = PLVJSExportManager::sharedInstance().bookId(); !bookId.isEmpty())
        answer = {{"bookId", bookId}, {"userId", PLVUserManager::sharedInstance().userId()}, {"result", result}};
    // The JSON goes through `scriptString` to become one string literal, so quotes inside it
    // cannot end the call early.
    stateCallback("bookstore.bookCover().buyResult(" + scriptString(toJsonText(answer)) + ");");

    if (m_bookInfoDict.isEmpty())
        return;
    // What a purchase settled stays with the book's information, so that the bar shows it again on every return; a
    // book that is not for sale is drawn without a purchase or a download this once, until the page says more.
    if (result == kBought) {
        // Written as text, the form in which the page sends it, since `displayBookCoverBottomView`
        // reads it back through `integerValue`.
        m_bookInfoDict["buyState"] = "1";
        displayBookCoverBottomView();
    } else if (result == kNotForSale) {
        // Passed as arguments and not stored, so the next plain redraw follows the description
        // again.
        displayBookCoverBottomView(PayMode::LimitedFree, false);
    } else if (result == kFreeAfterAll) {
        // Both entries change together: with the old pay mode left in place, a whole book would be
        // offered for sale again.
        m_bookInfoDict["buyState"] = "0";
        m_bookInfoDict["payMode"] = "0";
        displayBookCoverBottomView();
    }
}

// --- Sharing ---

void PLVBookCoverViewController::clickShareBtn(View* button) {
    PLVBookBaseWebViewController::clickShareBtn(button);
    // A tap while the panel is up is only the press.
    if (m_sharePanel && m_sharePanel->isShown())
        return;
    // Counted before the test below, so a tap on a page that has not described its book yet is
    // reported too.
    reportClick(40018, Stat::Click_Bookcover_ShareButtonClick, Stat::PageView_Bookcover);
    if (m_bookInfoDict.isEmpty())
        return;
    // The page may name a web address to share; without one the book's page on our site goes.
    const QString pageAddress = info("shareUrl");
    // `QUrl` gives the scheme in lower case, so "HTTPS" passes as well. An empty address, or one
    // with another scheme, falls back to the site's page, where the id is percent-encoded: "a/b"
    // becomes "a%2Fb" and stays one part of the path.
    const QString scheme = QUrl(pageAddress).scheme();
    const QString shareURL = scheme == "https" || scheme == "http"
                                 ? pageAddress
                                 : appConfig("productWebSite") + "book/" + QUrl::toPercentEncoding(info("bookId"));
    // Filled now and copied into the wait, so a description that changes meanwhile does not alter
    // what is shared.
    const PLVShareObject book{
        .title = info("bookName"), .content = info("desc"), .shareImageURL = info("imgUrl"), .shareURL = shareURL};
    // Taps within the moment bring one panel: each wait replaces the one before.
    m_shareDelay = after(kShareDelay, this, [this, book] {
        // Tested again, because a panel may have come up during the wait.
        if (m_sharePanel && m_sharePanel->isShown())
            return;
        m_sharePanel = new PLVShareViewController(PLVShareVCType::BookCover, book);
        m_sharePanel->slideIntoViewController(this);
    });
}

} // namespace pelio
