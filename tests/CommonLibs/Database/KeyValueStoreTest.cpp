/*
 * Checks the per-user key-value store on SQLite: row order, table names, transactions, queued
 * writes, and what survives when the file is damaged, unwritable or the disk is full. Tests that
 * need a restart pass their steps to launches(), where a later step finds the files that the
 * earlier ones left. The damage is done to the bytes of the closed file before that launch first
 * calls storeOf, since the store would otherwise have the file open already. What was lost or kept
 * is then judged by the rows, the .damaged file beside the database, and the notices for
 * observers.
 */
#include "CommonLibs/Database/Database.h"
#include "CommonLibs/Database/ModelQueue.h"
#include "CommonLibs/Database/PLVDBManager.h"
#include "CommonLibs/Database/Salvage.h"
#include "CommonLibs/Database/SqliteConnection.h"
#include "CommonLibs/Files/PLVFileManager.h"
#include "Platform/System/Files.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QSemaphore>

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>

namespace pelio::test {
namespace {

PLVKeyValueStore storeOf(const QString& userId) {
    return PLVDBManager::sharedManager().storeForUser(userId);
}

QStringList rowIds(const QList<PLVKeyValueItem>& items) {
    QStringList ids;
    for (const PLVKeyValueItem& item : items)
        ids.append(item.itemId);
    return ids;
}

QString databasePath() {
    return PLVFileManager::sharedInstance().getDatabaseFilePath();
}

TEST(KeyValueStore, KeepsRowsPerUserInTheOrderOfTheirFirstWrite) {
    const PLVKeyValueStore ann = storeOf("1");
    // A missing table reads as empty and deleting from it succeeds, but neither may create it.
    EXPECT_TRUE(ann.getAllItemsFromTable("notes").isEmpty());
    EXPECT_TRUE(ann.deleteObjectById("x", "notes"));
    EXPECT_FALSE(ann.isTableExists("notes"));

    // The ids are chosen for their traps: 1_z comes twice and must keep its first place, 1xa would
    // match 1_ if the underscore acted as the wildcard it is in LIKE, and the quote in it's would
    // end an SQL string early.
    for (const char* id : {"1_z", "1xa", "it's", "1_z"})
        EXPECT_TRUE(ann.putString(QString("文 %1").arg(id), id, "notes"));
    // The same id and table for another user; deleting ann's row below must leave this one.
    storeOf("2").putObject(QJsonObject{{"n", 2}}, "1_z", "notes");

    EXPECT_EQ(rowIds(ann.getAllItemsFromTable("notes")), QStringList({"1_z", "1xa", "it's"}));
    EXPECT_EQ(rowIds(ann.getAllItemsByIdPrefix("1_", "notes")), QStringList{"1_z"});
    EXPECT_EQ(ann.getStringById("it's", "notes"), "文 it's");

    ann.deleteObjectById("1_z", "notes");
    EXPECT_TRUE(ann.getObjectById("1_z", "notes").isUndefined());
    EXPECT_EQ(storeOf("2").getFirstObjectfromTable("notes")["n"], 2);

    EXPECT_TRUE(ann.dropTable("notes"));
    EXPECT_TRUE(ann.putString("again", "a", "notes"));
    EXPECT_EQ(rowIds(ann.getAllItemsFromTable("notes")), QStringList{"a"});
}

TEST(KeyValueStore, RefusesTableNamesThatCouldChangeTheStatement) {
    const PLVKeyValueStore store = storeOf("1");
    store.putString("kept", "a", "books");
    // SQL cannot bind a table name as a parameter, so it has to stand in the statement's text.
    // Reads give an empty list for a bad name and writes give false.
    for (const char* name : {"", "a b", "书", "x\"; DROP TABLE books; --", "books\" --"}) {
        EXPECT_FALSE(store.putString("v", "a", name)) << name;
        EXPECT_FALSE(store.dropTable(name)) << name;
        EXPECT_FALSE(store.deleteObjectById("a", name)) << name;
        EXPECT_TRUE(store.getAllItemsFromTable(name).isEmpty()) << name;
    }
    EXPECT_EQ(store.getStringById("a", "books"), "kept");
}

TEST(KeyValueStore, UndoesAFailedTransactionWithTheTablesItDropped) {
    const PLVKeyValueStore store = storeOf("1");
    store.putString("old", "a", "list");
    EXPECT_FALSE(store.inTransaction([&] {
        store.dropTable("list");
        // The inner transaction succeeds on the new list, yet its row goes too when the outer one
        // returns false: the old table comes back with row a alone.
        EXPECT_TRUE(store.inTransaction([&] { return store.putString("new", "b", "list"); }));
        return false;
    }));
    EXPECT_EQ(rowIds(store.getAllItemsFromTable("list")), QStringList{"a"});
}

TEST(KeyValueStore, AQueuedWriteNeverOvertakesALaterOne) {
    QSemaphore gate;
    // Holds the model queue, so that the writes passed to later() cannot run there until the gate
    // opens.
    dispatchOnModelQueue([&] { gate.acquire(); });

    const PLVKeyValueStore store = storeOf("1");
    store.later([](const PLVKeyValueStore& rows) { rows.putString("older", "a", "list"); });
    // The queue is still held, so this read has to take the waiting write into account by itself.
    EXPECT_EQ(store.getStringById("a", "list"), "older");
    // Were this write to run from the queue after the direct one, the row would end as old.
    store.later([](const PLVKeyValueStore& rows) { rows.putString("old", "a", "list"); });
    store.putString("new", "a", "list");

    // Opened before settle(), and before the semaphore the queued block refers to goes out of
    // scope.
    gate.release();
    settle();
    EXPECT_EQ(store.getStringById("a", "list"), "new");
}

TEST(KeyValueStore, SetsAsideAFileThatIsNoDatabase) {
    const QByteArray rubbish(5000, 'x');
    writeFileAtomically(databasePath(), rubbish);

    EXPECT_TRUE(storeOf("1").putString("v", "a", "list"));
    EXPECT_EQ(storeOf("1").getStringById("a", "list"), "v");
    EXPECT_EQ(readFile(databasePath() + ".damaged"), rubbish);
}

// Half a catalogue would pass for a whole one.
TEST(KeyValueStore, DamageInOneTableDoesNotCostTheOthersAndACatalogueGoesWhole) {
    const auto fill = [] {
        storeOf("1").putString("my place", "a", "records");
        for (int row = 0; row < 200; ++row)
            storeOf("1").putString(QString(100, 'c'), QString::number(row), "book_9_for_1");
    };
    const auto damageAndRead = [] {
        // Closing the last connection folds the log into the file, whose last page belongs to the catalogue.
        SqliteConnection(databasePath()).run("SELECT count(*) FROM records");
        QByteArray bytes = *readFile(databasePath());
        bytes.replace(bytes.size() - 4096, 4096, QByteArray(4096, '\xff'));
        writeFileAtomically(databasePath(), bytes);

        // One ruined page empties the whole catalogue, though its rows fill several pages: 200
        // rows of 100 characters take at least five. The reading place in another table is kept.
        EXPECT_TRUE(storeOf("1").getAllItemsFromTable("book_9_for_1").isEmpty());
        EXPECT_TRUE(QFile::exists(databasePath() + ".damaged"));
        EXPECT_EQ(storeOf("1").getStringById("a", "records"), "my place");
    };
    launches({fill, damageAndRead});
}

// Closing the last connection folds the log into the file, which is then damaged by `change`.
void damageDatabase(const std::function<void(QByteArray&)>& change) {
    SqliteConnection(databasePath()).run("SELECT count(*) FROM sqlite_master");
    QByteArray bytes = *readFile(databasePath());
    change(bytes);
    writeFileAtomically(databasePath(), bytes);
}

// Three digits make the marks equally long, so searching the file's bytes for place(150) finds
// that row; the 80 letters spread 300 rows of 90 characters over at least seven pages.
QString place(int number) {
    return QString("place-%1-").arg(number, 3, 10, QChar('0')) + QString(80, 'p');
}

// The three tables serve as witnesses: places that may be saved row by row, a catalogue that is
// kept whole or not at all, and one row in a table of its own.
void fillPlacesAndACatalogue() {
    for (int row = 0; row < 300; ++row)
        storeOf("1").putString(place(row), QString::number(row), "bookreadingrecords");
    for (int row = 0; row < 50; ++row)
        storeOf("1").putString(QString(100, 'c'), QString::number(row), "book_7_for_1");
    storeOf("1").putString("on the shelf", "7", "books");
}

TEST(KeyValueStore, ABadPageCostsOnlyTheRowsOnIt) {
    const auto damageAndRead = [] {
        constexpr int kPageSize = 4096;
        damageDatabase([](QByteArray& bytes) {
            // The division drops the remainder: a row at byte 30000 is on the page starting at 7 *
            // 4096 = 28672. A row not found gives -1, which ends as 0 and fails the check, as the
            // first page would.
            const qsizetype page = bytes.indexOf(place(150).toUtf8()) / kPageSize * kPageSize;
            ASSERT_GT(page, 0);
            bytes.replace(page, kPageSize, QByteArray(kPageSize, '\xff'));
        });

        const QList<PLVKeyValueItem> places = storeOf("1").getAllItemsFromTable("bookreadingrecords");
        EXPECT_TRUE(QFile::exists(databasePath() + ".damaged"));
        EXPECT_GT(places.size(), 300 - 60) << "a page holds a few dozen of them";
        EXPECT_LT(places.size(), 300);
        EXPECT_EQ(storeOf("1").getStringById("0", "bookreadingrecords"), place(0));
        EXPECT_EQ(storeOf("1").getStringById("299", "bookreadingrecords"), place(299));
        const QStringList ids = rowIds(places);
        // Compared as numbers, since as text 10 would come before 9.
        EXPECT_TRUE(std::ranges::is_sorted(ids, {}, [](const QString& id) { return id.toInt(); })) << "in their order";
        EXPECT_EQ(storeOf("1").getAllItemsFromTable("book_7_for_1").size(), 50) << "on pages of their own";
        EXPECT_EQ(storeOf("1").getStringById("7", "books"), "on the shelf");
    };
    launches({fillPlacesAndACatalogue, damageAndRead});
}

// Flips the first 64 bytes of the table's root page, so that a seek through its tree finds no row.
void damageTheRootOf(const QString& table) {
    constexpr qsizetype kPageSize = 4096;
    // The statement's connection is closed again at the end of this expression, before the bytes
    // are changed.
    const qsizetype root = SqliteConnection(databasePath())
                               .run("SELECT rootpage FROM sqlite_master WHERE name = ?", {table})
                               ->first()
                               .first()
                               .toLongLong();
    // Page 1 holds the file header and the schema, which this damage must spare.
    ASSERT_GT(root, 1);
    damageDatabase([&](QByteArray& bytes) {
        // SQLite counts pages from 1, so page 3 begins at byte 8192. Inverting is sure to change
        // each byte, whatever it held.
        for (qsizetype at = (root - 1) * kPageSize; at < (root - 1) * kPageSize + 64; ++at)
            bytes[at] = static_cast<char>(~bytes[at]);
    });
}

void expectAllPlacesAndTheCatalogue() {
    const QList<PLVKeyValueItem> places = storeOf("1").getAllItemsFromTable("bookreadingrecords");
    // Salvage has to find the rows without the tree and still return them in the order they were
    // first written.
    ASSERT_EQ(places.size(), 300);
    EXPECT_EQ(places[150].string(), place(150)) << "in their order";
    EXPECT_EQ(storeOf("1").getAllItemsFromTable("book_7_for_1").size(), 50);
    EXPECT_EQ(storeOf("1").getStringById("7", "books"), "on the shelf");
    EXPECT_TRUE(QFile::exists(databasePath() + ".damaged"));
}

// A seek through a tree begins at its root; a root that cannot be read still leaves the rows on their pages. A salvage
// that cannot be written leaves the damaged file in its place for the next launch, rather than an empty one.
TEST(KeyValueStore, ADamagedRootLosesNoRowEvenWhenItsFirstSalvageFindsTheDiskFull) {
    launches({fillPlacesAndACatalogue,
              [] {
                  // Done before the limit is set, since rewriting the file would fail under it.
                  damageTheRootOf("bookreadingrecords");
                  const auto damaged = readFile(databasePath());
                  // Room for the database's shared memory, but not for a copy of the file.
                  constexpr qint64 kLimit = 36 << 10;
                  ASSERT_GT(damaged->size(), kLimit);
                  // Passing the limit raises SIGXFSZ, which ends the process by default; ignored,
                  // the write fails with an error that reaches the store.
                  std::signal(SIGXFSZ, SIG_IGN);
                  const rlimit limit{kLimit, kLimit};
                  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
                  EXPECT_TRUE(storeOf("1").getAllItemsFromTable("bookreadingrecords").isEmpty());
                  // Asked twice, because the second call must not replace the file either after
                  // the first salvage failed.
                  EXPECT_TRUE(storeOf("1").getAllItemsFromTable("bookreadingrecords").isEmpty());
                  EXPECT_EQ(readFile(databasePath()), damaged);
                  EXPECT_FALSE(QFile::exists(databasePath() + ".damaged"));
              },
              expectAllPlacesAndTheCatalogue});
}

TEST(KeyValueStore, ADestroyedHeaderLosesNothing) {
    launches({fillPlacesAndACatalogue, [] {
                  // A SQLite file begins with a header of 100 bytes; the schema after it on the
                  // first page stays whole.
                  damageDatabase([](QByteArray& bytes) { bytes.replace(0, 100, QByteArray(100, 'x')); });

                  EXPECT_EQ(storeOf("1").getAllItemsFromTable("bookreadingrecords").size(), 300);
                  EXPECT_EQ(storeOf("1").getAllItemsFromTable("book_7_for_1").size(), 50);
                  EXPECT_EQ(storeOf("1").getStringById("7", "books"), "on the shelf");
                  EXPECT_TRUE(QFile::exists(databasePath() + ".damaged"));
                  EXPECT_TRUE(storeOf("1").putString("after", "8", "books"));
              }});
}

// A copy that stopped early ends in part of a page, and its header counts pages that it does not hold; a byte changed
// in the first page's cell pointers leaves SQLite unable to read the schema. The rows on the pages that are there are
// kept all the same.
struct Damage {
    const char* name;
    std::function<void(QByteArray&)> change;
};

// GoogleTest finds this function by its argument's type and prints the name where it would
// otherwise dump the object's bytes.
void PrintTo(const Damage& damage, std::ostream* stream) {
    *stream << damage.name;
}

class DamagedShelf : public testing::TestWithParam<Damage> {};

TEST_P(DamagedShelf, KeepsEveryRowOnAWholePage) {
    launches({fillPlacesAndACatalogue, [] {
                  damageDatabase(GetParam().change);
                  const QList<PLVKeyValueItem> places = storeOf("1").getAllItemsFromTable("bookreadingrecords");
                  EXPECT_TRUE(QFile::exists(databasePath() + ".damaged"));
                  EXPECT_GT(places.size(), 300 - 60) << "a page holds a few dozen of them";
                  EXPECT_EQ(storeOf("1").getStringById("0", "bookreadingrecords"), place(0));
                  EXPECT_TRUE(PLVDBManager::sharedManager().canSave());
                  EXPECT_TRUE(storeOf("1").putString("after", "8", "books"));
              }});
}

constexpr int kPageSize = 4096;

// Losing 4097 bytes removes the last page and leaves the one before it a byte short. Byte 108
// follows the 100-byte file header and the 8-byte header of a leaf page, where the cell pointers
// begin.
INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedShelf,
    testing::Values(Damage{"CutByAByte", [](QByteArray& bytes) { bytes.chop(1); }},
                    Damage{"CutByAPageAndAByte", [](QByteArray& bytes) { bytes.chop(kPageSize + 1); }},
                    Damage{"ACellPointerOfTheSchema",
                           [](QByteArray& bytes) { bytes[108] = static_cast<char>(bytes[108] ^ 0x5a); }}),
    [](const testing::TestParamInfo<Damage>& info) { return info.param.name; });

// However little can be read of a damaged file, it is set aside whole, once, and the shelf starts afresh in a new file
// with what could be read: that launch tells of it and saves, and the launches after it are ordinary ones, whatever
// becomes of the file that was set aside.
class ShelfStartingAfresh : public testing::TestWithParam<Damage> {};

TEST_P(ShelfStartingAfresh, SetsTheFileAsideOnceAndSavesFromThenOn) {
    const QString setAside = QFileInfo(databasePath()).fileName() + ".damaged";
    const auto tellings = [] {
        // Shared because the observer belongs to processOwner() and can outlive this call.
        auto told = std::make_shared<QStringList>();
        kShelfStartedAfresh.observe(processOwner(), [told](const QString& name) { told->append(name); });
        return told;
    };
    launches({fillPlacesAndACatalogue,
              [&] {
                  damageDatabase(GetParam().change);
                  const QByteArray damaged = *readFile(databasePath());
                  // Observed before the first storeOf, since opening the database is what sets the
                  // file aside and tells of it.
                  const auto told = tellings();
                  storeOf("1").getAllItemsFromTable("bookreadingrecords");
                  EXPECT_TRUE(storeOf("1").putString("read on", "0", "bookreadingrecords"));
                  EXPECT_TRUE(PLVDBManager::sharedManager().canSave());
                  EXPECT_EQ(PLVDBManager::sharedManager().setAsideFileName(), setAside);
                  EXPECT_EVENTUALLY(*told == QStringList{setAside});
                  EXPECT_TRUE(readFile(databasePath() + ".damaged") == damaged) << "kept as it was found";
              },
              [&] {
                  const auto told = tellings();
                  EXPECT_EQ(storeOf("1").getStringById("0", "bookreadingrecords"), "read on");
                  EXPECT_TRUE(storeOf("1").putString("further", "0", "bookreadingrecords"));
                  // Gives a late notice time to arrive, so that the empty list means something.
                  settle();
                  EXPECT_TRUE(told->isEmpty());
                  EXPECT_TRUE(PLVDBManager::sharedManager().setAsideFileName().isEmpty());
                  // The file set aside is taken away to show that the next launch does not depend
                  // on it or make it anew.
                  for (const char* suffix : {".damaged", ".damaged-wal"})
                      removePath(databasePath() + suffix);
              },
              [&] {
                  EXPECT_EQ(storeOf("1").getStringById("0", "bookreadingrecords"), "further");
                  EXPECT_TRUE(PLVDBManager::sharedManager().setAsideFileName().isEmpty());
                  EXPECT_FALSE(hasSetAsideDatabase(databasePath()));
              }});
}

// Flips the first bytes of the page at `page`, counted from 1.
void flipPageStart(QByteArray& bytes, qsizetype page) {
    for (qsizetype at = (page - 1) * kPageSize; at < (page - 1) * kPageSize + 64; ++at)
        bytes[at] = static_cast<char>(~bytes[at]);
}

// 12 << 10 is 12288 bytes, exactly three pages, so this cut leaves no partial page, unlike a chop
// by one byte.
INSTANTIATE_TEST_SUITE_P(
    Damages, ShelfStartingAfresh,
    testing::Values(Damage{"CutTo12KB", [](QByteArray& bytes) { bytes.truncate(12 << 10); }},
                    Damage{"CutToAThird", [](QByteArray& bytes) { bytes.truncate(bytes.size() / 3); }},
                    Damage{"Zeroed", [](QByteArray& bytes) { bytes.fill('\0'); }},
                    Damage{"ATableHeaderFlipped", [](QByteArray& bytes) { flipPageStart(bytes, 2); }}),
    [](const testing::TestParamInfo<Damage>& info) { return info.param.name; });

TEST(KeyValueStore, ADirectoryInThePlaceOfTheFileIsSetAsideAndATooSmallDiskIsTold) {
    launches({[] {
                  ASSERT_TRUE(QDir().mkpath(databasePath()));
                  scratchFile("unused", "");
                  writeFileAtomically(databasePath() + "/inside", "kept");
                  EXPECT_TRUE(storeOf("1").putString("saved", "a", "books"));
                  EXPECT_EQ(readFile(databasePath() + ".damaged/inside"), "kept");
              },
              [] { EXPECT_EQ(storeOf("1").getStringById("a", "books"), "saved"); },
              [] {
                  removePath(databasePath());
                  std::signal(SIGXFSZ, SIG_IGN);
                  // With a limit of 0 no file can grow by a single byte, so a new database cannot
                  // be made after the old one is removed.
                  const rlimit limit{0, 0};
                  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
                  bool isTold = false;
                  kDatabaseUnavailable.observe(processOwner(), [&] { isTold = true; });
                  EXPECT_FALSE(storeOf("1").putString("lost", "a", "books"));
                  EXPECT_EVENTUALLY(isTold);
              }});
}

// Root may write any file; without that right, this thread writes only where the files' modes let it.
void keepToFileModes() {
    if (::geteuid() != 0)
        return;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    // Version 3 of this interface passes the rights in two words of 32 bits, hence the index by
    // right / 32 and the bit by right % 32.
    __user_cap_data_struct rights[2]{};
    // Reads the thread's present rights first, so that clearing two bits leaves the others as they
    // are.
    ASSERT_EQ(::syscall(SYS_capget, &header, rights), 0);
    for (const int right : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
        rights[right / 32].effective &= ~(1u << (right % 32));
    ASSERT_EQ(::syscall(SYS_capset, &header, rights), 0);
}

// Its write-ahead log grants a file that can be read but not written the lock for writing all the same.
TEST(KeyValueStore, AFileThatCanBeReadButNotWrittenIsTold) {
    launches({[] { EXPECT_TRUE(storeOf("1").putString("kept", "a", "books")); },
              [] {
                  // 0444 lets everybody read and nobody write; root ignores such modes until the
                  // next line gives that right up.
                  ASSERT_EQ(::chmod(QFile::encodeName(databasePath()).constData(), 0444), 0);
                  keepToFileModes();
                  bool isTold = false;
                  kDatabaseUnavailable.observe(processOwner(), [&] { isTold = true; });
                  EXPECT_EQ(storeOf("1").getStringById("a", "books"), "kept");
                  EXPECT_EVENTUALLY(isTold);
              }});
}

// Past a file size limit every write fails as it does on a full disk. The database grows by its log, so the limit
// sits above what it holds already and below the row that is too large.
TEST(KeyValueStore, AFullDiskRefusesTheWriteAndLeavesTheDatabaseSound) {
    const QString large(4 << 20, 'x');
    launches({[] {
                  EXPECT_TRUE(storeOf("1").putString("kept", "a", "books"));
                  EXPECT_TRUE(storeOf("1").putString("kept", "a", "records"));
              },
              [&] {
                  std::signal(SIGXFSZ, SIG_IGN);
                  // 2 MiB is above what two short rows need and below the 4 MiB of the large
                  // value.
                  const rlimit limit{2 << 20, 2 << 20};
                  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
                  bool isTold = false;
                  kStorageFull.observe(processOwner(), [&] { isTold = true; });

                  EXPECT_FALSE(storeOf("1").putString(large, "a", "books"));
                  // The failure can roll the whole transaction back at once; a write after it must not stay alone.
                  EXPECT_FALSE(storeOf("1").inTransaction([&] {
                      // The closure does not report this failure: it returns only the result of
                      // the second write, which must not be kept without this one.
                      storeOf("1").putString(large, "b", "records");
                      return storeOf("1").putString("changed", "a", "records");
                  }));
                  EXPECT_EQ(storeOf("1").getStringById("a", "books"), "kept");
                  EXPECT_EQ(storeOf("1").getStringById("a", "records"), "kept");
                  EXPECT_EVENTUALLY(isTold);
              },
              [] {
                  // integrity_check answers with the single row ok when it finds nothing wrong.
                  // This launch sets no size limit, so the write further down must succeed.
                  EXPECT_EQ(SqliteConnection(databasePath()).run("PRAGMA integrity_check"),
                            SqliteConnection::Rows{{"ok"}});
                  EXPECT_EQ(storeOf("1").getStringById("a", "books"), "kept");
                  EXPECT_EQ(storeOf("1").getStringById("a", "records"), "kept");
                  EXPECT_TRUE(storeOf("1").getStringById("b", "records").isEmpty());
                  EXPECT_TRUE(storeOf("1").putString("after", "c", "books"));
                  // A failed write is no damage, so the file must not have been set aside.
                  EXPECT_FALSE(QFile::exists(databasePath() + ".damaged"));
              }});
}

} // namespace
} // namespace pelio::test
