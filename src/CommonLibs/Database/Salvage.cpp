#include "CommonLibs/Database/Salvage.h"

#include "CommonLibs/Database/Database.h"
#include "CommonLibs/Database/PLVKeyValueStore.h"
#include "CommonLibs/Database/PageScan.h"
#include "Platform/System/Files.h"
#include "Platform/System/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QtEndian>

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>

namespace pelio {
namespace {

constexpr qsizetype kHeaderSize = 100;
constexpr qint64 kLastRowId = std::numeric_limits<qint64>::max();
// Rows read at a time while all goes well.
constexpr int kBatch = 256;

// A header for a database in write-ahead mode of `pages` pages of `pageSize` bytes, which tells SQLite to take the
// size from the file and to find the schema on the first page.
QByteArray freshHeader(int pageSize, qint64 pages) {
    QByteArray header(kHeaderSize, '\0');
    auto* bytes = reinterpret_cast<uchar*>(header.data());
    std::memcpy(bytes, "SQLite format 3", 16);
    qToBigEndian<quint16>(pageSize == 65536 ? 1 : static_cast<quint16>(pageSize), bytes + 16);
    bytes[18] = bytes[19] = 2;
    bytes[21] = 64;
    bytes[22] = bytes[23] = 32;
    qToBigEndian<quint32>(1, bytes + 24);                           // change counter
    qToBigEndian<quint32>(static_cast<quint32>(pages), bytes + 28); // size in pages
    qToBigEndian<quint32>(1, bytes + 40);                           // schema cookie
    qToBigEndian<quint32>(4, bytes + 44);                           // schema format
    qToBigEndian<quint32>(1, bytes + 56);                           // UTF-8
    qToBigEndian<quint32>(1, bytes + 92);                           // the size above is valid
    qToBigEndian<quint32>(SQLITE_VERSION_NUMBER, bytes + 96);
    return header;
}

// Where SQLite reads the damaged file: a copy of it and of its log, since SQLite may fold the log into the file it
// reads, or roll a journal back.
QString readingCopyOf(const QString& damagedPath) {
    return damagedPath + ".salvage";
}

void removeDatabaseFiles(const QString& path) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        removePath(path + suffix);
}

bool copyDatabase(const QString& damagedPath, const QString& copy, const std::optional<QByteArray>& withBytes) {
    removeDatabaseFiles(copy);
    if (QFile::exists(damagedPath + "-wal") && !QFile::copy(damagedPath + "-wal", copy + "-wal"))
        return false;
    return withBytes ? writeFileAtomically(copy, *withBytes) : QFile::copy(damagedPath, copy);
}

bool hasReadableSchema(const QString& path) {
    SqliteConnection connection(path);
    return connection.run("SELECT count(*) FROM sqlite_master").has_value();
}

enum class ReadingCopy { Made, Unreadable, Unwritable };

// A copy of the file that SQLite can open: as it is, or with a header made afresh for the page size under which its
// schema can be read.
ReadingCopy makeReadingCopy(const QString& damagedPath) {
    const QString copy = readingCopyOf(damagedPath);
    if (!copyDatabase(damagedPath, copy, std::nullopt))
        return ReadingCopy::Unwritable;
    if (hasReadableSchema(copy))
        return ReadingCopy::Made;

    const auto bytes = readFile(damagedPath);
    if (!bytes || bytes->size() < 2 * kHeaderSize)
        return ReadingCopy::Unreadable;
    for (const int pageSize : {4096, 1024, 2048, 8192, 16384, 32768, 65536}) {
        if (bytes->size() % pageSize != 0)
            continue;
        QByteArray repaired = *bytes;
        repaired.replace(0, kHeaderSize, freshHeader(pageSize, bytes->size() / pageSize));
        if (!copyDatabase(damagedPath, copy, repaired))
            return ReadingCopy::Unwritable;
        if (hasReadableSchema(copy))
            return ReadingCopy::Made;
    }
    return ReadingCopy::Unreadable;
}

// The damaged file's pages, laid out as the header of its reading copy says.
PageScan scanPages(const QString& damagedPath) {
    const QByteArray header = readFile(readingCopyOf(damagedPath)).value_or(QByteArray()).left(kHeaderSize);
    int pageSize = 0;
    int reserved = 0;
    if (header.size() == kHeaderSize) {
        const auto* bytes = reinterpret_cast<const uchar*>(header.constData());
        pageSize = qFromBigEndian<quint16>(bytes + 16) == 1 ? 65536 : qFromBigEndian<quint16>(bytes + 16);
        reserved = bytes[20];
    }
    return PageScan(readFile(damagedPath).value_or(QByteArray()), readFile(damagedPath + "-wal").value_or(QByteArray()),
                    pageSize, reserved);
}

// A value of a row read by hand, as the text that SQLite turns back into its value. Nothing for NULL, which no column
// of ours holds.
std::optional<QString> textOf(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::LongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'g', 17);
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    case QMetaType::QString:
        return value.toString();
    default:
        return std::nullopt;
    }
}

