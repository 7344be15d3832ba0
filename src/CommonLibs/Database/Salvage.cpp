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

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <utility>
#include <vector>

namespace pelio {
namespace {

constexpr qsizetype kHeaderSize = 100;
constexpr qint64 kLastRowId = std::numeric_limits<qint64>::max();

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

constexpr int kPageSizes[] = {4096, 1024, 2048, 8192, 16384, 32768, 65536, 512};

// Where SQLite reads the damaged file: a copy of it and of its log, since SQLite may fold the log into the file it
// reads, or roll a journal back.
QString readingCopyOf(const QString& damagedPath) {
    return damagedPath + ".salvage";
}

void removeDatabaseFiles(const QString& path) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        removePath(path + suffix);
}

quint32 bigEndian32(const QByteArray& bytes, qsizetype at) {
    return qFromBigEndian<quint32>(bytes.constData() + at);
}

// The page size that a header whose first bytes are whole gives, or nothing.
std::optional<int> pageSizeOf(const QByteArray& bytes) {
    if (bytes.size() < kHeaderSize || !bytes.startsWith(QByteArrayView("SQLite format 3", 16)))
        return std::nullopt;
    const int size = qFromBigEndian<quint16>(bytes.constData() + 16);
    const int pageSize = size == 1 ? 65536 : size;
    if (std::ranges::find(kPageSizes, pageSize) == std::end(kPageSizes))
        return std::nullopt;
    return pageSize;
}

// The file is read and written in pieces of this size, a whole number of pages of every size.
constexpr qint64 kPiece = qint64(1) << 20;

// A schema entry that SQLite cannot make sense of, such as an index whose statement was damaged, is passed over
// rather than failing every read of the file.
void readPastBadSchemaEntries(SqliteConnection& connection) {
    connection.run("PRAGMA writable_schema = ON");
}

bool hasReadableSchema(const QString& path) {
    SqliteConnection connection(path);
    readPastBadSchemaEntries(connection);
    return connection.run("SELECT count(*) FROM sqlite_master").has_value();
}

enum class ReadingCopy { Made, PagesOnly, Unwritable };

struct Reading {
    ReadingCopy copy = ReadingCopy::Unwritable;
    // The layout of the damaged file's pages, which are read by hand from the file as it was found.
    int pageSize = 0;
    int reservedBytes = 0;
    // Whether the log beside it is left unread, as one that is not its own.
    bool isLogLeftOut = false;
};

// The file as whole pages, with its log unless it is left out, where SQLite reads it: a copy that stopped early ends in
// part of a page, which is left out rather than made up, and its header counts more pages than it holds, which SQLite
// refuses. `header`, when given, takes the place of the file's own. The file is copied a piece at a time, however large
// it is.
bool writeReadingCopy(const QString& damagedPath, int pageSize, bool withLog,
                      const std::optional<QByteArray>& header = {}) {
    const QString copy = readingCopyOf(damagedPath);
    removeDatabaseFiles(copy);
    if (withLog && QFileInfo(damagedPath + "-wal").size() > 0 && !QFile::copy(damagedPath + "-wal", copy + "-wal"))
        return false;
    QFile source(damagedPath);
    QFile target(copy);
    if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const qint64 pages = source.size() / pageSize;
    const qint64 size = pages * pageSize;
    if (size == 0 && header && target.write(*header) != header->size())
        return false;
    for (qint64 done = 0; done < size;) {
        QByteArray piece = source.read(std::min(kPiece, size - done));
        if (piece.isEmpty())
            return false;
        const qint64 read = piece.size();
        if (done == 0 && header)
            piece.replace(0, kHeaderSize, *header);
        else if (done == 0 && piece.size() >= kHeaderSize && bigEndian32(piece, 28) > quint32(pages))
            qToBigEndian<quint32>(static_cast<quint32>(pages), piece.data() + 28);
        if (target.write(piece) != piece.size())
            return false;
        done += read;
    }
    return target.flush();
}

// The rows that the pages show when they are laid out in pages of `pageSize`.
qint64 rowsShownAt(const QString& path, int pageSize) {
    PageScan pages = PageScan::ofFile(path, pageSize, 0);
    qint64 rows = 0;
    pages.table(1, [&rows](const ScannedLeaf& leaf, QList<ScannedRow>&&) { rows += leaf.rowCount; });
    pages.forEachStrayRow([&rows](ScannedRow&&) { ++rows; });
    return rows;
}

// How many of the file's pages, laid out in pages of each size, begin with the header of a tree page whose cells lie
// within it. Read without decoding a row, and in one pass over the file, so that even a large file is measured at
// every size in little time.
QHash<int, qint64> wellFormedPages(const QString& path) {
    QHash<int, qint64> counts;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return counts;
    for (qint64 offset = 0;; offset += kPiece) {
        const QByteArray piece = file.read(kPiece);
        for (const int pageSize : kPageSizes) {
            qint64& count = counts[pageSize];
            for (qsizetype start = 0; start + pageSize <= piece.size(); start += pageSize) {
                const qsizetype header = start + (offset + start == 0 ? kHeaderSize : 0);
                const auto kind = static_cast<quint8>(piece[header]);
                if (kind != 2 && kind != 5 && kind != 10 && kind != 13)
                    continue;
                const qsizetype pointers = header + (kind == 2 || kind == 5 ? 12 : 8);
                const qsizetype cells = qFromBigEndian<quint16>(piece.constData() + header + 3);
                const qsizetype pointersEnd = pointers + 2 * cells;
                if (pointersEnd > start + pageSize)
                    continue;
                bool isWithin = true;
                for (qsizetype cell = 0; cell < cells && isWithin; ++cell) {
                    const qsizetype at = qFromBigEndian<quint16>(piece.constData() + pointers + 2 * cell);
                    isWithin = at >= pointersEnd - start && at < pageSize;
                }
                count += isWithin ? 1 : 0;
            }
        }
        if (piece.size() < kPiece)
            return counts;
    }
}

// The page size under which the file's pages are laid out most likely: the one that its header tells, unless another
// shows more whole pages, as it does when the header's page size was changed; without one, the size under which the
// pages show the most rows. Read at the wrong size, every page would be read at the wrong places.
std::optional<int> likeliestPageSize(const QString& path, std::optional<int> told) {
    const QHash<int, qint64> wellFormed = told ? wellFormedPages(path) : QHash<int, qint64>();
    const auto measure = [&](int pageSize) { return told ? wellFormed.value(pageSize) : rowsShownAt(path, pageSize); };
    std::optional<int> likeliest = told;
    qint64 most = told ? measure(*told) : 0;
    for (const int candidate : kPageSizes) {
        if (candidate == told)
            continue;
        if (const qint64 shown = measure(candidate); shown > most) {
            most = shown;
            likeliest = candidate;
        }
    }
    return likeliest;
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

// Whether a row read by hand can be one of a table of so many columns: it has as many values, and none is NULL.
bool fitsColumns(const ScannedRow& row, qsizetype columnCount) {
    return row.values.size() == columnCount &&
           std::ranges::all_of(row.values, [](const QVariant& value) { return textOf(value).has_value(); });
}

QString quoted(const QString& name) {
    return '"' + QString(name).replace('"', "\"\"") + '"';
}

// The columns that a table of the fresh file was made with, in their order.
QStringList columnsOf(SqliteConnection& fresh, const QString& table) {
    QStringList columns;
    for (const QStringList& column :
         fresh.run(QString("PRAGMA main.table_info(%1)").arg(quoted(table))).value_or(SqliteConnection::Rows())) {
        if (column.size() > 1)
            columns.append(quoted(column[1]));
    }
    return columns;
}

// The root page of the table named so, as the schema that the pages hold gives it.
std::optional<qint64> rootOf(PageScan& pages, const QString& table) {
    // Each entry of the schema holds its type, name, table, root page and statement.
    for (const ScannedRow& entry : pages.table(1).rows + pages.schemaEntriesOnFirstPage()) {
        if (entry.values.size() == 5 && entry.values[0].toString() == "table" && entry.values[1].toString() == table &&
            entry.values[3].typeId() == QMetaType::LongLong)
            return entry.values[3].toLongLong();
    }
    return std::nullopt;
}

// The row ids of the rows of the table named so that fit its columns, as the pages show them.
QSet<qint64> rowIdsOf(PageScan& pages, const QString& table, qsizetype columnCount) {
    QSet<qint64> rowIds;
    if (const std::optional<qint64> root = rootOf(pages, table)) {
        for (const ScannedRow& row : pages.table(*root).rows) {
            if (fitsColumns(row, columnCount))
                rowIds.insert(row.rowId);
        }
    }
    return rowIds;
}

// The row id of the last row that the table named so was given, as the pages show it.
std::optional<qint64> lastRowIdOf(PageScan& pages, const QString& table, qsizetype columnCount) {
    const std::optional<qint64> root = rootOf(pages, table);
    return root ? pages.lastRowId(*root, columnCount) : std::nullopt;
}

enum class LogCheck {
    // Every row of the table is looked for.
    Thorough,
    // Only the last row of each view is compared, which takes a few pages whatever the file's size.
    Quick,
};

// Whether the log beside the file is its own. A log copied back from an earlier time, or another file's, would lay
// older pages over newer ones: the table of the plan that only ever grows tells, since its own log, whether its
// commits were folded into the file or not, shows every row of it that the file alone shows, the last one included.
bool isOwnLog(PageScan& alone, PageScan& logged, bool hasLog, const SalvagePlan& plan,
              LogCheck check = LogCheck::Thorough) {
    const QString& table = plan.appendOnlyTable;
    const std::optional<SalvagedTable> how = table.isEmpty() ? std::nullopt : plan.table(table);
    if (!hasLog || !how)
        return true;
    SqliteConnection shape(":memory:");
    if (!shape.run(how->definition))
        return true;
    const qsizetype columns = columnsOf(shape, table).size();
    if (check == LogCheck::Quick) {
        const std::optional<qint64> lastAlone = lastRowIdOf(alone, table, columns);
        return !lastAlone || lastRowIdOf(logged, table, columns) >= lastAlone;
    }
    return rowIdsOf(logged, table, columns).contains(rowIdsOf(alone, table, columns));
}

// A copy of the file that SQLite can open: as it is, or with a header made afresh for the page size under which its
// schema can be read, trying first the one under which its pages show the most rows. When none can, its pages are read
// by hand, laid out as they show the most rows.
Reading makeReadingCopy(const QString& damagedPath, const SalvagePlan& plan) {
    QFile file(damagedPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const qint64 size = file.size();
    const QByteArray header = file.read(kHeaderSize);
    file.close();
    const std::optional<int> toldPageSize = pageSizeOf(header);
    const std::optional<int> likeliest = likeliestPageSize(damagedPath, toldPageSize);
    const bool isAsTold = toldPageSize && likeliest == toldPageSize;
    const int reserved = isAsTold ? static_cast<quint8>(header.at(20)) : 0;
    const bool isLogLeftOut = likeliest && [&] {
        PageScan alone = PageScan::ofFile(damagedPath, *likeliest, reserved, false);
        PageScan logged = PageScan::ofFile(damagedPath, *likeliest, reserved);
        return !isOwnLog(alone, logged, QFileInfo(damagedPath + "-wal").size() > 0, plan);
    }();
    if (isAsTold) {
        const Reading reading{.copy = ReadingCopy::Made,
                              .pageSize = *toldPageSize,
                              .reservedBytes = reserved,
                              .isLogLeftOut = isLogLeftOut};
        if (!writeReadingCopy(damagedPath, *toldPageSize, !isLogLeftOut))
            return {};
        if (hasReadableSchema(readingCopyOf(damagedPath)))
            return reading;
    }
    if (size >= 2 * kHeaderSize) {
        QList<int> pageSizes(std::begin(kPageSizes), std::end(kPageSizes));
        if (likeliest) {
            pageSizes.removeOne(*likeliest);
            pageSizes.prepend(*likeliest);
        }
        for (const int pageSize : pageSizes) {
            if (!writeReadingCopy(damagedPath, pageSize, !isLogLeftOut, freshHeader(pageSize, size / pageSize)))
                return {};
            if (hasReadableSchema(readingCopyOf(damagedPath)))
                return {.copy = ReadingCopy::Made, .pageSize = pageSize, .isLogLeftOut = isLogLeftOut};
        }
    }
    return {.copy = ReadingCopy::PagesOnly,
            .pageSize = likeliest.value_or(0),
            .reservedBytes = reserved,
            .isLogLeftOut = isLogLeftOut};
}

class TableCopy {
public:
    TableCopy(SqliteConnection& fresh, const QString& table)
        : m_fresh(fresh), m_table(table), m_columnCount(columnsOf(fresh, table).size()),
          m_columns((QStringList{"rowid"} + columnsOf(fresh, table)).join(", ")) {
        m_insert = QString(R"(INSERT OR IGNORE INTO main."%1" (%2) VALUES (%3))")
                       .arg(m_table, m_columns, QStringList(m_columnCount + 1, "?").join(", "));
    }

    qsizetype columnCount() const { return m_columnCount; }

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

    // Copies the `count` rows from the row id `from` on as SQLite reads them, or nothing: the rows of leaves that
    // were read whole and that lie side by side in the tree, so that SQLite never steps past them into a page that
    // cannot be read. Whether it copied exactly so many.
    // The rows kept by hand before it are committed first, so that undoing it undoes nothing else, and the next ones
    // are kept in a transaction begun again after it.
    bool copyRun(qint64 from, qint64 count) {
        if (!m_fresh.isInTransaction() || !m_fresh.run("COMMIT"))
            return false;
        const auto beginAgain = qScopeGuard([this] { m_fresh.run("BEGIN"); });
        // In a transaction of its own: once SQLite has found the file corrupt, it cannot roll back to a savepoint.
        if (!m_fresh.run("BEGIN"))
            return false;
        const bool copied =
            m_fresh
                .run(QString(R"(INSERT INTO main."%1" (%2) SELECT %2 FROM damaged."%1" WHERE rowid >= CAST(?1 AS )"
                             R"(INTEGER) ORDER BY rowid LIMIT CAST(?2 AS INTEGER))")
                         .arg(m_table, m_columns),
                     {QString::number(from), QString::number(count)})
                .has_value() &&
            m_fresh.run("SELECT changes()").value_or(SqliteConnection::Rows()).value(0).value(0) ==
                QString::number(count) &&
            m_fresh.run("COMMIT").has_value();
        if (m_fresh.isInTransaction())
            m_fresh.run("ROLLBACK");
        return copied;
    }

    // The row read by hand as the texts that it is kept as, when it fits the table's columns.
    std::optional<QStringList> fitting(const ScannedRow& found) const {
        if (!fitsColumns(found, m_columnCount))
            return std::nullopt;
        QStringList row{QString::number(found.rowId)};
        for (const QVariant& value : found.values)
            row.append(*textOf(value));
        return row;
    }

    // Keeps the row read by hand when it fits, unless its row id or key is kept already. Whether it fits.
    bool keep(const ScannedRow& found) {
        const std::optional<QStringList> row = fitting(found);
        if (row)
            m_fresh.run(m_insert, *row);
        return row.has_value();
    }

    // In their order.
    QList<qint64> keptRowIds() {
        QList<qint64> ids;
        m_fresh.each(QString(R"(SELECT rowid FROM main."%1" ORDER BY rowid)").arg(m_table), [&ids](sqlite3_stmt* row) {
            ids.append(sqlite3_column_int64(row, 0));
            return true;
        });
        return ids;
    }

private:
    SqliteConnection& m_fresh;
    QString m_table;
    qsizetype m_columnCount = 0;
    QString m_columns;
    QString m_insert;
};

// Ends the commit that `hasBegun` tells of. False when it did not begin, or failed.
bool commitKept(SqliteConnection& fresh, bool hasBegun) {
    if (hasBegun && fresh.isInTransaction() && fresh.run("COMMIT"))
        return true;
    if (fresh.isInTransaction())
        fresh.run("ROLLBACK");
    return false;
}

// Whether the leaf holds rows, in the order of their row ids and within those that its tree gives it, as SQLite
// steps through them.
bool isInOrder(const ScannedLeaf& leaf, const QList<ScannedRow>& rows) {
    if (rows.isEmpty() || rows.first().rowId < leaf.range.first || rows.last().rowId > leaf.range.last)
        return false;
    return std::ranges::adjacent_find(rows, [](const ScannedRow& before, const ScannedRow& after) {
               return before.rowId >= after.rowId;
           }) == rows.end();
}

// The row ids, each once.
qint64 distinctCount(std::vector<qint64>& rowIds) {
    std::ranges::sort(rowIds);
    return std::ranges::distance(rowIds.begin(), std::ranges::unique(rowIds).begin());
}

constexpr qint64 kFirstRowId = std::numeric_limits<qint64>::min();

// The ranges, merged, without the row ids that were kept after all. SQLite gives rows ids from 1 up.
QList<RowIdRange> withoutKept(QList<RowIdRange> lost, const QList<qint64>& kept) {
    std::ranges::sort(lost, {}, &RowIdRange::first);
    QList<RowIdRange> merged;
    for (RowIdRange range : lost) {
        range.first = std::max<qint64>(range.first, 1);
        if (range.first > range.last)
            continue;
        if (!merged.isEmpty() && (merged.last().last == kLastRowId || range.first <= merged.last().last + 1))
            merged.last().last = std::max(merged.last().last, range.last);
        else
            merged.append(range);
    }
    QList<RowIdRange> left;
    auto id = kept.cbegin();
    for (const RowIdRange& range : merged) {
        while (id != kept.cend() && *id < range.first)
            ++id;
        qint64 from = range.first;
        bool isLeftOpen = true;
        for (; id != kept.cend() && *id <= range.last; ++id) {
            if (*id > from)
                left.append({from, *id - 1});
            if (*id == range.last) {
                isLeftOpen = false;
                break;
            }
            from = *id + 1;
        }
        if (isLeftOpen)
            left.append({from, range.last});
    }
    return left;
}

QString describe(const QList<RowIdRange>& ranges) {
    QStringList parts;
    for (const RowIdRange& range : ranges) {
        if (range.first == kFirstRowId && range.last == kLastRowId)
            parts.append("all");
        else if (range.first == kFirstRowId)
            parts.append(QString("up to %1").arg(range.last));
        else if (range.last == kLastRowId)
            parts.append(QString("%1 on").arg(range.first));
        else if (range.first == range.last)
            parts.append(QString::number(range.first));
        else
            parts.append(QString("%1 to %2").arg(range.first).arg(range.last));
    }
    return parts.join(", ");
}

// The rows that the bounded ranges can hold: those between two keys that were read. Damaged keys can make a range
// larger than any table of ours, so that each counts for no more than a page's worth of rows does in the largest page.
qint64 rowsWithin(const QList<RowIdRange>& ranges) {
    constexpr qint64 kMostPerRange = 65536 / 4;
    qint64 rows = 0;
    for (const RowIdRange& range : ranges) {
        if (range.first != kFirstRowId && range.last != kLastRowId)
            rows += std::min<quint64>(quint64(range.last) - quint64(range.first) + 1, kMostPerRange);
    }
    return rows;
}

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

// The file that a salvage fills, with the damaged file's reading copy attached as "damaged" when SQLite can read it.
class FreshFile {
public:
    FreshFile(const QString& path, const std::optional<QString>& readingCopy) : m_connection(path) {
        // Nothing of it counts until it is whole and synced, so it needs neither a journal on the disk nor a sync at
        // each commit.
        m_connection.run("PRAGMA journal_mode = MEMORY");
        m_connection.run("PRAGMA synchronous = OFF");
        readPastBadSchemaEntries(m_connection);
        m_isOpen = readingCopy ? m_connection.run("ATTACH ? AS damaged", {*readingCopy}).has_value()
                               : m_connection.run("SELECT 1").has_value();
    }

    bool isOpen() const { return m_isOpen; }
    SqliteConnection& connection() { return m_connection; }

private:
    SqliteConnection m_connection;
    bool m_isOpen = false;
};

struct DamagedTable {
    QString name;
    std::optional<SalvagedTable> how;
    qint64 rootPage = 0;
    // What its tree leads to, but for the leaves of other tables: their rows are loose, and the row ids that its tree
    // gives them are lost to it. Its rows are not kept here.
    ScannedTable scanned;
    // False for the owner's own table when the damaged schema does not lead to it.
    bool isInSchema = true;
    qsizetype columnCount = 0;
    // Whether its tree leads to a leaf of another table, which SQLite would read as its own.
    bool hasForeignLeaves = false;
    bool isCopiedWhole = false;
    bool isLeftBehind = false;
    // The leaves of its own that its tree leads to.
    QList<ScannedLeaf> ownLeaves;
    // The row ids of the rows that the file shows of it, each perhaps more than once, and of those that the copy
    // keeps.
    std::vector<qint64> shown;
    QList<qint64> kept;

    bool isBroken() const { return !scanned.isWhole && !isCopiedWhole; }
    // Whether rows that no tree of their own leads to may be given to it.
    bool takesLooseRows() const { return how && !how->isWholeOrNothing && !isLeftBehind && isBroken(); }
};

// A row of a leaf whose tree is not its own, or that no tree reaches.
struct LooseRow {
    ScannedRow row;
    // The table whose tree led to it; none for a leaf that no tree reaches.
    const DamagedTable* foundUnder = nullptr;
};

// A leaf none of whose rows fits the table whose tree leads to it, while some fit another table, is that other's,
// copied over one of its pages or linked to by damage: its rows are read by what they are, wherever they fit, and the
// table loses the row ids that its tree gives the leaf.
bool isOwnLeaf(const DamagedTable& table, const QList<DamagedTable>& tables, const QList<ScannedRow>& rows) {
    const auto fitsAnother = [&](const ScannedRow& row) {
        return std::ranges::any_of(tables, [&](const DamagedTable& other) {
            return &other != &table && other.how && fitsColumns(row, other.columnCount);
        });
    };
    return std::ranges::any_of(rows, [&](const ScannedRow& row) { return fitsColumns(row, table.columnCount); }) ||
           std::ranges::none_of(rows, fitsAnother);
}

// The table that a loose row belongs to: the only broken one that it fits, or the owner's own among several.
DamagedTable* homeOf(const ScannedRow& row, QList<DamagedTable>& tables, const QString& ownTable) {
    QList<DamagedTable*> fitting;
    for (DamagedTable& table : tables) {
        if (table.takesLooseRows() && fitsColumns(row, table.columnCount))
            fitting.append(&table);
    }
    if (fitting.size() == 1)
        return fitting.first();
    const auto own = std::ranges::find(fitting, ownTable, &DamagedTable::name);
    return own != fitting.end() ? *own : nullptr;
}

// Whether a loose row that found no home is a row lost: one that no table keeps under its row id, and that is of a
// table of the plan, by its shape or by the tree that led to it.
bool isLostLooseRow(const LooseRow& loose, const QList<DamagedTable>& tables, const QSet<qsizetype>& shapes) {
    if (!loose.foundUnder && !shapes.contains(loose.row.values.size()))
        return false;
    return std::ranges::none_of(tables, [&](const DamagedTable& table) {
        return fitsColumns(loose.row, table.columnCount) && std::ranges::binary_search(table.kept, loose.row.rowId);
    });
}

struct SchemaEntry {
    QString name;
    qint64 rootPage = 0;
};

// The tables of the damaged file, as SQLite reads its schema, or as its first pages hold it.
QList<SchemaEntry> tablesOf(const Reading& reading, SqliteConnection& fresh, const PageScan& pages,
                            const ScannedTable& schema) {
    QList<SchemaEntry> tables;
    QSet<QString> named;
    const auto add = [&](const QString& name, qint64 root) {
        if (!name.isEmpty() && root > 0 && !named.contains(name)) {
            named.insert(name);
            tables.append({name, root});
        }
    };
    if (reading.copy == ReadingCopy::Made) {
        for (const QStringList& row :
             fresh.run("SELECT name, rootpage FROM damaged.sqlite_master WHERE type = 'table' ORDER BY rootpage")
                 .value_or(SqliteConnection::Rows()))
            add(row[0], row[1].toLongLong());
    }
    // Each entry holds its type, name, table, root page and statement. SQLite passes over an entry that a damaged
    // cell pointer hides.
    for (const ScannedRow& entry : schema.rows + pages.schemaEntriesOnFirstPage()) {
        if (entry.values.size() == 5 && entry.values[0].toString() == "table" &&
            entry.values[3].typeId() == QMetaType::LongLong)
            add(entry.values[1].toString(), entry.values[3].toLongLong());
    }
    return tables;
}

} // namespace

bool isOwnLogOf(const QString& path, const QString& appendOnlyTable, const QString& definition) {
    if (QFileInfo(path + "-wal").size() == 0)
        return true;
    // Mapped rather than read, since only a few of its pages are looked at.
    QFile database(path);
    uchar* const mapped =
        database.open(QIODevice::ReadOnly) && database.size() > 0 ? database.map(0, database.size()) : nullptr;
    if (!mapped)
        return true;
    const auto unmap = qScopeGuard([&] { database.unmap(mapped); });
    const QByteArray file = QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), database.size());
    const std::optional<int> pageSize = pageSizeOf(file);
    if (!pageSize)
        return true;
    const SalvagePlan plan{
        .table = [&](const QString&) { return std::optional(SalvagedTable{.definition = definition}); },
        .appendOnlyTable = appendOnlyTable};
    PageScan alone(file, {}, *pageSize, static_cast<quint8>(file.at(20)));
    PageScan logged = PageScan::ofFile(path, *pageSize, static_cast<quint8>(file.at(20)));
    return isOwnLog(alone, logged, true, plan, LogCheck::Quick);
}

