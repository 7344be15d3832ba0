/*
 * Turns a named call from a web page's script into work on the page's controller and on the app's
 * shared managers. The bridge looks the name up in one static table, parses the argument into a
 * Call and runs the entry, whose result goes back as a QJsonValue. Handlers that need no state are
 * free functions; the instance methods in the table work with the remembered book id or the click
 * guard. Several handlers quietly do nothing when a key they need is missing, so the order of
 * checks inside a handler decides what the page and the user notice.
 */
#include "Modules/WebPage/Bridge/PLVJSExportManager.h"

#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Network/PLVUrlManager.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "CommonLibs/Statistics/PLVUserStatisticManager.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/Json.h"
#include "CommonLibs/Utilities/Text.h"
#include "Content/Download/PLVDownloadManager.h"
#include "Content/PLVBookReaderDataManager.h"
#include "Modules/WebPage/PLVBookCoverTitleView.h"
#include "Modules/WebPage/PLVPublicBookBasedWebViewController.h"
#include "Platform/Ui/NavigationController.h"
#include "Shared/AppLinks.h"
#include "Shared/Navigator.h"
#include "Shared/Toast/PLVToastManager.h"

namespace pelio {

// Belongs to a single call: the page is held by reference, so a Call must not be stored for later.
// A handler may read a key without testing the argument first, but must know that it is present
// before dereferencing it.
struct PLVJSExportManager::Call {
    PLVWebViewController& page;
    PLVJSExportManagerDelegate::Dictionary argument;

