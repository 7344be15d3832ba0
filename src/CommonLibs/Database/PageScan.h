#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QVariant>

#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

class QFile;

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

// A leaf page that a walk read: its number, where its rows lie among those of the walk, and the row ids that its
// parents give it.
struct ScannedLeaf {
    qsizetype firstRow = 0;
    qsizetype rowCount = 0;
    RowIdRange range;
    qint64 page = 0;
    // Whether every cell that it counts was read.
    bool isWhole = true;
};

// What a walk through one table's tree found.
struct ScannedTable {
    // The rows, unless the walk handed them to its caller instead.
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
    using TakeRow = std::function<void(ScannedRow&& row)>;
    using TakeLeaf = std::function<void(const ScannedLeaf& leaf, QList<ScannedRow>&& rows)>;

    // `pageSize` and `reservedBytes` as the file's header gives them, or as a header made afresh for it does.
    PageScan(QByteArray file, const QByteArray& log, int pageSize, int reservedBytes);
    // The same, read from the database file at `path`, and from its log beside it unless `withLog` is false, where
    // they lie, a page at a time, so that a large file is read without being held. A file that cannot be read has no
    // pages.
    static PageScan ofFile(const QString& path, int pageSize, int reservedBytes, bool withLog = true);

    int pageSize() const { return m_pageSize; }
    // The pages that the file and its log hold, and those that the header or the last commit of the log count, which
    // are more when the file was cut short.
    qint64 pageCount() const { return m_pageCount; }
    qint64 toldPageCount() const { return m_toldPageCount; }

    // The rows of the table whose tree starts at `rootPage`, each page visited once, however its links loop. The
    // leaves it reaches are no longer stray.
    ScannedTable table(qint64 rootPage);
    // The same walk, handing the rows of each leaf to `take` in the order of the tree instead of keeping them.
    ScannedTable table(qint64 rootPage, const TakeLeaf& take);
    // The rows of a leaf that a walk read, read again.
    QList<ScannedRow> rowsOfLeaf(const ScannedLeaf& leaf) const;
    // Whether the tree at `rootPage` leads, through the children of its interior pages, to a page that is no page of a
    // table's tree: SQLite cannot read such a table whole. The leaves are not read.
    bool leadsToUnreadablePage(qint64 rootPage) const;
    // The highest row id of the rows of so many values on the rightmost leaf of the tree at `rootPage`, reached from
    // its root through the rightmost child of each page: the last row that a table of growing row ids was given.
    // Nothing when that leaf holds none or cannot be reached.
    std::optional<qint64> lastRowId(qint64 rootPage, qsizetype valueCount) const;
    // The rows of every leaf page of a table that no walk has reached and that is not free.
    QList<ScannedRow> strayRows() const;
    void forEachStrayRow(const TakeRow& take) const;
    // The entries of the schema that lie whole anywhere on the first page, whether a cell pointer leads to them or
    // not: a damaged pointer leaves the entry where it was.
    QList<ScannedRow> schemaEntriesOnFirstPage() const;
    // Gives the values of every entry of every index page that is not free, whichever tree it belongs to: what an index
    // still holds of rows whose own pages are lost. An entry that runs over into overflow pages is left out. Only the
    // pages from `firstPage` to `lastPage` are read, when given.
    void forEachIndexEntry(const std::function<void(const QVariantList& values)>& take, qint64 firstPage = 1,
                           qint64 lastPage = std::numeric_limits<qint64>::max()) const;
    // The rows of a frame of a log, its header and its page, when the page is a table leaf, whether or not the frame
    // carries the log's salt, its checksum holds or a commit follows it: what a log still shows of rows that were
    // written once, even where it can no longer be applied. A log's frames follow its header, each of
    // logFrameSize() bytes.
    QList<ScannedRow> rowsOfLogFrame(QByteArrayView frame) const;
    static constexpr qsizetype kLogHeaderBytes = 32;
    qsizetype logFrameSize() const { return 24 + m_pageSize; }

private:
    // The bytes of a file, held whole or read from where they lie.
    struct Bytes {
        QByteArray held;
        std::shared_ptr<QFile> file;
        qint64 size = 0;
        // What lies from `at` on, as much of `length` as there is: a view of what is held, or a copy of what is read.
        QByteArray read(qint64 at, qint64 length) const;
    };

    PageScan(Bytes file, Bytes log, int pageSize, int reservedBytes);
    // A page's usable bytes, empty for one that is not there. What it returns stays whole as long as it is kept.
    QByteArray page(qint64 number) const;
    void layLog();
    void markFreePages();
    // The cells of a leaf page, as many as can be read; the row ids between `range` that unreadable cells may have held
    // go to `lost`.
    QList<ScannedRow> leafRows(qint64 number, RowIdRange range = {}, QList<RowIdRange>* lost = nullptr) const;
    std::optional<QByteArray> payload(QByteArrayView page, qsizetype at, qint64 size) const;
    // The row of the cell at `at` of a table's leaf page, when it reads whole.
    std::optional<ScannedRow> cellAt(QByteArrayView page, qsizetype at) const;

    Bytes m_file;
    Bytes m_log;
    // Where each page that the log's last whole commit holds lies in the log.
    QHash<qint64, qint64> m_logged;
    // The pages read last from a file, by number: a page is often read twice in a row, and an overflow page beside it.
    static constexpr qsizetype kRecentPages = 64;
    mutable std::array<std::pair<qint64, QByteArray>, kRecentPages> m_recent;
    int m_pageSize = 0;
    int m_usable = 0;
    qint64 m_pageCount = 0;
    qint64 m_toldPageCount = 0;
    QSet<qint64> m_reached;
    QSet<qint64> m_free;
};

} // namespace pelio