bool keepsEnough(const SalvageCount& count) {
    const bool hasEnoughRows = count.shownRows == 0 || (count.keptRows > 0 && count.keptRows * 2 >= count.shownRows);
    const bool hasEnoughPages = count.toldPages <= 0 || count.foundPages * 2 >= count.toldPages;
    return hasEnoughRows && hasEnoughPages;
}

bool isCatalogueTable(const QString& table) {
    static const QRegularExpression catalogue("^book_.+_for_.+$");
    return catalogue.match(table).hasMatch();
}

SalvagePlan keyValueSalvagePlan() {
    return {.table = [](const QString& table) -> std::optional<SalvagedTable> {
        if (!PLVKeyValueStore::isValidTableName(table))
            return std::nullopt;
        return SalvagedTable{.definition = Database::tableDefinition(table),
                             .isWholeOrNothing = isCatalogueTable(table)};
    }};
}

std::optional<SalvageCount> salvageDatabase(const QString& damagedPath, const QString& freshPath,
                                            const SalvagePlan& plan) {
    const QString copy = readingCopyOf(damagedPath);
    const auto removeCopy = qScopeGuard([&] { removeDatabaseFiles(copy); });
    const Reading reading = makeReadingCopy(damagedPath, plan);
    if (reading.copy == ReadingCopy::Unwritable)
        return std::nullopt;
    if (reading.copy == ReadingCopy::PagesOnly)
        Log::warning("Database", "The schema of the damaged database cannot be read; its rows are read from its pages");
    FreshFile fresh(freshPath, reading.copy == ReadingCopy::Made ? std::optional(copy) : std::nullopt);
    if (!fresh.isOpen())
        return std::nullopt;

    // Every tree is walked, so that the pages that none of them reaches are known. The rows that SQLite cannot copy go
    // into the fresh file as the walk reads them; only their row ids are kept, for the count.
    if (reading.isLogLeftOut)
        Log::warning("Database", QString("The log beside %1 is not its own and is not read").arg(damagedPath));
    PageScan pages =
        PageScan::ofFile(damagedPath, reading.pageSize, reading.reservedBytes, /*withLog=*/!reading.isLogLeftOut);
    const ScannedTable schema = pages.table(1);
    QList<DamagedTable> tables;
    for (const SchemaEntry& entry : tablesOf(reading, fresh.connection(), pages, schema))
        tables.append({.name = entry.name, .how = plan.table(entry.name), .rootPage = entry.rootPage});
    if (!plan.ownTable.isEmpty() &&
        std::ranges::none_of(tables, [&](const DamagedTable& table) { return table.name == plan.ownTable; })) {
        Log::warning("Database", QString("The damaged schema does not lead to %1").arg(plan.ownTable));
        tables.append({.name = plan.ownTable,
                       .how = plan.table(plan.ownTable),
                       .scanned = {.isWhole = false, .lost = {{kFirstRowId, kLastRowId}}},
                       .isInSchema = false});
    }

    bool isWritten = true;
    SalvageCount count{
        .toldPages = pages.toldPageCount(), .foundPages = pages.pageCount(), .isLogLeftOut = reading.isLogLeftOut};
    for (DamagedTable& table : tables) {
        if (!table.how)
            continue;
        if (!fresh.connection().run(table.how->definition)) {
            isWritten = false;
            table.how.reset();
            continue;
        }
        table.columnCount = columnsOf(fresh.connection(), table.name).size();
    }

    QList<LooseRow> loose;
    QSet<qsizetype> shapes;
    for (DamagedTable& table : tables) {
        std::optional<TableCopy> copied;
        if (table.how)
            copied.emplace(fresh.connection(), table.name);
        // SQLite copies the table before its tree is walked, and the copy is undone if the walk finds another table's
        // leaf in it.
        const bool isTriedBySqlite = copied && reading.copy == ReadingCopy::Made && table.isInSchema;
        // SQLite is not asked to copy a table whole that it is sure to fail at, and whose copy would be undone.
        table.isCopiedWhole = isTriedBySqlite && !pages.leadsToUnreadablePage(table.rootPage) && copied->copyWhole();
        const bool isWholeOrNothing = table.how && table.how->isWholeOrNothing;
        // The rows of a table taken whole or not at all are kept only once the walk has found all of them.
        QList<ScannedRow> held;
        const bool isKeptAsRead = copied && !isWholeOrNothing && !table.isCopiedWhole;
        const bool hasBegun = isKeptAsRead && fresh.connection().run("BEGIN").has_value();
        QList<RowIdRange> foreign;
        // Leaves whose rows SQLite can copy as they stand, side by side, waiting to be copied in one statement; their
        // rows are read again by hand when it cannot.
        QList<ScannedLeaf> run;
        qint64 runRows = 0;
        const auto copyRun = [&] {
            if (run.isEmpty())
                return;
            if (!copied->copyRun(run.first().range.first, runRows)) {
                for (const ScannedLeaf& leaf : std::as_const(run)) {
                    for (const ScannedRow& row : pages.rowsOfLeaf(leaf))
                        copied->keep(row);
                }
            }
            run.clear();
            runRows = 0;
        };
        const auto fitsTable = [&](const ScannedRow& row) { return fitsColumns(row, table.columnCount); };
        if (table.isInSchema) {
            table.scanned = pages.table(table.rootPage, [&](const ScannedLeaf& leaf, QList<ScannedRow>&& rows) {
                if (!table.how)
                    return;
                if (!isOwnLeaf(table, tables, rows)) {
                    if (hasBegun)
                        copyRun();
                    table.hasForeignLeaves = true;
                    foreign.append(leaf.range);
                    for (ScannedRow& row : rows)
                        loose.append({std::move(row), &table});
                    return;
                }
                table.ownLeaves.append(leaf);
                const bool isRun = hasBegun && isTriedBySqlite && leaf.isWhole && isInOrder(leaf, rows) &&
                                   std::ranges::all_of(rows, fitsTable);
                if (hasBegun && (!isRun || (!run.isEmpty() && (run.last().range.last == kLastRowId ||
                                                               run.last().range.last + 1 != leaf.range.first))))
                    copyRun();
                if (isRun) {
                    run.append(leaf);
                    runRows += rows.size();
                }
                for (const ScannedRow& row : std::as_const(rows)) {
                    if (!isWholeOrNothing)
                        table.shown.push_back(row.rowId);
                    if (hasBegun && !isRun)
                        copied->keep(row);
                }
                if (isWholeOrNothing)
                    held.append(rows);
            });
        }
        if (hasBegun)
            copyRun();
        table.scanned.leaves.clear();
        if (table.hasForeignLeaves)
            table.scanned.isWhole = false;
        for (const RowIdRange& range : std::as_const(foreign)) {
            if (range.first <= range.last)
                table.scanned.lost.append(range);
        }
        if (isKeptAsRead)
            isWritten = commitKept(fresh.connection(), hasBegun) && isWritten;
        if (!copied)
            continue;
        if (table.hasForeignLeaves && table.isCopiedWhole) {
            // SQLite read the other table's leaf as one of this table's: the rows of its own leaves are taken from the
            // pages instead.
            fresh.connection().run(QString(R"(DELETE FROM main."%1")").arg(table.name));
            table.isCopiedWhole = false;
            if (!isWholeOrNothing) {
                const bool hasBegunAgain = fresh.connection().run("BEGIN").has_value();
                for (const ScannedLeaf& leaf : std::as_const(table.ownLeaves)) {
                    for (const ScannedRow& row : pages.rowsOfLeaf(leaf)) {
                        if (hasBegunAgain)
                            copied->keep(row);
                    }
                }
                isWritten = commitKept(fresh.connection(), hasBegunAgain) && isWritten;
            }
        }
        table.ownLeaves.clear();
        const bool isReadBySqlite = isTriedBySqlite && !table.hasForeignLeaves;
        // A table taken whole or not at all holds what can be fetched again, and does not count.
        if (!isWholeOrNothing) {
            shapes.insert(table.columnCount);
            if (table.isCopiedWhole) {
                for (const qint64 rowId : copied->keptRowIds())
                    table.shown.push_back(rowId);
            }
        }
        if (table.isCopiedWhole || !isWholeOrNothing)
            continue;
        // What SQLite could not read whole is not taken from the pages either.
        if (!isReadBySqlite && table.scanned.isWhole &&
            std::ranges::all_of(held, [&](const ScannedRow& row) { return fitsColumns(row, table.columnCount); })) {
            const bool hasBegunWhole = fresh.connection().run("BEGIN").has_value();
            for (const ScannedRow& row : std::as_const(held)) {
                if (hasBegunWhole)
                    copied->keep(row);
            }
            if (commitKept(fresh.connection(), hasBegunWhole)) {
                table.isCopiedWhole = true;
                continue;
            }
        }
        Log::warning("Database", QString("%1 could not be read whole and was left behind").arg(table.name));
        fresh.connection().run(QString(R"(DROP TABLE main."%1")").arg(table.name));
        table.isLeftBehind = true;
    }

    // The pages that no tree reaches belong to a tree that is broken, as do the leaves that another's tree leads to.
    QList<LooseRow> homeless;
    std::map<const DamagedTable*, TableCopy> homes;
    const bool hasBegunLoose = fresh.connection().run("BEGIN").has_value();
    const auto place = [&](LooseRow&& row) {
        DamagedTable* const home = homeOf(row.row, tables, plan.ownTable);
        if (!home) {
            homeless.append(std::move(row));
            return;
        }
        home->shown.push_back(row.row.rowId);
        if (hasBegunLoose)
            homes.try_emplace(home, fresh.connection(), home->name).first->second.keep(row.row);
    };
    for (LooseRow& row : loose)
        place(std::move(row));
    loose.clear();
    pages.forEachStrayRow([&](ScannedRow&& row) { place({std::move(row)}); });
    isWritten = commitKept(fresh.connection(), hasBegunLoose) && isWritten;
    if (!homeless.isEmpty())
        Log::warning(
            "Database",
            QString("%1 rows on pages that no table of theirs reaches could not be placed").arg(homeless.size()));
    // Each index in one pass once the rows are in. One that cannot be made is only left out: whoever uses the table
    // makes it again.
    for (const DamagedTable& table : tables) {
        for (const QString& index : table.how && !table.isLeftBehind ? table.how->indexes : QStringList())
            fresh.connection().run(index);
    }
    for (DamagedTable& table : tables) {
        if (!table.how || table.isLeftBehind || table.how->isWholeOrNothing)
            continue;
        TableCopy copied(fresh.connection(), table.name);
        table.kept = copied.keptRowIds();
        count.keptRows += table.kept.size();
        count.shownRows += distinctCount(table.shown);
        table.shown = {};
        if (table.isCopiedWhole)
            continue;
        const QList<RowIdRange> lost = withoutKept(table.scanned.lost, table.kept);
        count.shownRows += rowsWithin(lost);
        Log::warning(
            "Database",
            QString("%1 rows of %2 were saved from the damaged database").arg(table.kept.size()).arg(table.name));
        if (!lost.isEmpty())
            Log::warning("Database",
                         QString("Rows of %1 that could not be kept: row ids %2").arg(table.name, describe(lost)));
    }
    count.shownRows +=
        std::ranges::count_if(homeless, [&](const LooseRow& row) { return isLostLooseRow(row, tables, shapes); });
    Log::warning("Database", QString("Kept %1 of the %2 rows that the damaged database shows, from %3 of the %4 pages "
                                     "that it counts")
                                 .arg(count.keptRows)
                                 .arg(count.shownRows)
                                 .arg(count.foundPages)
                                 .arg(count.toldPages));
    if (!isWritten)
        return std::nullopt;
    return count;
}

