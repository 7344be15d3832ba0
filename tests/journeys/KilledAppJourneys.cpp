#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "Handlers/OperationManager/PLVHighOpinionManager.h"
#include "Platform/System/Files.h"
#include "Platform/System/LifeCycle.h"
#include "Platform/System/UserDefaults.h"
#include "support/AppReaderMenu.h"
#include "support/TestMain.h"
#include "support/TestSupportKilledRuns.h"

#include <csignal>

// The app is killed outright at random moments while it imports, reads and fetches. What it had saved before the blow
// must be there at the next start. PELIO_KILL_ROUNDS makes the run longer.
namespace pelio::test::reading {
namespace {

constexpr int kDefaultRounds = 4;
constexpr int kLongestLifeMs = 2500;
constexpr int kChapters = 40;

// What a working run had safely done, one line each: "book FILE" or "place BOOK CHAPTER PAGE".
QString journalPath() {
    return testDirectory() + "/journal";
}

void write(const QString& line) {
    QFile file(journalPath());
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write((line + '\n').toUtf8());
}

QStringList journal() {
    return QString::fromUtf8(readFile(journalPath()).value_or(QByteArray())).split('\n', Qt::SkipEmptyParts);
}

BookPtr localBook(const QString& fileName) {
    for (const BookPtr& book : PLVBookMarkDataManager::sharedInstance().localBooksArray()) {
        if (book->bookName == QFileInfo(fileName).completeBaseName())
            return book;
    }
    return nullptr;
}

// Every run counts as a launch, and from the fifth on the app would ask for a rating; these runs are about the data.
void settleThePrompts() {
    UserDefaults::setValue(PLVHighOpinionManager::kOffKey, true);
}

// Imports a book, fetches one from the store and reads on in the first, and says so once each thing is stored. It only
// reads forward, so any place saved later than the last one it wrote down lies further on.
[[noreturn]] void work() {
    App app;
    settleThePrompts();
    app.launch();
    const int round = static_cast<int>(journal().size());
    const QString fileName = QString("第%1本.txt").arg(round);
    app.importBook(fileName, sampleNovel(kChapters, 10 + round % 7));
    settle();
    write("book " + fileName);

    BookPtr book = localBook(fileName);
    app.addServerBook("100");
    open(app, book);
    for (;;) {
        turnForward(1 + round % 3);
        // The user leaves, and the app saves the place a moment later.
        LifeCycle::enterBackground();
        step(1s);
        settle();
        write(QString("place %1 %2 %3").arg(fileName).arg(place().first).arg(place().second));
        LifeCycle::enterForeground();
    }
}

void check() {
    App app;
    settleThePrompts();
    app.launch();
    QHash<QString, Place> lastPlaces;
    for (const QString& line : journal()) {
        const QStringList words = line.split(' ');
        if (words[0] == "book")
            EXPECT_TRUE(localBook(words[1])) << words[1].toStdString() << " is gone from the shelf";
        else
            lastPlaces[words[1]] = {words[2].toLongLong(), words[3].toLongLong()};
    }
    for (const auto& [fileName, saved] : lastPlaces.asKeyValueRange()) {
        const BookPtr book = localBook(fileName);
        ASSERT_TRUE(book);
        open(app, book);
        // Later turns may have been saved as well before the blow.
        EXPECT_GE(place(), saved) << fileName.toStdString() << " lost its place";
        tapPage();
        ui::tap("menu.back");
        ui::settle();
    }
}

Place journalledPlace() {
    const QStringList words = journal().value(0).split(' ');
    return words.size() == 3 ? Place(words[1].toLongLong(), words[2].toLongLong()) : Place(-1, -1);
}

// Reads to the last page of the first chapter and lets every save that the app makes by itself happen, then turns
// into the next chapter and dies at once.
[[noreturn]] void turnAndDie() {
    App app;
    settleThePrompts();
    app.launch();
    open(app, app.importBook("渡口.txt", sampleNovel(3, 10)));
    turnForward(static_cast<int>(hub().readingChapter->pageCount) - 1 - static_cast<int>(place().second));
    step(5s);
    settle();
    turnForward(1);
    write(QString("place %1 %2").arg(place().first).arg(place().second));
    settle();
    ::raise(SIGKILL);
    std::abort();
}

} // namespace

TEST(KilledApp, AKillJustAfterATurnKeepsThePageThatCameToRest) {
    const QString role = killRole();
    if (role == "work")
        turnAndDie();
    if (role == "check") {
        App app;
        settleThePrompts();
        app.launch();
        const QList<BookPtr> books = PLVBookMarkDataManager::sharedInstance().localBooksArray();
        ASSERT_EQ(books.size(), 1);
        open(app, books.first());
        EXPECT_EQ(place(), journalledPlace());
        return;
    }

    EXPECT_EQ(runTestAs("work"), QProcess::CrashExit) << "the working run did not die where it was meant to";
    ASSERT_EQ(journalledPlace().first, 1) << "the turn did not reach the second chapter";
    runTestAs("check");
}

TEST(KilledApp, EveryRestartHasItsBooksAndItsPlace) {
    const QString role = killRole();
    if (role == "work")
        work();
    if (role == "check")
        return check();

    killAndCheckInRounds(20261228, kDefaultRounds, 200, kLongestLifeMs, [] { return journal().size() >= 2; });
    EXPECT_GE(journal().size(), 2) << "no run got far enough to save anything";
}

} // namespace pelio::test::reading
