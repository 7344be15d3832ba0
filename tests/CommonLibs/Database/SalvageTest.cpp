/*
 * Builds SQLite files with two tables, overwrites whole pages or sets a write-ahead log beside
 * them, and compares what salvageDatabase copies out with what SQLite reads from sound files. The
 * first test damages the image that makeDatabase returns, using the page numbers found with it,
 * and takes its expected rows from the file that makeDatabase leaves on disk. The second makes its
 * own history of checkpoints, so that one log can be laid beside both the file it belongs to and a
 * later one. Both hand over the same plan and fill their tables through addRows, whose row numbers
 * decide which records are replaced.
 */
#include "CommonLibs/Database/Salvage.h"
#include "CommonLibs/Database/SqliteConnection.h"
#include "Platform/System/Files.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>

namespace pelio::test {
namespace {

// No page size is set on the databases, so this relies on SQLite's default; every page offset
// below is computed from it.
constexpr qsizetype kPageSize = 4096;
constexpr int kRows = 600;

// Two tables of different shapes, as the server keeps its records and its ledger, each over many leaves.
const QHash<QString, QString> kDefinitions{
    {"records", "CREATE TABLE records (collection TEXT NOT NULL, id TEXT NOT NULL, body TEXT NOT NULL, checksum "
                "INTEGER, PRIMARY KEY (collection, id))"},
    {"ledger", "CREATE TABLE ledger (collection TEXT NOT NULL, id TEXT NOT NULL, body TEXT NOT NULL, time INTEGER NOT "
               "NULL, checksum INTEGER NOT NULL, PRIMARY KEY (collection, id))"},
};

// A table name without a definition gives nullopt from the callback, so the plan describes just
// the two tables.
SalvagePlan planOfBoth() {
    return {.table = [](const QString& table) -> std::optional<SalvagedTable> {
                if (!kDefinitions.contains(table))
                    return std::nullopt;
                return SalvagedTable{.definition = kDefinitions[table]};
            },
            .ownTable = "records",
            .appendOnlyTable = "ledger"};
}

// Both ends of the range are included. Ranges given to one database must not overlap, because the
// ledger's plain INSERT would break its primary key on a repeated number.
void addRows(SqliteConnection& database, int from, int to) {
    database.run("BEGIN");
    for (int row = from; row <= to; ++row) {
        // The id wraps after kRows: row 1 gets id 2, row 600 gets id 1, and row 601 gets id 2
        // again and replaces row 1. So the records stay at 600 while the ledger grows by one for
        // each row.
        database.run("INSERT OR REPLACE INTO records VALUES ('wallets', ?1, ?2, ?3)",
                     {QString::number(row % kRows + 1),
                      QString(R"({"hundredths":%1,"note":"%2"})").arg(row).arg(QString(90, u'n')),
                      QString::number(row * 7)});
        database.run("INSERT INTO ledger VALUES ('walletLines', ?1, ?2, ?3, ?4)",
                     {QString::number(row), QString(R"({"balance":%1})").arg(row), QString::number(1000 + row),
                      QString::number(row * 11)});
    }
    database.run("COMMIT");
}

struct Made {
    QByteArray file;
    // The root page of each table, and the leaves that it leads to, in order.
    QHash<QString, qsizetype> roots;
    QHash<QString, QList<qsizetype>> leaves;
};

// Pages count from 1, so page 3 starts at byte 8192. The result is a view into the file's bytes
// and must not outlive them or a change to them.
QByteArrayView pageOf(const QByteArray& file, qsizetype page) {
    return QByteArrayView(file).sliced((page - 1) * kPageSize, kPageSize);
}

// The children of an interior table page, leftmost first.
QList<qsizetype> childrenOf(const QByteArray& file, qsizetype page) {
    const QByteArrayView bytes = pageOf(file, page);
    QList<qsizetype> children;
    // An interior page has a 12-byte header with the cell count at byte 3. Two-byte cell offsets
    // follow it, and each cell starts with the four-byte number of its child. Page 1 would not
    // fit, as the database header precedes its page header.
    const int cells = qFromBigEndian<quint16>(bytes.data() + 3);
    for (int cell = 0; cell < cells; ++cell)
        children.append(qFromBigEndian<quint32>(bytes.data() + qFromBigEndian<quint16>(bytes.data() + 12 + 2 * cell)));
    // The rightmost child stands in the header and not in a cell, so a page with n cells has n + 1
    // children.
    children.append(qFromBigEndian<quint32>(bytes.data() + 8));
    return children;
}

Made makeDatabase() {
    const QString path = scratchPath("two-tables.db");
    QDir().mkpath(QFileInfo(path).path());
    Made made;
    {
        // The connection closes at the end of this block, before the file's bytes are read.
        SqliteConnection database(path);
        database.run(kDefinitions["records"]);
        database.run(kDefinitions["ledger"]);
        addRows(database, 1, kRows);
        for (const QString& table : {QString("records"), QString("ledger")})
            made.roots[table] = database.run("SELECT rootpage FROM sqlite_master WHERE name = ?", {table})
                                    ->first()
                                    .first()
                                    .toLongLong();
    }
    made.file = *readFile(path);
    for (const QString& table : made.roots.keys()) {
        // The children are taken for leaves, which holds only if the root is an interior page
        // right above them.
        EXPECT_EQ(pageOf(made.file, made.roots[table])[0], 5) << "the root of a tree of two levels";
        made.leaves[table] = childrenOf(made.file, made.roots[table]);
    }
    return made;
}

// The source page is copied out first, since its view points into the same array that replace
// changes.
void copyPage(QByteArray& file, qsizetype from, qsizetype over) {
    file.replace((over - 1) * kPageSize, kPageSize, pageOf(file, from).toByteArray());
}

// The rowid comes first in each row, so comparing results compares rowids too. A query that fails
// gives no rows, just as an empty table does.
SqliteConnection::Rows rowsOf(const QString& path, const QString& table) {
    return SqliteConnection(path)
        .run(QString("SELECT rowid, * FROM %1 ORDER BY rowid").arg(table))
        .value_or(SqliteConnection::Rows());
}

// A leaf of one table where the other's tree leads costs no more than the rows of the page that it lies over: each
// leaf is read by what its cells are, whatever points to it, and the count of what was lost is what the copy lacks.
TEST(Salvage, AForeignLeafInATreeCostsNoMoreThanTheRowsOfThePageItLiesOver) {
    const Made made = makeDatabase();
    const QString sound = scratchPath("two-tables.db");
    struct Case {
        const char* name;
        std::function<void(QByteArray&)> damage;
        // The records' leaf, by its place in the tree, whose rows are lost; -1 for none.
        int lostLeafOfRecords = -1;
    };
    const QList<Case> cases{
        {"a leaf of the records over the ledger's root",
         [&](QByteArray& file) { copyPage(file, made.leaves["records"][1], made.roots["ledger"]); }},
        {"a leaf of the ledger over the records' root",
         [&](QByteArray& file) { copyPage(file, made.leaves["ledger"][1], made.roots["records"]); }},
        {"a leaf of each table swapped with one of the other",
         [&](QByteArray& file) {
             // This page must be saved before the next line overwrites it, or the ledger's leaf
             // would be copied back onto itself.
             const QByteArray records = pageOf(file, made.leaves["records"][2]).toByteArray();
             copyPage(file, made.leaves["ledger"][3], made.leaves["records"][2]);
             file.replace((made.leaves["ledger"][3] - 1) * kPageSize, kPageSize, records);
         }},
        {"a leaf of the ledger over a leaf of the records",
         [&](QByteArray& file) { copyPage(file, made.leaves["ledger"][0], made.leaves["records"][2]); }, 2},
    };
    for (const Case& damage : cases) {
        SCOPED_TRACE(damage.name);
        QByteArray file = made.file;
        damage.damage(file);
        const QString damaged = scratchPath("damaged.db");
        const QString fresh = scratchPath("fresh.db");
        for (const QString& path : {damaged, fresh})
            QFile::remove(path);
        ASSERT_TRUE(writeFileAtomically(damaged, file));
        const std::optional<SalvageCount> count = salvageDatabase(damaged, fresh, planOfBoth());
        ASSERT_TRUE(count);

        const SqliteConnection::Rows ledger = rowsOf(fresh, "ledger");
        // The ledger must come through whole in every case, even when its root is overwritten: a
        // root holds only pointers, and the rows lie in the leaves.
        EXPECT_TRUE(ledger == rowsOf(sound, "ledger")) << ledger.size() << " ledger rows kept";
        SqliteConnection::Rows records = rowsOf(sound, "records");
        qsizetype lost = 0;
        if (damage.lostLeafOfRecords >= 0) {
            // The rows of the page that was overwritten, and no others.
            const SqliteConnection::Rows kept = rowsOf(fresh, "records");
            lost = records.size() - kept.size();
            EXPECT_GT(lost, 0);
            // A record takes over 100 bytes, so a leaf of 4096 holds at most 40, well under the
            // bound of 60.
            EXPECT_LT(lost, records.size() / 10);
            EXPECT_TRUE(std::ranges::all_of(kept, [&](const QStringList& row) { return records.contains(row); }));
        } else {
            const SqliteConnection::Rows kept = rowsOf(fresh, "records");
            EXPECT_TRUE(kept == records) << kept.size() << " records kept";
        }
        // The counts cover both tables: 1200 rows, less those of the overwritten leaf.
        EXPECT_EQ(count->keptRows, 2 * kRows - lost);
        EXPECT_EQ(count->shownRows - count->keptRows, lost) << "what was lost is counted, and no more";
    }
}

SqliteConnection::Rows rowsOfFile(const QByteArray& file, const QString& table) {
    const QString path = scratchPath("read.db");
    // A log left from an earlier call would otherwise be read over the new file.
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(path + suffix);
    EXPECT_TRUE(writeFileAtomically(path, file));
    return rowsOf(path, table);
}

// A log is read over the file only when it is the file's own: one copied back from an earlier time would lay older
// pages over newer ones. The ledger, which only grows, tells them apart.
TEST(Salvage, ReadsTheFilesOwnLogAndLeavesAnOlderLogOut) {
    const QString path = scratchPath("logged.db");
    QDir().mkpath(QFileInfo(path).path());
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(path + suffix);
    QByteArray file;
    QByteArray log;
    QByteArray newer;
    {
        SqliteConnection database(path);
        database.run("PRAGMA journal_mode = WAL");
        database.run(kDefinitions["records"]);
        database.run(kDefinitions["ledger"]);
        addRows(database, 1, kRows);
        // Moves rows 1 to 600 into the file and empties the log, so that the next 40 are in the
        // log alone.
        database.run("PRAGMA wal_checkpoint(TRUNCATE)");
        addRows(database, kRows + 1, kRows + 40);
        // Both are read while the connection is open, because closing the last one folds the log
        // into the file and deletes it.
        file = *readFile(path);
        log = *readFile(path + "-wal");
        database.run("PRAGMA wal_checkpoint(TRUNCATE)");
        // Ledger rows 641 to 680 reach the file when the connection closes, which makes the saved
        // log older than this file.
        addRows(database, kRows + 41, kRows + 80);
    }
    newer = *readFile(path);
    ASSERT_FALSE(log.isEmpty());
    ASSERT_FALSE(QFile::exists(path + "-wal")) << "folded into the file";

    struct Case {
        const char* name;
        QByteArray file;
        bool isLogLeftOut;
        // What the copy must hold: the file with its log, or the file alone.
        SqliteConnection::Rows ledger;
        SqliteConnection::Rows records;
    };
    const auto withLog = [&](const QString& table) {
        const QString read = scratchPath("with-log.db");
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(read + suffix);
        // Written afresh for each table, since closing the connection in rowsOf can fold the log
        // into the file.
        writeFileAtomically(read, file);
        writeFileAtomically(read + "-wal", log);
        return rowsOf(read, table);
    };
    const QList<Case> cases{
        {"its own log", file, false, withLog("ledger"), withLog("records")},
        {"an older log beside a newer file", newer, true, rowsOfFile(newer, "ledger"), rowsOfFile(newer, "records")},
    };
    // With the log unread this would be 600. The exact sizes also keep two failed reads, both
    // empty, from passing as equal.
    ASSERT_EQ(cases[0].ledger.size(), kRows + 40);
    ASSERT_EQ(cases[1].ledger.size(), kRows + 80);
    for (const Case& kind : cases) {
        SCOPED_TRACE(kind.name);
        const QString damaged = scratchPath("beside.db");
        const QString fresh = scratchPath("fresh.db");
        for (const QString& name : {damaged, damaged + "-wal", fresh})
            QFile::remove(name);
        ASSERT_TRUE(writeFileAtomically(damaged, kind.file));
        ASSERT_TRUE(writeFileAtomically(damaged + "-wal", log));
        EXPECT_EQ(isOwnLogOf(damaged, "ledger", kDefinitions["ledger"]), !kind.isLogLeftOut) << "as a start tells it";
        const std::optional<SalvageCount> count = salvageDatabase(damaged, fresh, planOfBoth());
        ASSERT_TRUE(count);
        EXPECT_EQ(count->isLogLeftOut, kind.isLogLeftOut);
        EXPECT_TRUE(rowsOf(fresh, "ledger") == kind.ledger) << rowsOf(fresh, "ledger").size() << " ledger rows";
        EXPECT_TRUE(rowsOf(fresh, "records") == kind.records);
        EXPECT_EQ(readFile(damaged + "-wal"), log) << "the log is only read";
    }
}

} // namespace
} // namespace pelio::test