Replacement replaceDamagedDatabase(const QString& path, const SalvagePlan& plan, SalvageCount* count) {
    const QString making = path + kMakingSuffix;
    removeDatabaseFiles(making);
    const std::optional<SalvageCount> salvaged = salvageDatabase(path, making, plan);
    if (salvaged && count)
        *count = *salvaged;
    // Where nothing could be read, an empty file is an empty database.
    if (!salvaged || (!QFileInfo::exists(making) && !writeFileAtomically(making, {}))) {
        Log::error("Database", QString("What can be read of %1 could not be written").arg(path));
        removeDatabaseFiles(making);
        return Replacement::NotWritten;
    }
    if (plan.isEnough && !plan.isEnough(*salvaged)) {
        Log::error("Database",
                   QString("Too little of %1 can be read to take its place; it is left as it is").arg(path));
        removeDatabaseFiles(making);
        return Replacement::KeptTooLittle;
    }
    syncToDisk(making);
    if (!renameFile(making, path + kMadeSuffix))
        return Replacement::NotWritten;
    syncToDisk(QFileInfo(path).path());
    return finishDatabaseReplacement(path) ? Replacement::Replaced : Replacement::NotWritten;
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

bool endsInPartOfAPage(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const std::optional<int> pageSize = pageSizeOf(file.read(kHeaderSize));
    return pageSize && file.size() % *pageSize != 0;
}

bool hasSetAsideDatabase(const QString& path) {
    const QFileInfo file(path);
    return !QDir(file.path()).entryList({file.fileName() + ".damaged*"}, QDir::Files).isEmpty();
}

} // namespace pelio