class TableCopy {
public:
    TableCopy(SqliteConnection& fresh, const QString& table, const QString& columns)
        : m_fresh(fresh), m_table(table), m_columns("rowid, " + columns) {
        m_placeholders = QStringList(m_columns.count(u',') + 1, "?").join(", ");
    }

    // Whether the whole table was read in one go. A statement that fails leaves nothing behind.
    bool copyWhole() {
        const bool copied = m_fresh
                                .run(QString(R"(INSERT INTO main."%1" (%2) SELECT %2 FROM damaged."%1" ORDER BY rowid)")
                                         .arg(m_table, m_columns))
                                .has_value();
        if (!copied)
            m_fresh.run(QString(R"(DELETE FROM main."%1")").arg(m_table));
        return copied;
    }

    // Reads on from the last good row; past a page that cannot be read, from the first row that can.
    SqliteConnection::Rows readRowByRow() {
        SqliteConnection::Rows read;
        qint64 from = std::numeric_limits<qint64>::min();
        for (;;) {
            const auto rows = rowsFrom(from, kBatch);
            if (rows) {
                read.append(*rows);
                if (rows->size() < kBatch)
                    return read;
                from = rows->last().first().toLongLong() + 1;
                continue;
            }
            // Row by row up to the unreadable one, then past it.
            while (const auto single = rowsFrom(from, 1)) {
                if (single->isEmpty())
                    return read;
                read.append(single->first());
                from = single->first().first().toLongLong() + 1;
            }
            const std::optional<qint64> next = firstReadableFrom(from);
            Log::warning("Database", QString("Rows of %1 from row id %2 %3 could not be read")
                                         .arg(m_table)
                                         .arg(from)
                                         .arg(next ? QString("to %1").arg(*next - 1) : QString("on")));
            if (!next)
                return read;
            from = *next;
        }
    }

    // The rows read by hand that have as many values as the table has columns.
    SqliteConnection::Rows fitting(const QList<ScannedRow>& scanned) const {
        const qsizetype columns = m_columns.count(u',');
        SqliteConnection::Rows rows;
        for (const ScannedRow& found : scanned) {
            QStringList row{QString::number(found.rowId)};
            for (const QVariant& value : found.values) {
                if (const std::optional<QString> text = textOf(value))
                    row.append(*text);
            }
            if (found.values.size() == columns && row.size() == columns + 1)
                rows.append(row);
        }
        return rows;
    }

    // Keeps the rows, all in one commit, except those whose row id or key is kept already. Reads of the damaged file
    // stay out of the transaction: once one of them has met damage, SQLite takes the statements after it for
    // damaged too. False when the commit failed.
    bool keep(const SqliteConnection::Rows& rows) {
        if (rows.isEmpty())
            return true;
        if (!m_fresh.run("BEGIN"))
            return false;
        const QString insert =
            QString(R"(INSERT OR IGNORE INTO main."%1" (%2) VALUES (%3))").arg(m_table, m_columns, m_placeholders);
        for (const QStringList& row : rows)
            m_fresh.run(insert, row);
        if (m_fresh.isInTransaction() && m_fresh.run("COMMIT"))
            return true;
        if (m_fresh.isInTransaction())
            m_fresh.run("ROLLBACK");
        return false;
    }

private:
    std::optional<SqliteConnection::Rows> rowsFrom(qint64 from, int count) {
        return m_fresh.run(QString(R"(SELECT %1 FROM damaged."%2" )"
                                   "WHERE rowid >= CAST(? AS INTEGER) ORDER BY rowid LIMIT %3")
                               .arg(m_columns, m_table)
                               .arg(count),
                           {QString::number(from)});
    }

