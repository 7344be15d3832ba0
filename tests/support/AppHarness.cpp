/*
 * Starts the app inside a test and drives it through its own shelf, navigator and tab bar, with
 * the harness's server at the other end. The methods work on shared instances, so launch() comes
 * before those that need a screen, and each finds the state that the last one left. Results are
 * read back from the screen, from the shelf or from the requests that the server received. The
 * free functions at the end prepare a full shelf and a text to read.
 */
#include "support/AppHarness.h"

#include "App/Launch/PLVCommonLogicManager.h"
#include "CommonLibs/Models/PLVBookReadingInfo.h"
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Content/PLVBookReaderDataManager.h"
#include "Content/Records/ReadingRecords.h"
#include "Platform/System/LifeCycle.h"
#include "Platform/Ui/ImageLoader.h"
#include "Platform/Ui/NavigationController.h"
#include "Shared/TabBar/PLVTabbarView.h"
#include "support/CoreBooks.h"

#include <QHostAddress>

namespace pelio::test {

void App::launch(const Start& start) {
    // Activates a reader only when the test names one, nobody has been activated yet and there is
    // a network to do it over.
    if (!start.userId.isEmpty() && PLVUserManager::sharedInstance().isDefaultUser() &&
        Reachability::current() != NetworkKind::None)
        server.activateAs(start.userId);
    // A loopback address of this process's own, so that tests running side by side all find the import's ports free.
    const QHostAddress own(static_cast<quint32>(0x7f400000 | QCoreApplication::applicationPid()));
    PLVAppSettings::sharedInstance().setConfigValue("wifiImportInterface", own.toString());
    if (!start.showsGuide)
        PLVCommonLogicManager::sharedInstance().setFirstNeedShowGuideTrue();
    if (!start.showsListeningTip)
        ReadingRecords::userClickedAudioBook();
    VadavIzudidAppDelegate::sharedInstance().didFinishLaunchingWithOptions(start.options);
    Screen::sharedInstance().show();
    settle();
}

void App::tapTab(RootTab tab) {
    const char* const titles[] = {"StringHomeTabBookShelf", "StringHomeTabBookStore", "StringHomeTabMore"};
    ui::settle();
    // The titles are indexed by the value of RootTab, so their order must follow it. The search
    // stays inside the tab bar, as the same words may stand elsewhere on the screen.
    ui::tap(ui::find(localized(titles[static_cast<int>(tab)]), ui::find<PLVTabbarView>()));
    ui::settle();
}

BookPtr App::importBook(const QString& fileName, const QByteArray& content) {
    auto& shelf = PLVBookMarkDataManager::sharedInstance();
    const QString path = scratchFile(fileName, content);
    EXPECT_EQ(shelf.addBookFromFile(path), AddBookResult::Added);
    kShelfBooksRefresh.post();
    return shelf.localBookForFile(path);
}

BookPtr App::addServerBook(const QString& bookID) {
    auto& shelf = PLVBookMarkDataManager::sharedInstance();
    const QObject owner;
    // Empty until the answer comes, which keeps "no answer yet" apart from an answer that holds a
    // null book.
    std::optional<BookPtr> book;
    shelf.updateBookModelWithID(bookID, &owner, [&](const BookPtr& fetched) { book = fetched; });
    EXPECT_TRUE(waitWithoutTime([&] { return book.has_value(); }));
    EXPECT_EQ(shelf.addBookFromBookStoreWithModel(book.value_or(nullptr)), AddBookResult::Added);
    kShelfBooksRefresh.post();
    // Hands back the shelf's entry for this id, not the model that was fetched.
    return shelf.bookModelByID(bookID);
}

void App::openBook(const BookPtr& book) {
    // A failed assertion leaves only this function; the calling test goes on unless it checks for
    // it.
    ASSERT_TRUE(book);
    // Stays at its default for a book without a reading record; otherwise the reader opens where
    // the record ends.
    ReadingPlace place;
    if (const auto record = PLVBookReaderDataManager::sharedInstance().getBookReadingInfoByBookID(book->bookID))
        place = {record->currentChapterIndex, record->currentChapterOffset, record->currentOffsetType};
    ASSERT_TRUE(port<Navigator>().showReaderWithBook(book, ReaderOrigin::BookShelf, place));
    ui::settle();
    settle();
}

ViewController* App::topScreen() {
    return port<Navigator>().mainNavViewController()->visibleViewController();
}

bool App::shows(const QString& textKey) {
    return ui::waitForView(localized(textKey));
}

QList<QJsonObject> App::analyticsEvents(int number) {
    settle();
    QList<QJsonObject> events;
    for (const auto& request : server.received("/sandbox/analytics")) {
        const QJsonObject call = QJsonDocument::fromJson(request.body).object();
        // The id is compared as a string, so an event that carried it as a JSON number would not
        // be found.
        if (call["id"] == QString::number(number))
            events << call;
    }
    return events;
}

QString App::uploadedStatistics() {
    // The logs are collected after the app has gone to the background and five seconds have been
    // stepped through, then it is brought back so that the test can go on.
    LifeCycle::enterBackground();
    step(5s);
    settle();
    QString logs;
    for (const auto& request : server.received(QUrl(PLVAppSettings::sharedInstance().innerKQServer()).path() + '*'))
        logs += request.param("log");
    LifeCycle::enterForeground();
    return logs;
}

void fillShelfWithCoveredBooks() {
    TestServer server;
    server.activateAs();
    const QImage cover(resourcePath("server/library/100/cover.jpg"));
    for (int index = 0; index < PLVBookMarkDataManager::kDefaultMaxCount; ++index) {
        const BookPtr book = onlineBook(QString::number(index));
        // The .invalid domain never resolves, so the cover can only come from the image stored
        // under this address, which is done before the book is added.
        book->coverUrl = "http://covers.invalid/" + book->bookID;
        ImageLoader::sharedInstance().store(book->coverUrl, cover);
        shelfData().addBookFromBookStoreWithModel(book);
    }
    settle();
}

QByteArray sampleNovel(int chapters, int paragraphsPerChapter) {
    QString text;
    for (int chapter = 1; chapter <= chapters; ++chapter) {
        // Each heading and each paragraph is one line: 2 chapters of 3 paragraphs give 2 + 6 = 8
        // lines. The numbers make every paragraph different, and the same arguments give the same
        // text.
        text += QString("第%1章 渡口的灯\n").arg(chapter);
        for (int paragraph = 1; paragraph <= paragraphsPerChapter; ++paragraph) {
            text += QString("那是他走到第%1个渡口的第%2天。河面上起了薄雾，对岸的灯一盏一盏亮起来，"
                            "船家把缆绳绕在木桩上，回头问道：“今晚还过河吗？”他望着水面，没有立刻回答。\n")
                        .arg(chapter)
                        .arg(paragraph);
        }
    }
    return text.toUtf8();
}

} // namespace pelio::test
