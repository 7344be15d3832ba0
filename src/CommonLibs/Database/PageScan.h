#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QVariant>

#include <optional>

namespace pelio {

// One row as it lies in a table's leaf page: its row id and its values (a null QVariant for NULL).
struct ScannedRow {
    qint64 rowId = 0;
    QVariantList values;
};

// What a walk through one table's tree found.
struct ScannedTable {
    QList<ScannedRow> rows;
    // False when a link of the tree led nowhere readable, so that some of its pages were not reached.
    bool isWhole = true;
};

// The pages of a database file read by hand, its write-ahead log laid over them as SQLite would (each page as of the
// last whole commit), so that rows can be found where SQLite's own seek through a tree gives up: past a damaged
// interior page, or under a damaged root. Nothing here writes, and the files are read as they are.
class PageScan {
public:
    // `pageSize` and `reservedBytes` as the file's header gives them, or as a header made afresh for it does.
    PageScan(QByteArray file, const QByteArray& log, int pageSize, int reservedBytes);

    int pageSize() const { return m_pageSize; }
    qint64 pageCount() const { return m_pageCount; }

    // The rows of the table whose tree starts at `rootPage`. The leaves it reaches are no longer stray.
    ScannedTable table(qint64 rootPage);
    // The rows of every leaf page of a table that no walk has reached and that is not free.
    QList<ScannedRow> strayRows() const;

private:
    QByteArrayView page(qint64 number) const;
    void layLog(const QByteArray& log);
    void markFreePages();
    // The cells of a leaf page, as many as can be read.
    QList<ScannedRow> leafRows(qint64 number) const;
    std::optional<QByteArray> payload(QByteArrayView page, qsizetype at, qint64 size) const;

    QByteArray m_file;
    QHash<qint64, QByteArray> m_logged;
    int m_pageSize = 0;
    int m_usable = 0;
    qint64 m_pageCount = 0;
    QSet<qint64> m_reached;
    QSet<qint64> m_free;
};

} // namespace pelio
