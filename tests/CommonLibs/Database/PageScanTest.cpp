#include "CommonLibs/Database/PageScan.h"
#include "CommonLibs/Database/SqliteConnection.h"
#include "Platform/System/Files.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtEndian>

#include <functional>
#include <limits>
#include <string_view>

namespace pelio::test {
namespace {

constexpr int kPageSize = 4096;

const qint64 kNumbers[] = {0, 1, -1, 127, -129, 40000, -8388609, qint64(1) << 31, -(qint64(1) << 40), qint64(1) << 62};

struct Made {
    QByteArray file;
    QByteArray log;
    qint64 root = 0;
    // As SQLite reads them: row id, label, number, ratio, the data in hex, and whether the last value is NULL.
    SqliteConnection::Rows rows;
};

// Rows of every kind of value, some long enough to run over into overflow pages; the later ones, and a change to an
// early one, only in the write-ahead log.
Made makeDatabase() {
    const QString path = scratchPath("scan.db");
    QDir().mkpath(QFileInfo(path).path());
    const auto insert = [](SqliteConnection& database, int from, int to) {
        database.run("BEGIN");
        for (int row = from; row < to; ++row)
            database.run("INSERT INTO t VALUES (?, CAST(? AS INTEGER), CAST(? AS REAL), randomblob(?), NULL)",
                         {QString("row-%1-").arg(row) + QString(row % 7 == 0 ? 9000 + row : row % 50, u'x'),
                          QString::number(row % 10 < 2 ? kNumbers[row % 10] : kNumbers[row % 10] / 2 + row),
                          QString::number(row * 0.25 + 0.1), QString::number(row % 30)});
        database.run("COMMIT");
    };
    {
        SqliteConnection database(path);
        database.run("PRAGMA journal_mode = WAL");
        database.run("CREATE TABLE t (label TEXT, number INTEGER, ratio REAL, data BLOB, absent)");
        insert(database, 0, 300);
    }
    SqliteConnection database(path);
    insert(database, 300, 400);
    database.run("UPDATE t SET label = 'changed in the log' WHERE rowid = 5");
    Made made{.file = *readFile(path), .log = *readFile(path + "-wal")};
    made.root = database.run("SELECT rootpage FROM sqlite_master WHERE name = 't'")->first().first().toLongLong();
    made.rows = *database.run("SELECT rowid, label, number, ratio, hex(data), absent IS NULL FROM t ORDER BY rowid");
    return made;
}

TEST(PageScan, ReadsEveryRowAsSQLiteDoesAndNeverPastWhatDamageLeaves) {
    const Made made = makeDatabase();
    ASSERT_GT(made.log.size(), kPageSize) << "some rows are only in the log";

    PageScan whole(made.file, made.log, kPageSize, 0);
    EXPECT_TRUE(whole.table(1).isWhole) << "the schema";
    const ScannedTable scanned = whole.table(made.root);
    EXPECT_TRUE(scanned.isWhole);
    EXPECT_TRUE(whole.strayRows().isEmpty());
    ASSERT_EQ(scanned.rows.size(), made.rows.size());
    for (qsizetype index = 0; index < made.rows.size(); ++index) {
        const QStringList& expected = made.rows[index];
        const ScannedRow& row = scanned.rows[index];
        ASSERT_EQ(row.values.size(), 5);
        EXPECT_EQ(QString::number(row.rowId), expected[0]);
        EXPECT_EQ(row.values[0].toString(), expected[1]);
        EXPECT_EQ(QString::number(row.values[1].toLongLong()), expected[2]);
        EXPECT_DOUBLE_EQ(row.values[2].toDouble(), expected[3].toDouble());
        EXPECT_EQ(QString::fromLatin1(row.values[3].toByteArray().toHex().toUpper()), expected[4]);
        EXPECT_TRUE(row.values[4].isNull() && expected[5] == "1") << "row " << index;
    }

    // Bytes flipped anywhere, in the file or in the log: whatever is read comes from within the pages.
    QRandomGenerator random(20261229);
    for (int round = 0; round < 300; ++round) {
        QByteArray file = made.file;
        QByteArray log = made.log;
        for (int flip = 0; flip < 4; ++flip) {
            QByteArray& bytes = random.bounded(4) == 0 ? log : file;
            const qsizetype at = random.bounded(bytes.size());
            for (qsizetype byte = at; byte < std::min(bytes.size(), at + random.bounded(1, 64)); ++byte)
                bytes[byte] = static_cast<char>(random.bounded(256));
        }
        PageScan damaged(file, log, kPageSize, 0);
        damaged.table(1);
        const qsizetype found = damaged.table(made.root).rows.size() + damaged.strayRows().size();
        EXPECT_LE(found, 2 * made.rows.size()) << "round " << round;
    }
}

// A root whose first child pointer leads back to the root: the walk reads each page once, tells which row ids the lost
// child held, and leaves that child's rows to be found as stray ones.
TEST(PageScan, AWalkThroughALoopVisitsEachPageOnceAndNamesWhatItMissed) {
    const Made made = makeDatabase();
    // Without the log, which holds a newer copy of the root.
    PageScan sound(made.file, {}, kPageSize, 0);
    sound.table(1);
    const qsizetype all = sound.table(made.root).rows.size();

    QByteArray file = made.file;
    const qsizetype root = (made.root - 1) * kPageSize;
    ASSERT_EQ(file[root], 0x05) << "an interior root";
    const qsizetype firstCell = root + qFromBigEndian<quint16>(file.constData() + root + 12);
    const qint64 firstChild = qFromBigEndian<quint32>(file.constData() + firstCell);
    qToBigEndian<quint32>(static_cast<quint32>(made.root), file.data() + firstCell);
    PageScan looped(file, {}, kPageSize, 0);
    looped.table(1);
    const ScannedTable walked = looped.table(made.root);
    EXPECT_FALSE(walked.isWhole);
    ASSERT_EQ(walked.lost.size(), 1);
    EXPECT_EQ(walked.lost.first().first, std::numeric_limits<qint64>::min());
    const QList<ScannedRow> strays = looped.strayRows();
    ASSERT_FALSE(strays.isEmpty());
    for (const ScannedRow& row : strays)
        EXPECT_LE(row.rowId, walked.lost.first().last) << "the stray rows are those of the lost range";
    EXPECT_EQ(walked.rows.size() + strays.size(), all) << "every row, once";
    EXPECT_NE(firstChild, made.root);
}

// A tree that leads to a page that is no page of a table's tree is one that SQLite cannot read whole; a loop, a sound
// tree, or one that leads past the pages that the walk can read, which SQLite may read under a header of its own, is
// not taken for one.
TEST(PageScan, TellsATreeThatLeadsToAPageThatSQLiteCannotRead) {
    const Made made = makeDatabase();
    const qsizetype root = (made.root - 1) * kPageSize;
    ASSERT_EQ(made.file[root], 0x05) << "an interior root";
    const qsizetype firstCell = root + qFromBigEndian<quint16>(made.file.constData() + root + 12);
    const qint64 leaf = qFromBigEndian<quint32>(made.file.constData() + firstCell);
    ASSERT_EQ(made.file[(leaf - 1) * kPageSize], 0x0d) << "a leaf under the root";
    const struct {
        const char* what;
        std::function<void(QByteArray&)> damage;
        bool isUnreadable;
    } cases[] = {
        {"sound", [](QByteArray&) {}, false},
        {"a leaf zeroed",
         [&](QByteArray& file) { file.replace((leaf - 1) * kPageSize, kPageSize, QByteArray(kPageSize, 0)); }, true},
        {"a child past the end of the file",
         [&](QByteArray& file) {
             qToBigEndian<quint32>(static_cast<quint32>(file.size() / kPageSize + 5), file.data() + firstCell);
         },
         false},
        {"a child that is an index page", [&](QByteArray& file) { file[(leaf - 1) * kPageSize] = 0x0a; }, true},
        {"a child that loops back to the root",
         [&](QByteArray& file) { qToBigEndian<quint32>(static_cast<quint32>(made.root), file.data() + firstCell); },
         false},
    };
    for (const auto& [what, damage, isUnreadable] : cases) {
        SCOPED_TRACE(what);
        QByteArray file = made.file;
        damage(file);
        EXPECT_EQ(PageScan(file, {}, kPageSize, 0).leadsToUnreadablePage(made.root), isUnreadable);
        // What SQLite itself makes of the sound tree and of those it is said to fail at; the loop is left to the walk.
        if (!isUnreadable && std::string_view(what) != "sound")
            continue;
        const QString path = scratchPath(QString("unreadable-%1.db").arg(QString(what).replace(' ', '-')));
        ASSERT_TRUE(writeFileAtomically(path, file));
        SqliteConnection database(path);
        EXPECT_EQ(database.run("SELECT sum(length(label)) FROM t").has_value(), !isUnreadable);
    }
}

// A byte changed in a cell pointer of the first page hides a schema entry from the walk, but not from a search of the
// page.
TEST(PageScan, FindsTheSchemaEntriesOfTheFirstPagePastADamagedCellPointer) {
    const Made made = makeDatabase();
    QByteArray file = made.file;
    ASSERT_EQ(file[100], 0x0d) << "the schema on one leaf";
    file[108] = static_cast<char>(file[108] ^ 0x5a);
    PageScan damaged(file, {}, kPageSize, 0);
    const auto named = [](const QList<ScannedRow>& entries) {
        return std::ranges::any_of(entries, [](const ScannedRow& entry) {
            return entry.values.size() == 5 && entry.values[1].toString() == "t";
        });
    };
    EXPECT_FALSE(named(damaged.table(1).rows));
    EXPECT_TRUE(named(damaged.schemaEntriesOnFirstPage()));
}

// A byte changed in the log's first frame stops SQLite, and the walk, from applying any frame; the rows of every frame
// can still be read, whatever their checks say.
TEST(PageScan, ReadsTheRowsOfEveryFrameOfTheLogPastOneThatFailsItsCheck) {
    const Made made = makeDatabase();
    QByteArray log = made.log;
    constexpr qsizetype kFirstFramesPage = 32 + 24;
    log[kFirstFramesPage + kPageSize / 2] = static_cast<char>(log[kFirstFramesPage + kPageSize / 2] ^ 1);
    PageScan damaged(made.file, log, kPageSize, 0);
    const auto labels = [](const QList<ScannedRow>& rows) {
        QHash<qint64, QString> labels;
        for (const ScannedRow& row : rows)
            labels.insert(row.rowId, row.values.value(0).toString());
        return labels;
    };
    const QHash<qint64, QString> walked = labels(damaged.table(made.root).rows);
    QList<ScannedRow> frames;
    for (qsizetype at = PageScan::kLogHeaderBytes; at + damaged.logFrameSize() <= log.size();
         at += damaged.logFrameSize())
        frames.append(damaged.rowsOfLogFrame(QByteArrayView(log).sliced(at, damaged.logFrameSize())));
    const QHash<qint64, QString> logged = labels(frames);
    for (const QStringList& row : made.rows) {
        const qint64 rowId = row[0].toLongLong();
        // The first 300 lie in the file. Those that run over into overflow pages need their chains, which the frames
        // alone do not give.
        if (rowId <= 300 || (rowId - 1) % 7 == 0)
            continue;
        EXPECT_FALSE(walked.contains(rowId)) << rowId << " is only in the log";
        EXPECT_EQ(logged.value(rowId), row[1]) << rowId;
    }
}

} // namespace
} // namespace pelio::test