    // An absent key gives Undefined and an unparsed argument gives Null; neither counts as a text
    // or a number in the helpers below.
    QJsonValue value(const char* key) const { return argument ? argument->value(key) : QJsonValue(); }
    // Empty for anything but a text.
    QString text(const char* key) const { return value(key).toString(); }
    // Booleans pass too, because "needBind" is checked with this and then read as a flag.
    bool hasNumber(const char* key) const { return value(key).isDouble() || value(key).isBool(); }
    // A non-empty text under "externalbid" selects the partner. A number there reads as an empty
    // text and so gives Online.
    BookSource bookSource() const { return text("externalbid").isEmpty() ? BookSource::Online : BookSource::Partner; }
};

namespace {

using Call = PLVJSExportManager::Call;

// How long openAppWebPage ignores further clicks after one that it accepted.
constexpr Duration kWebClickGuard = 800ms;
// The pages' own number for buying a book whole; everywhere else that is PayMode::WholeBook.
constexpr int kPageBuysWholeBook = 3;
// Shared by a finished download item and a book that is already offline, so that the page sees one
// status for both.
constexpr const char* kPageDownloadFinished = "5";

// True, after telling the user, when there is no network.
bool checkNetworkAndAlert() {
    if (PLVNetWorkManager::isReachable())
        return false;
    // Without a main navigation controller the toast is still requested, with a null view.
    NavigationController* navigation = port<Navigator>().mainNavViewController();
    PLVToastManager::showNotReachableErrorToastInView(navigation ? navigation->view() : nullptr);
    return true;
}

ReadingInfoPtr readingRecord(const QString& bookId) {
    return PLVBookReaderDataManager::sharedInstance().getBookReadingInfoByBookID(bookId);
}

// The status travels as text. Waiting and Stopped look the same to the page, while Downloading
// leaves the switch and gets the "1" at the end.
QString getStatusWithDownloadItem(const PLVDownloadItem& item) {
    switch (item.status()) {
    case PLVDownloadStatus::Waiting:
    case PLVDownloadStatus::Stopped:
        return "2";
    case PLVDownloadStatus::Failed:
        return "-1";
    case PLVDownloadStatus::Finished:
        return kPageDownloadFinished;
    case PLVDownloadStatus::Downloading:
        break;
    }
    return "1";
}

QJsonObject downloadState(const Call& call, const QString& bookId) {
    const BookPtr book = PLVBookMarkDataManager::sharedInstance().bookModelByID(bookId);
    // Checked before the download manager, so a book that is wholly offline reports 100 percent
    // even if no download item exists for it. With neither, the answer is an empty object.
    if (book && book->isAllCandidateOffline())
        return {{"bookId", bookId}, {"status", kPageDownloadFinished}, {"percent", "100"}};

    const DownloadItemPtr item = PLVDownloadManager::sharedInstance().downloadItemByID(bookId);
    if (!item)
        return {};
    // This query is more than a read: a running download is also handed to the page's controller.
    // That happens before the answer is built, so status and progress are read afterwards.
    if (item->status() == PLVDownloadStatus::Downloading)
        call.page.continueToDownloadWithDownloadItem(*item);
    // The fraction is rounded to whole percent: a progress of 0.456 becomes 45.6 and is sent as
    // "46".
    return {{"bookId", bookId},
            {"status", getStatusWithDownloadItem(*item)},
            {"percent", QString::number(item->progress() * 100, 'f', 0)}};
}

void clickReplyComment(const Call& call) {
    if (call.argument)
        call.page.callClickReplyComment(*call.argument);
}

void openAppPurchasedChapter(const Call& call) {
    if (!call.text("bookId").isEmpty() && !call.text("title").isEmpty())
        call.page.showPurchaseChapter(call.text("bookId"), call.text("title"));
}

// The book id comes under "bid" here, not "bookId". A missing "needBind" stops the whole call,
// whereas a false one still caches the binding.
void updateBookSourceRid(const Call& call) {
    const QString bookId = call.text("bid");
    if (bookId.isEmpty() || call.text("rid").isEmpty() || !call.hasNumber("needBind"))
        return;

    auto& statistics = PLVUserStatisticManager::sharedInstance();
    const QString userId = PLVUserManager::sharedInstance().userId();
    // createBookBinding is not given the rid, so the caching stays ahead of it.
    statistics.cacheBookBinding(bookId, call.text("rid"), userId);
    if (jsonBool(call.value("needBind")))
        statistics.createBookBinding(bookId, userId);
}

// The result says whether the argument could be read, not whether a reader opened: a call without
// a book id still gives true.
bool readPayBook(const Call& call) {
    if (!call.argument)
        return false;

    // Set even when no book id follows, since a later catalogue opening takes its source from the
    // page controller.
    call.page.updateBookSource(call.bookSource());
    const QString bookId = call.text("bookId");
    if (bookId.isEmpty())
        return true;

    // The page's explicit chapter wins, then the stored reading position, then the book's first
    // chapter. With no "cId" and a record at chapter 12 the reader is asked for "12"; without a
    // record it is asked for "firstCid".
    QString chapterId = jsonText(call.value("cId"));
    if (chapterId.isEmpty()) {
        const ReadingInfoPtr record = readingRecord(bookId);
        chapterId = record ? QString::number(record->currentChapterIndex) : jsonText(call.value("firstCid"));
    }
    // The two ids are copied into the task because the Call's own data need not outlive this
    // function. The page is captured by reference and also passed as the task's owner.
    onMain(&call.page, [&page = call.page, bookId, chapterId] { page.showReaderWithBookId(bookId, chapterId); });
    return true;
}

int callAppBuyBook(const Call& call) {
    if (!call.argument)
        return 0;
    // Another payment mode starts no purchase here but is still answered with 1; 0 is kept for an
    // argument that did not parse.
    if (jsonInteger(call.value("payMode")) == kPageBuysWholeBook)
        call.page.callAppBuyBook(call.text("bookId"), static_cast<float>(jsonReal(call.value("price"))),
                                 call.text("imgUrl"));
    return 1;
}

void callAppChangeTitleBackground(const Call& call) {
    // Base64 uses ASCII characters alone, so the Latin-1 conversion loses nothing. Data that is no
    // readable image becomes a null QImage, which is passed on as it is.
    if (call.text("action") == "open" && !call.text("imageData").isEmpty())
        call.page.setTitleBgImage(QImage::fromData(QByteArray::fromBase64(call.text("imageData").toLatin1())));
}

QString getAppChangeTitleSize(const Call&) {
    // The size is in whole units; a fractional screen width is cut, so 411.4 is sent as 411.
    return toJsonText(
        QJsonObject{{"width", static_cast<int>(screenWidth())}, {"height", PLVBookCoverTitleView::kHeight}});
}

void callAppBuyMonthly(const Call& call) {
    if (call.argument)
        call.page.callAppBuyMonthly(*call.argument);
}

int callAppChangeDownLoadState(const Call& call) {
    // The toast appears for an argument that parsed but names no book. One that did not parse
    // passes silently, and the page gets 1 in each case.
    if (!call.text("bookId").isEmpty())
        call.page.downloadBookWithBookId(call.text("bookId"));
    else if (call.argument)
        PLVToastManager::showNoticeToastWithName("StringToastDataError", PLVToastMark::None, call.page.webView());
    return 1;
}

QString getAppBookMarks(const Call&) {
    const QStringList ids = PLVBookMarkDataManager::sharedInstance().onlineBookIDArray();
    return toJsonText(QJsonObject{{"bookIdList", QJsonArray::fromStringList(ids)}});
}

QString isNeedNotifyNoWifi(const Call&) {
    // Being offline is not metered, so the page then gets "0", the same as on Wi-Fi.
    const bool isMetered = PLVNetWorkManager::isReachable() && !PLVNetWorkManager::isReachableViaWiFi();
    return toJsonText(QJsonObject{{"needNotify", isMetered ? "1" : "0"}});
}

void showAppMessage(const Call& call) {
    if (!call.text("message").isEmpty())
        PLVToastManager::showNoticeToastWithMsg(urlDecoded(call.text("message")), PLVToastMark::Error);
}

// Without a callback name there would be nobody to tell about the login, so none is started.
void callAppLogin(const Call& call) {
    if (!call.text("callBackName").isEmpty())
        call.page.showLogin(call.text("callBackName"));
}

void showAppNavigationTitle(const Call& call) {
    // Handed over still escaped, unlike the text in showAppMessage; the delegate's parameter is an
    // escaped title.
    if (!call.text("message").isEmpty())
        call.page.setNavigationTitle(call.text("message"));
}

// Gives the methods, whether they are members or not and whether they have a result or not, one form.
template <class Function>
auto method(Function function) {
    // The function is captured by value because the wrapper outlives this call inside the static
    // table.
    return [function](PLVJSExportManager& bridge, const Call& call) -> QJsonValue {
        const auto run = [&] {
            if constexpr (std::is_member_function_pointer_v<Function>)
                return (bridge.*function)(call);
            else
                return function(call);
        };
        // A void result cannot be converted to a QJsonValue, so the choice is made at compile
        // time. Undefined then tells the caller that the method has no result, which differs from
        // an empty text.
        if constexpr (std::is_void_v<decltype(run())>) {
            run();
            return QJsonValue::Undefined;
        } else {
            return run();
        }
    };
}

} // namespace

PLVJSExportManager& PLVJSExportManager::sharedInstance() {
    // Allocated once and not deleted, so the bridge stays usable while other static objects are
    // being destroyed at exit.
    static auto* const instance = new PLVJSExportManager;
    return *instance;
}

const QMap<QString, PLVJSExportManager::Method>& PLVJSExportManager::methods() {
    using Self = PLVJSExportManager;
    // Built on first use. The keys are the names that the pages call, so renaming a handler must
    // leave its key alone; two keys may share one handler, as the cover and the comment list do
    // for their finish calls.
    static const QMap<QString, Method> table{
        {"getAppInfo", method([](const Call&) { return getAppInfo(); })},
        {"openAppWebPage", method(&Self::openAppWebPage)},
        {"openAppBookCover", method(&Self::openAppBookCover)},
        {"openAppBookCommentList", method([](const Call& call) { call.page.callCoverShowCommentList(call.argument); })},
        {"openAppBookCommentDetail",
         method([](const Call& call) { call.page.callListShowDetailComment(call.argument); })},
        {"clickReplyComment", method(clickReplyComment)},
        {"openAppBookMakeComment", method([](const Call& call) { call.page.callCoverShowMakeComment(call.argument); })},
        {"openAppBookStore", method([](const Call& call) { call.page.openAppBookStore(); })},
        {"openAppPurchasedChapter", method(openAppPurchasedChapter)},
        {"updateBookSourceRid", method(updateBookSourceRid)},
        {"openAppBookCatalog", method(&Self::openAppBookCatalog)},
        {"readPayBook", method(readPayBook)},
        {"callAppBuyBook", method(callAppBuyBook)},
        {"addAppBookMark", method(&Self::addAppBookMark)},
        {"callAppChangeTitleBackground", method(callAppChangeTitleBackground)},
        {"getAppChangeTitleSize", method(getAppChangeTitleSize)},
        {"callAppBookCoverFinsh", method(&Self::callAppBookCoverFinsh)},
        {"callAppCommentListFinish", method(&Self::callAppBookCoverFinsh)},
        {"callAppBuyMonthly", method(callAppBuyMonthly)},
        {"getPelioBookMark", method(&Self::getPelioBookMark)},
        {"controlAppPageActive",
         method([](const Call& call) { call.page.webViewLoadingSuccess(call.text("loadError") != "show"); })},
        {"getDownloadBookInfo", method(&Self::getDownloadBookInfo)},
        {"callAppChangeDownLoadState", method(callAppChangeDownLoadState)},
        {"getAppBookMarks", method(getAppBookMarks)},
        {"isNeedNotifyNoWifi", method(isNeedNotifyNoWifi)},
        {"showAppMessage", method(showAppMessage)},
        {"callAppLogin", method(callAppLogin)},
        {"showAppNavigationTitle", method(showAppNavigationTitle)},
    };
    return table;
}

QStringList PLVJSExportManager::methodNames() {
    return methods().keys();
}

QJsonValue PLVJSExportManager::call(PLVWebViewController& page, const QString& method, const QString& argument) {
    // An unknown name yields an empty std::function, which the next line tests; running it would
    // throw std::bad_function_call.
    const Method run = methods().value(method);
    return run ? run(*this, {page, parseJsonObject(argument.toUtf8())}) : QJsonValue(QJsonValue::Undefined);
}

QString PLVJSExportManager::getAppInfo() {
    const RequestParams params = PLVUrlManager::sharedInstance().staticParams();
    QJsonObject info;
    for (const auto& [name, value] : params.asKeyValueRange())
        info.insert(name, value);
    return toJsonText(info);
}

// Returns the id of this call, not the remembered one, so callers can still tell that the page
// sent none.
QString PLVJSExportManager::noteBookId(const Call& call) {
    const QString bookId = call.text("bookId");
    if (!bookId.isEmpty())
        m_bookId = bookId;
    return bookId;
}

void PLVJSExportManager::openAppWebPage(const Call& call) {
    if (m_webClickGuard.isActive())
        return;
    // Started before the network and argument checks, so quick repeated clicks while offline show
    // one toast instead of a row of them. The empty callback is enough because just the timer's
    // active state matters.
    m_webClickGuard = after(kWebClickGuard, processOwner(), [] {});
    if (checkNetworkAndAlert() || !call.argument)
        return;

    const QString url = urlDecoded(call.text("webUrl"));
    const QString scheme = url.section("://", 0, 0);
    NavigationController* navigation = port<Navigator>().mainNavViewController();
    // App links go to the router as commands from inside the app. Web addresses need a navigation
    // controller to be pushed on, and other schemes are ignored.
    if (scheme == kAppLinkScheme || scheme == kSiblingLinkScheme) {
        port<AppLinkRouter>().handleCommandUrl(url, PLVCommandSource::InsideApp);
    } else if (navigation && (url.startsWith("http://") || url.startsWith("https://"))) {
        navigation->pushViewController(new PLVPublicBookBasedWebViewController(urlDecoded(call.text("webTitle")), url,
                                                                               {}, WebViewOption::BookShelfButton));
    }
}

// The page's "webTitle" has nowhere to show: a cover has no bar until it is pushed, and then names its book itself.
void PLVJSExportManager::openAppBookCover(const Call& call) {
    // The id is noted inside the network check, so an offline click leaves the remembered book
    // unchanged.
    if (!checkNetworkAndAlert())
        port<Navigator>().GotoBookCoverWithBid(noteBookId(call), false);
}

void PLVJSExportManager::openAppBookCatalog(const Call& call) {
    if (!call.argument)
        return;
    // Assigned directly, unlike in noteBookId: a parsed argument without a book id clears the
    // remembered one.
    m_bookId = call.text("bookId");
    call.page.updateBookSource(call.bookSource());
    if (!m_bookId.isEmpty())
        call.page.showCatalogWithBookId(m_bookId);
}

void PLVJSExportManager::addAppBookMark(const Call& call) {
    // A non-empty id can come from nothing but a parsed argument, which is why the optional may be
    // dereferenced below.
    if (noteBookId(call).isEmpty())
        return;
    call.page.addAppBookMarkWithJsonDic(
        *call.argument, [](bool) { PLVUserStatisticManager::sharedInstance().setBookShelfJumpClick(false); });
}

void PLVJSExportManager::callAppBookCoverFinsh(const Call& call) {
    if (!noteBookId(call).isEmpty())
        call.page.callAppBookCoverFinsh(*call.argument);
}

QString PLVJSExportManager::getPelioBookMark(const Call& call) {
    // The page can tell two failures apart: an empty text when it named no book, and "{}" when the
    // named book is not found among the bookmarks.
    const QString bookId = noteBookId(call);
    if (bookId.isEmpty())
        return {};
    const BookPtr book = PLVBookMarkDataManager::sharedInstance().bookModelByID(bookId);
    if (!book)
        return "{}";

    const ReadingInfoPtr stored = readingRecord(bookId);
    // A book that was not read yet has no record, so a default one supplies the position.
    const PLVBookReadingInfo record = stored ? *stored : PLVBookReadingInfo();
    // Negative progress is held at 0 and one decimal is kept unless it is zero: 0.4567 gives
    // "45.7", while 0.5 gives "50.0" and, with two characters cut, "50".
    QString percent = QString::number(std::max(0.0, record.readingProgress * 100.0), 'f', 1);
    if (percent.endsWith(".0"))
        percent.chop(2);

    // The spelling "charpter" is part of the keys that the page reads and must stay. Numbers are
    // sent as text, and the author is left out when empty.
    QJsonObject answer{{"bookId", book->bookID},     {"percent", percent},
                       {"bookName", book->bookName}, {"charpterId", QString::number(record.currentChapterIndex)},
                       {"charpterName", ""},         {"index", QString::number(record.currentChapterOffset)}};
    if (!book->bookAuthor.isEmpty())
        answer.insert("author", book->bookAuthor);
    return toJsonText(answer);
}

QString PLVJSExportManager::getDownloadBookInfo(const Call& call) {
    const QString bookId = noteBookId(call);
    // The state is taken before the download type is reported to the controller, so the answer
    // shows the moment before that call.
    const QJsonObject state = bookId.isEmpty() ? QJsonObject() : downloadState(call, bookId);
    // Independent of the book id: a call without one still reports its type and is answered with
    // an empty object.
    if (call.hasNumber("downLoadType"))
        call.page.callBookCoverDownloadType(jsonInteger(call.value("downLoadType")));
    return toJsonText(state);
}

} // namespace pelio
