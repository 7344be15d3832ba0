#include "CommonLibs/Database/Salvage.h"

#include "CommonLibs/Database/Database.h"
#include "CommonLibs/Database/PLVKeyValueStore.h"
#include "Platform/System/Files.h"
#include "Platform/System/Log.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtEndian>

#include <sqlite3.h>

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

bool hasReadableSchema(const QString& path) {
    SqliteConnection connection(path);
    return connection.run("SELECT count(*) FROM sqlite_master").has_value();
}

// A copy of the file with a header made afresh, for the page size under which its schema can be read. Empty when there
// is none.
QString withFreshHeader(const QString& damagedPath) {
    const auto bytes = readFile(damagedPath);
    if (!bytes || bytes->size() < 2 * kHeaderSize)
        return {};

    const QString copy = damagedPath + ".salvage";
    for (const int pageSize : {4096, 1024, 2048, 8192, 16384, 32768, 65536}) {
        if (bytes->size() % pageSize != 0)
            continue;
        QByteArray repaired = *bytes;
        repaired.replace(0, kHeaderSize, freshHeader(pageSize, bytes->size() / pageSize));
        removePath(copy + "-wal");
        removePath(copy + "-shm");
        if (QFile::exists(damagedPath + "-wal"))
            copyFileReplacing(damagedPath + "-wal", copy + "-wal");
        if (writeFileAtomically(copy, repaired) && hasReadableSchema(copy))
            return copy;
    }
    removePath(copy);
    return {};
}

class TableCopy {
public:
    TableCopy(SqliteConnection& fresh, const QString& table, const QString& columns)
        : m_fresh(fresh), m_table(table), m_columns("rowid, " + columns) {
        m_placeholders = QStringList(m_columns.count(u',') + 1, "?").join(", ");
    }

    // Whether the whole table was read in one go. A statement that fails leaves nothing behind; SQLite may end the
    // transaction around it by itself, so it runs on its own.
    bool copyWhole() {
        const bool copied = m_fresh
                                .run(QString(R"(INSERT INTO main."%1" (%2) SELECT %2 FROM damaged."%1" ORDER BY rowid)")
                                         .arg(m_table, m_columns))
                                .has_value();
        if (!copied)
            m_fresh.run(QString(R"(DELETE FROM main."%1")").arg(m_table));
        return copied;
    }

    // Reads on from the last good row; past a page that cannot be read, from the first row that can. Gives the
    // number of rows kept.
    int copyRowByRow() {
        int kept = 0;
        qint64 from = std::numeric_limits<qint64>::min();
        for (;;) {
            const auto rows = rowsFrom(from, kBatch);
            if (rows) {
                for (const QStringList& row : *rows)
                    kept += keep(row) ? 1 : 0;
                if (rows->size() < kBatch)
                    return kept;
                from = rows->last().first().toLongLong() + 1;
                continue;
            }
            // Row by row up to the unreadable one, then past it.
            while (const auto single = rowsFrom(from, 1)) {
                if (single->isEmpty())
                    return kept;
                kept += keep(single->first()) ? 1 : 0;
                from = single->first().first().toLongLong() + 1;
            }
            const std::optional<qint64> next = firstReadableFrom(from);
            Log::warning("Database", QString("Rows of %1 from row id %2 %3 could not be read")
                                         .arg(m_table)
                                         .arg(from)
                                         .arg(next ? QString("to %1").arg(*next - 1) : QString("on")));
            if (!next)
                return kept;
            from = *next;
        }
    }

private:
    std::optional<SqliteConnection::Rows> rowsFrom(qint64 from, int count) {
        return m_fresh.run(QString(R"(SELECT %1 FROM damaged."%2" )"
                                   "WHERE rowid >= CAST(? AS INTEGER) ORDER BY rowid LIMIT %3")
                               .arg(m_columns, m_table)
                               .arg(count),
                           {QString::number(from)});
    }

    bool keep(const QStringList& row) {
        return m_fresh
            .run(QString(R"(INSERT OR IGNORE INTO main."%1" (%2) VALUES (%3))").arg(m_table, m_columns, m_placeholders),
                 row)
            .has_value();
    }

    // A seek into a page that cannot be read fails, and one beyond it succeeds; the first row id that can be sought
    // is found by doubling the step and then halving it.
    std::optional<qint64> firstReadableFrom(qint64 from) {
        const auto readable = [&](qint64 rowId) { return rowsFrom(rowId, 1).has_value(); };
        qint64 step = 1;
        qint64 bad = from;
        qint64 good = 0;
        for (;;) {
            if (kLastRowId - bad <= step)
                return readable(kLastRowId) ? std::optional(kLastRowId) : std::nullopt;
            if (readable(bad + step)) {
                good = bad + step;
                break;
            }
            bad += step;
            step *= 2;
        }
        while (good - bad > 1) {
            const qint64 middle = bad + (good - bad) / 2;
            (readable(middle) ? good : bad) = middle;
        }
        return good;
    }

    SqliteConnection& m_fresh;
    const QString& m_table;
    QString m_columns;
    QString m_placeholders;
};

} // namespace

bool isCatalogueTable(const QString& table) {
    static const QRegularExpression catalogue("^book_.+_for_.+$");
    return catalogue.match(table).hasMatch();
}

void salvageDatabase(const QString& damagedPath, const QString& freshPath) {
    salvageDatabase(damagedPath, freshPath, [](const QString& table) -> std::optional<SalvagedTable> {
        if (!PLVKeyValueStore::isValidTableName(table))
            return std::nullopt;
        return SalvagedTable{.definition = Database::tableDefinition(table),
                             .columns = "id, userId, json, updateTime",
                             .isWholeOrNothing = isCatalogueTable(table)};
    });
}

void salvageDatabase(const QString& damagedPath, const QString& freshPath, const SalvagePlan& plan) {
    QString readable = damagedPath;
    if (!hasReadableSchema(readable)) {
        readable = withFreshHeader(damagedPath);
        if (readable.isEmpty()) {
            Log::error("Database", "Nothing of the damaged database can be read");
            return;
        }
    }

    {
        SqliteConnection fresh(freshPath);
        if (!fresh.run("ATTACH ? AS damaged", {readable}))
            return;
        const auto tables = fresh.run("SELECT name FROM damaged.sqlite_master WHERE type = 'table'");
        for (const QStringList& row : tables.value_or(SqliteConnection::Rows())) {
            const QString& table = row.first();
            const std::optional<SalvagedTable> how = plan(table);
            if (!how || !fresh.run(how->definition))
                continue;
            TableCopy copy(fresh, table, how->columns);
            if (copy.copyWhole())
                continue;
            if (how->isWholeOrNothing) {
                Log::warning("Database", QString("%1 could not be read whole and was left behind").arg(table));
                fresh.run(QString(R"(DROP TABLE main."%1")").arg(table));
                continue;
            }
            const int kept = copy.copyRowByRow();
            Log::warning("Database",
                         QString("%1 rows of %2 were saved from the damaged database").arg(kept).arg(table));
        }
    }
    if (readable != damagedPath) {
        for (const QString& suffix : {"", "-wal", "-shm"})
            removePath(readable + suffix);
    }
}

} // namespace pelio
