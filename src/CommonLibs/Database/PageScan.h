#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QVariant>

#include <functional>
#include <optional>

namespace pelio {

// One row as it lies in a table's leaf page: its row id and its values (a null QVariant for NULL).
struct ScannedRow {
    qint64 rowId = 0;
    QVariantList values;
};

// Row ids from `first` to `last`, both included.
struct RowIdRange {
    qint64 first = 0;
    qint64 last = 0;
    bool operator==(const RowIdRange&) const = default;
};

// A leaf page that a walk read: where its rows lie among those of the walk, and the row ids that its parents give it.
struct ScannedLeaf {
    qsizetype firstRow = 0;
    qsizetype rowCount = 0;
    RowIdRange range;
};

// What a walk through one table's tree found.
struct ScannedTable {
    QList<ScannedRow> rows;
    // The leaves, in the order in which their rows lie.
    QList<ScannedLeaf> leaves;
    // False when a link of the tree led nowhere readable, so that some of its pages were not reached.
    bool isWhole = true;
    // The row ids that the tree gives to pages or cells that could not be read, as its interior pages bound them.
    QList<RowIdRange> lost;
};

// The pages of a database file read by hand, its write-ahead log laid over them as SQLite would (each page as of the
// last whole commit), so that rows can be found where SQLite's own seek through a tree gives up: past a damaged
// interior page, or under a damaged root. Nothing here writes, and the files are read as they are.
class PageScan {
public:
    // `pageSize` and `reservedBytes` as the file's header gives them, or as a header made afresh for it does.
    PageScan(QByteArray file, const QByteArray& log, int pageSize, int reservedBytes);

    int pageSize() const { return m_pageSize; }
    // The pages that the file and its log hold, and those that the header or the last commit of the log count, which
    // are more when the file was cut short.
    qint64 pageCount() const { return m_pageCount; }
    qint64 toldPageCount() const { return m_toldPageCount; }

    // The rows of the table whose tree starts at `rootPage`, each page visited once, however its links loop. The
    // leaves it reaches are no longer stray.
    ScannedTable table(qint64 rootPage);
    // The highest row id of the rows of so many values on the rightmost leaf of the tree at `rootPage`, reached from
    // its root through the rightmost child of each page: the last row that a table of growing row ids was given.
    // Nothing when that leaf holds none or cannot be reached.
    std::optional<qint64> lastRowId(qint64 rootPage, qsizetype valueCount) const;
    // The rows of every leaf page of a table that no walk has reached and that is not free.
    QList<ScannedRow> strayRows() const;
    // The entries of the schema that lie whole anywhere on the first page, whether a cell pointer leads to them or
    // not: a damaged pointer leaves the entry where it was.
    QList<ScannedRow> schemaEntriesOnFirstPage() const;
    // Gives the values of every entry of every index page that is not free, whichever tree it belongs to: what an index
    // still holds of rows whose own pages are lost. An entry that runs over into overflow pages is left out.
    void forEachIndexEntry(const std::function<void(const QVariantList& values)>& take) const;
    // The rows of every table leaf that any frame of `log` holds, whether or not the frame carries the log's salt, its
    // checksum holds or a commit follows it: what a log still shows of rows that were written once, even where it can
    // no longer be applied.
    QList<ScannedRow> rowsOfEveryLogFrame(const QByteArray& log) const;

private:
    QByteArrayView page(qint64 number) const;
    void layLog(const QByteArray& log);
    void markFreePages();
    // The cells of a leaf page, as many as can be read; the row ids between `range` that unreadable cells may have held
    // go to `lost`.
    QList<ScannedRow> leafRows(qint64 number, RowIdRange range = {}, QList<RowIdRange>* lost = nullptr) const;
    std::optional<QByteArray> payload(QByteArrayView page, qsizetype at, qint64 size) const;
    // The row of the cell at `at` of a table's leaf page, when it reads whole.
    std::optional<ScannedRow> cellAt(QByteArrayView page, qsizetype at) const;

    QByteArray m_file;
    QHash<qint64, QByteArray> m_logged;
    int m_pageSize = 0;
    int m_usable = 0;
    qint64 m_pageCount = 0;
    qint64 m_toldPageCount = 0;
    QSet<qint64> m_reached;
    QSet<qint64> m_free;
};

} // namespace pelio