    // A seek into a page that cannot be read fails, and one beyond it succeeds; the first row id that can be sought
    // is found by doubling the step and then halving it.
    std::optional<qint64> firstReadableFrom(qint64 from) {
        const auto readable = [&](qint64 rowId) { return rowsFrom(rowId, 1).has_value(); };
        // Row ids span more than a signed number holds, so distances between them are unsigned.
        const auto distance = [](qint64 low, qint64 high) { return quint64(high) - quint64(low); };
        const auto beyond = [](qint64 rowId, quint64 by) { return qint64(quint64(rowId) + by); };
        constexpr quint64 kLongestStep = quint64(1) << 62;
        quint64 step = 1;
        qint64 bad = from;
        qint64 good = 0;
        for (;;) {
            if (distance(bad, kLastRowId) <= step)
                return readable(kLastRowId) ? std::optional(kLastRowId) : std::nullopt;
            if (readable(beyond(bad, step))) {
                good = beyond(bad, step);
                break;
            }
            bad = beyond(bad, step);
            step = std::min(step * 2, kLongestStep);
        }
        while (distance(bad, good) > 1) {
            const qint64 middle = beyond(bad, distance(bad, good) / 2);
            (readable(middle) ? good : bad) = middle;
        }
        return good;
    }

    SqliteConnection& m_fresh;
    const QString& m_table;
    QString m_columns;
    QString m_placeholders;
};

constexpr const char* kMakingSuffix = ".salvaging";
constexpr const char* kMadeSuffix = ".salvaged";

