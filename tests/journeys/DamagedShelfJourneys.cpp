#include "CommonLibs/Database/PLVDBManager.h"
#include "CommonLibs/Database/SqliteConnection.h"
#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "Content/PLVBookReaderDataManager.h"
#include "Handlers/OperationManager/PLVHighOpinionManager.h"
#include "Platform/System/Device.h"
#include "Platform/System/Files.h"
#include "Platform/System/LifeCycle.h"
#include "Platform/System/Reachability.h"
#include "Platform/System/UserDefaults.h"
#include "Platform/Ui/AlertView.h"
#include "support/AppReader.h"

#include <QFileInfo>
#include <QJsonObject>

// The shelf's file damaged in several ways, as a reader of the app would meet it: the launch that finds it sets it
// aside once and starts afresh, the fresh shelf gets the server's books and places and the imported books' files back,
// and the launches after it are ordinary ones that keep what is read.
namespace pelio::test::reading {
namespace {

constexpr qsizetype kPageSize = 4096;
constexpr const char* kServerBook = "100";
constexpr float kServerPlace = 0.4F;

QString database() {
    return PLVFileManager::sharedInstance().getDatabaseFilePath();
}

QString setAsideName() {
    return QFileInfo(database()).fileName() + ".damaged";
}

QString startedAfresh() {
    return localized("StringDatabaseStartedAfresh").arg(setAsideName());
}

// Every run counts as a launch, and from the fifth on the app would ask for a rating.
void launchQuietly(App& app) {
    UserDefaults::setValue(PLVHighOpinionManager::kOffKey, true);
    app.launch();
    for (int round = 0; round < 12; ++round) {
        step(400ms);
        settle();
    }
}

BookPtr importedBook() {
    const BookList books = PLVBookMarkDataManager::sharedInstance().localBooksArray();
    return books.size() == 1 ? books.first() : nullptr;
}

float importedPlace() {
    const BookPtr book = importedBook();
    const ReadingInfoPtr record =
        book ? PLVBookReaderDataManager::sharedInstance().getBookReadingInfoByBookID(book->bookID) : nullptr;
    return record ? record->readingProgress : -1;
}

float serverBookPlace() {
    const ReadingInfoPtr record = PLVBookReaderDataManager::sharedInstance().getBookReadingInfoByBookID(kServerBook);
    return record ? record->readingProgress : -1;
}

// The server's record of its book, or nothing.
QJsonObject serverRecord(App& app) {
    const QJsonObject shelf = app.server.site()->store().get("shelves", "9001");
    return shelf["entries"].toObject()[kServerBook].toObject()["record"].toObject();
}

struct Damage {
    const char* name;
    std::function<void(QByteArray&)> change;
    Language language;
    // The alert is looked at in each language on both widths.
    int screenWidth;
    // Whether the damaged file still holds the imported book's place, as a row or only as its bytes.
    bool keepsImportedPlace;
};

void flipPageHeader(QByteArray& bytes, qsizetype page) {
    for (qsizetype at = page; at < page + 64; ++at)
        bytes[at] = static_cast<char>(~bytes[at]);
}

void PrintTo(const Damage& damage, std::ostream* stream) {
    *stream << damage.name;
}

void useDamagesScreen(const Damage& damage) {
    setLanguage(damage.language);
    Device::setProfile({.screenSize = {damage.screenWidth, damage.screenWidth == 320 ? 568 : 667}});
}

class DamagedShelfJourney : public testing::TestWithParam<Damage> {};

TEST_P(DamagedShelfJourney, IsSetAsideOnceAndTheFreshShelfFillsAndKeepsItsPlaces) {
    const Damage& damage = GetParam();
    Place read;
    launches(
        {[&] {
             App app;
             launchQuietly(app);
             const BookPtr serverBook = app.addServerBook(kServerBook);
             const ReadingInfoPtr record =
                 PLVBookReaderDataManager::sharedInstance().newReadingInfoByBookID(serverBook->bookID);
             record->readTime = Clock::secondsSinceEpoch();
             record->readingProgress = kServerPlace;
             PLVBookReaderDataManager::sharedInstance().addOrUpdateBookReadingInfo(record);
             open(app, app.importBook("渡口.txt", sampleNovel(3, 10)));
             turnForward(2);
             scratchFile("imported", QByteArray::number(importedPlace()));
             // Leaving sends the shelf to the server.
             LifeCycle::enterBackground();
             ASSERT_EVENTUALLY(serverRecord(app)["percent"].toDouble() > 0);
         },
         [&] {
             // The log folded into the file, which is then damaged.
             SqliteConnection(database()).run("SELECT count(*) FROM sqlite_master");
             QByteArray bytes = *readFile(database());
             damage.change(bytes);
             ASSERT_TRUE(writeFileAtomically(database(), bytes));

             useDamagesScreen(damage);
             App app;
             app.launch();
             ASSERT_TRUE(ui::waitForView(startedAfresh()));
             step(1s);
             ui::screenshot(QString("shelf-started-afresh-%1").arg(damage.name));
             EXPECT_TRUE(readFile(database() + ".damaged") == bytes) << "kept as it was found";
             ui::tap(ui::find(localized("StringConfirm"), ui::find<AlertView>()));

             EXPECT_EVENTUALLY(std::abs(serverBookPlace() - kServerPlace) < 1e-3F) << "the server's shelf is back";
             ASSERT_TRUE(importedBook()) << "the book file is back on the shelf";
             if (damage.keepsImportedPlace)
                 EXPECT_NEAR(importedPlace(), readFile(scratchPath("imported"))->toFloat(), 1e-3F)
                     << "the place that the damaged file still holds is back";
             step(3s);
             settle();
             ui::screenshot(QString("shelf-refilled-%1").arg(damage.name));
             open(app, importedBook());
             turnForward(1);
             read = place();
             LifeCycle::enterBackground();
             step(1s);
             settle();
             scratchFile("place", QString("%1 %2").arg(read.first).arg(read.second).toUtf8());
         },
         [&] {
             // Whatever becomes of the file that was set aside.
             for (const char* suffix : {".damaged", ".damaged-wal"})
                 removePath(database() + suffix);
             // Where the same pages fall as before.
             useDamagesScreen(damage);
             App app;
             launchQuietly(app);
             EXPECT_FALSE(ui::findContaining(startedAfresh().left(8)));
             EXPECT_TRUE(PLVDBManager::sharedManager().canSave());
             EXPECT_NEAR(serverBookPlace(), kServerPlace, 1e-3F);
             ASSERT_TRUE(importedBook());
             open(app, importedBook());
             EXPECT_EQ(QString("%1 %2").arg(place().first).arg(place().second).toUtf8(), readFile(scratchPath("place")))
                 << "the page turned after the fresh start is kept";
             EXPECT_FALSE(QFile::exists(database() + ".damaged2"));
         }});
}

INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedShelfJourney,
    testing::Values(Damage{"CutTo12KB", [](QByteArray& bytes) { bytes.truncate(12 << 10); }, Language::Chinese, 375,
                           false},
                    Damage{"Zeroed", [](QByteArray& bytes) { bytes.fill('\0'); }, Language::English, 320, false},
                    Damage{"ATableHeaderFlipped", [](QByteArray& bytes) { flipPageHeader(bytes, kPageSize); },
                           Language::English, 375, true},
                    Damage{"CutToAPageAndAHalf", [](QByteArray& bytes) { bytes.truncate(kPageSize * 3 / 2); },
                           Language::Chinese, 320, false},
                    // The page that holds the imported book's place can no longer be read as a page, though its row's
                    // bytes are whole.
                    Damage{"ThePlacesPageHeaderFlipped",
                           [](QByteArray& bytes) {
                               const qsizetype row = bytes.indexOf(R"(.txt\",\"currentChapterIndex)");
                               ASSERT_GE(row, kPageSize);
                               flipPageHeader(bytes, row / kPageSize * kPageSize);
                           },
                           Language::Chinese, 375, true}),
    [](const testing::TestParamInfo<Damage>& info) { return info.param.name; });

// The server is out of reach when the shelf starts afresh: the shelf works all the same and fills once it is back.
TEST(DamagedShelfJourney, FillsFromTheServerOnceItIsBack) {
    launches({[] {
                  App app;
                  launchQuietly(app);
                  app.addServerBook(kServerBook);
                  LifeCycle::enterBackground();
                  ASSERT_EVENTUALLY(!serverRecord(app).isEmpty());
              },
              [] {
                  SqliteConnection(database()).run("SELECT count(*) FROM sqlite_master");
                  ASSERT_TRUE(writeFileAtomically(database(), QByteArray(3 * kPageSize, '\0')));
                  App app;
                  Reachability::simulate(NetworkKind::None);
                  app.launch();
                  ASSERT_TRUE(ui::waitForView(startedAfresh()));
                  ui::tap(ui::find(localized("StringConfirm"), ui::find<AlertView>()));
                  step(10s);
                  settle();
                  EXPECT_FALSE(PLVBookMarkDataManager::sharedInstance().bookModelByID(kServerBook));
                  EXPECT_TRUE(app.importBook("新书.txt", sampleNovel()));

                  Reachability::simulate(NetworkKind::WiFi);
                  EXPECT_EVENTUALLY(PLVBookMarkDataManager::sharedInstance().bookModelByID(kServerBook));
                  EXPECT_TRUE(importedBook());
              }});
}

} // namespace
} // namespace pelio::test::reading