bool renameFile(const QString& from, const QString& to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// A rename lasts once the directory that holds it is on the disk.
void syncToDisk(const QString& path) {
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

QString setAsideName(const QString& path) {
    // A name whose log is there without it is that of a setting aside that was cut short, and is taken again.
    QString aside = path + ".damaged";
    for (int number = 2; QFileInfo::exists(aside); ++number)
        aside = path + ".damaged" + QString::number(number);
    return aside;
}

// The file that a salvage fills, with the damaged file's reading copy attached as "damaged".
class FreshFile {
public:
    FreshFile(const QString& path, const QString& readingCopy) : m_connection(path) {
        // Nothing of it counts until it is whole and synced, so it needs neither a journal on the disk nor a sync at
        // each commit.
        m_connection.run("PRAGMA journal_mode = MEMORY");
        m_connection.run("PRAGMA synchronous = OFF");
        m_isAttached = m_connection.run("ATTACH ? AS damaged", {readingCopy}).has_value();
    }

    bool isAttached() const { return m_isAttached; }
    SqliteConnection& connection() { return m_connection; }

private:
    SqliteConnection m_connection;
    bool m_isAttached = false;
};

struct DamagedTable {
    QString name;
    std::optional<SalvagedTable> how;
    ScannedTable scanned;
    bool isCopiedWhole = false;
};

} // namespace

bool isCatalogueTable(const QString& table) {
    static const QRegularExpression catalogue("^book_.+_for_.+$");
    return catalogue.match(table).hasMatch();
}

SalvagePlan keyValueSalvagePlan() {
    return [](const QString& table) -> std::optional<SalvagedTable> {
        if (!PLVKeyValueStore::isValidTableName(table))
            return std::nullopt;
        return SalvagedTable{.definition = Database::tableDefinition(table),
                             .columns = "id, userId, json, updateTime",
                             .isWholeOrNothing = isCatalogueTable(table)};
    };
}

bool salvageDatabase(const QString& damagedPath, const QString& freshPath, const SalvagePlan& plan) {
    const QString copy = readingCopyOf(damagedPath);
    const auto removeCopy = qScopeGuard([&] { removeDatabaseFiles(copy); });
    if (const ReadingCopy reading = makeReadingCopy(damagedPath); reading != ReadingCopy::Made) {
        if (reading == ReadingCopy::Unreadable)
            Log::error("Database", "Nothing of the damaged database can be read");
        return reading == ReadingCopy::Unreadable;
    }
    FreshFile fresh(freshPath, copy);
    if (!fresh.isAttached())
        return false;

    // Every tree is walked, so that the pages that none of them reaches are known.
    PageScan pages = scanPages(damagedPath);
    pages.table(1);
    QList<DamagedTable> tables;
    bool isWritten = true;
    for (const QStringList& row :
         fresh.connection()
             .run("SELECT name, rootpage FROM damaged.sqlite_master WHERE type = 'table' ORDER BY rootpage")
             .value_or(SqliteConnection::Rows())) {
        tables.append({.name = row[0], .how = plan(row[0]), .scanned = pages.table(row[1].toLongLong())});
    }

    for (DamagedTable& table : tables) {
        if (!table.how)
            continue;
        if (!fresh.connection().run(table.how->definition)) {
            isWritten = false;
            continue;
        }
        TableCopy copied(fresh.connection(), table.name, table.how->columns);
        table.isCopiedWhole = copied.copyWhole();
        if (table.isCopiedWhole)
            continue;
        if (table.how->isWholeOrNothing) {
            Log::warning("Database", QString("%1 could not be read whole and was left behind").arg(table.name));
            fresh.connection().run(QString(R"(DROP TABLE main."%1")").arg(table.name));
            continue;
        }
        isWritten = copied.keep(copied.readRowByRow()) && copied.keep(copied.fitting(table.scanned.rows)) && isWritten;
    }

    // The pages that no tree reaches belong to a tree that is broken; when only one is, they are its own.
    const QList<DamagedTable*> broken = [&] {
        QList<DamagedTable*> found;
        for (DamagedTable& table : tables) {
            if (!table.scanned.isWhole && !table.isCopiedWhole)
                found.append(&table);
        }
        return found;
    }();
    if (const QList<ScannedRow> strays = pages.strayRows(); !strays.isEmpty()) {
        if (broken.size() == 1 && broken.first()->how && !broken.first()->how->isWholeOrNothing) {
            TableCopy owner(fresh.connection(), broken.first()->name, broken.first()->how->columns);
            isWritten = owner.keep(owner.fitting(strays)) && isWritten;
        } else {
            Log::warning("Database",
                         QString("%1 rows on pages that no table reaches could not be placed").arg(strays.size()));
        }
    }

    for (const DamagedTable& table : tables) {
        if (!table.how || table.isCopiedWhole)
            continue;
        const auto kept = fresh.connection().run(QString(R"(SELECT count(*) FROM main."%1")").arg(table.name));
        if (kept)
            Log::warning(
                "Database",
                QString("%1 rows of %2 were saved from the damaged database").arg(kept->first().first(), table.name));
    }
    return isWritten;
}

bool replaceDamagedDatabase(const QString& path, const SalvagePlan& plan) {
    const QString making = path + kMakingSuffix;
    removeDatabaseFiles(making);
    // Where nothing could be read, an empty file is an empty database.
    if (!salvageDatabase(path, making, plan) || (!QFileInfo::exists(making) && !writeFileAtomically(making, {}))) {
        Log::error("Database", QString("What can be read of %1 could not be written").arg(path));
        removeDatabaseFiles(making);
        return false;
    }
    syncToDisk(making);
    if (!renameFile(making, path + kMadeSuffix))
        return false;
    syncToDisk(QFileInfo(path).path());
    return finishDatabaseReplacement(path);
}

bool finishDatabaseReplacement(const QString& path) {
    const QString made = path + kMadeSuffix;
    if (!QFileInfo(made).isFile())
        return true;
    // The log first: once the file has gone, nothing tells which damaged file a log left behind belongs to.
    if (QFileInfo::exists(path) || QFileInfo::exists(path + "-wal")) {
        const QString aside = setAsideName(path);
        if (QFileInfo::exists(path + "-wal") && !renameFile(path + "-wal", aside + "-wal"))
            return false;
        if (QFileInfo::exists(path) && !renameFile(path, aside))
            return false;
        // What it holds is still the user's, ids and tokens perhaps among it.
        for (const QString& file : {aside, aside + "-wal"}) {
            if (QFileInfo(file).isFile())
                QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        }
        Log::warning("Database", QString("%1 was damaged and is kept as %2").arg(path, aside));
    }
    removePath(path + "-shm");
    if (!renameFile(made, path))
        return false;
    syncToDisk(QFileInfo(path).path());
    return true;
}

bool hasSetAsideDatabase(const QString& path) {
    const QFileInfo file(path);
    return !QDir(file.path()).entryList({file.fileName() + ".damaged*"}, QDir::Files).isEmpty();
}

} // namespace pelio
