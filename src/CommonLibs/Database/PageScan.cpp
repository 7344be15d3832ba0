#include "CommonLibs/Database/PageScan.h"

#include <QFile>
#include <QVarLengthArray>
#include <QtEndian>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace pelio {
namespace {

constexpr qsizetype kFileHeaderSize = 100;
constexpr qsizetype kLogHeaderSize = 32;
constexpr qsizetype kFrameHeaderSize = 24;
constexpr quint32 kLogMagic = 0x377f0682;
constexpr char kTableLeaf = 0x0d;
constexpr char kTableInterior = 0x05;
constexpr char kIndexLeaf = 0x0a;
constexpr char kIndexInterior = 0x02;
// No row of ours comes near it; a larger size is a cell that damage has made up.
constexpr qint64 kLargestPayload = qint64(1) << 30;

quint32 bigEndian32(QByteArrayView bytes, qsizetype at) {
    return qFromBigEndian<quint32>(bytes.data() + at);
}

quint16 bigEndian16(QByteArrayView bytes, qsizetype at) {
    return qFromBigEndian<quint16>(bytes.data() + at);
}

// A variable-length integer of one to nine bytes, read at `at`, which moves past it.
std::optional<qint64> varint(QByteArrayView bytes, qsizetype& at) {
    quint64 value = 0;
    for (int index = 0; index < 9; ++index) {
        if (at >= bytes.size())
            return std::nullopt;
        const auto byte = static_cast<quint8>(bytes[at++]);
        if (index == 8)
            return static_cast<qint64>((value << 8) | byte);
        value = (value << 7) | (byte & 0x7f);
        if ((byte & 0x80) == 0)
            return static_cast<qint64>(value);
    }
    return std::nullopt;
}

qint64 signedBigEndian(QByteArrayView bytes, qsizetype at, int length) {
    quint64 value = static_cast<quint8>(bytes[at]) & 0x80 ? ~quint64(0) : 0;
    for (int index = 0; index < length; ++index)
        value = (value << 8) | static_cast<quint8>(bytes[at + index]);
    return static_cast<qint64>(value);
}

// The values of a record, or nothing when its header and its body do not agree to the byte.
std::optional<QVariantList> record(QByteArrayView body) {
    qsizetype at = 0;
    const std::optional<qint64> headerSize = varint(body, at);
    if (!headerSize || *headerSize < at || *headerSize > body.size())
        return std::nullopt;
    QVarLengthArray<qint64, 8> types;
    while (at < *headerSize) {
        const std::optional<qint64> type = varint(body, at);
        if (!type || *type < 0)
            return std::nullopt;
        types.append(*type);
    }
    static constexpr int kIntegerLengths[] = {0, 1, 2, 3, 4, 6, 8};
    QVariantList values;
    values.reserve(types.size());
    qsizetype data = *headerSize;
    for (const qint64 type : types) {
        const qint64 length = type >= 12 ? (type - 12) / 2 : type == 7 ? 8 : type <= 6 ? kIntegerLengths[type] : 0;
        if (type == 10 || type == 11 || length > body.size() - data)
            return std::nullopt;
        if (type == 0) {
            values.append(QVariant());
        } else if (type <= 6) {
            values.append(signedBigEndian(body, data, static_cast<int>(length)));
        } else if (type == 7) {
            const quint64 bits = qFromBigEndian<quint64>(body.data() + data);
            double real = 0;
            std::memcpy(&real, &bits, sizeof real);
            values.append(real);
        } else if (type == 8 || type == 9) {
            values.append(qint64(type - 8));
        } else if (type % 2 == 0) {
            values.append(body.sliced(data, length).toByteArray());
        } else {
            values.append(QString::fromUtf8(body.sliced(data, length)));
        }
        data += length;
    }
    if (data != body.size())
        return std::nullopt;
    return values;
}

// The log's running checksum over `bytes`, in pairs of 32-bit words of the byte order that its magic number names.
void addChecksum(QByteArrayView bytes, bool isBigEndian, quint32& first, quint32& second) {
    for (qsizetype at = 0; at + 8 <= bytes.size(); at += 8) {
        const quint32 one =
            isBigEndian ? qFromBigEndian<quint32>(bytes.data() + at) : qFromLittleEndian<quint32>(bytes.data() + at);
        const quint32 two = isBigEndian ? qFromBigEndian<quint32>(bytes.data() + at + 4)
                                        : qFromLittleEndian<quint32>(bytes.data() + at + 4);
        first += one + second;
        second += two + first;
    }
}

qsizetype treeHeaderOffset(qint64 page) {
    return page == 1 ? kFileHeaderSize : 0;
}

} // namespace

QByteArray PageScan::Bytes::read(qint64 at, qint64 length) const {
    length = std::min(length, size - at);
    if (at < 0 || length <= 0)
        return {};
    if (!file)
        return QByteArray::fromRawData(held.constData() + at, length);
    QByteArray bytes(length, Qt::Uninitialized);
    qint64 done = 0;
    while (done < length) {
        const ssize_t got = ::pread(file->handle(), bytes.data() + done, length - done, at + done);
        if (got <= 0)
            return {};
        done += got;
    }
    return bytes;
}

PageScan::PageScan(QByteArray file, const QByteArray& log, int pageSize, int reservedBytes)
    : PageScan(Bytes{.held = file, .size = file.size()}, Bytes{.held = log, .size = log.size()}, pageSize,
               reservedBytes) {}

PageScan PageScan::ofFile(const QString& path, int pageSize, int reservedBytes, bool withLog) {
    const auto open = [](const QString& name) {
        auto file = std::make_shared<QFile>(name);
        return file->open(QIODevice::ReadOnly | QIODevice::Unbuffered) ? Bytes{.file = file, .size = file->size()}
                                                                       : Bytes{};
    };
    return PageScan(open(path), withLog ? open(path + "-wal") : Bytes{}, pageSize, reservedBytes);
}

PageScan::PageScan(Bytes file, Bytes log, int pageSize, int reservedBytes)
    : m_file(std::move(file)), m_log(std::move(log)), m_pageSize(pageSize), m_usable(pageSize - reservedBytes) {
    if (m_pageSize < 512 || m_usable < 480)
        return;
    m_pageCount = m_file.size / m_pageSize;
    // The size in the header counts when it is marked valid and the file holds that many pages.
    if (const QByteArray header = m_file.read(0, kFileHeaderSize);
        header.size() >= kFileHeaderSize && bigEndian32(header, 92) == bigEndian32(header, 24)) {
        const qint64 told = bigEndian32(header, 28);
        // A header that was destroyed may still hold two fields that agree.
        if (std::memcmp(header.constData(), "SQLite format 3", 16) == 0)
            m_toldPageCount = told;
        if (told > 0 && told <= m_pageCount)
            m_pageCount = told;
    }
    layLog();
    markFreePages();
}

QByteArray PageScan::page(qint64 number) const {
    if (number < 1 || number > m_pageCount)
        return {};
    if (const auto logged = m_logged.constFind(number); logged != m_logged.cend())
        return m_log.read(*logged, m_usable);
    const qint64 at = (number - 1) * m_pageSize;
    if (at + m_pageSize > m_file.size)
        return {};
    if (!m_file.file)
        return m_file.read(at, m_usable);
    auto& [recent, bytes] = m_recent[number % kRecentPages];
    if (recent != number) {
        bytes = m_file.read(at, m_usable);
        recent = number;
    }
    return bytes;
}

// Frames count up to the last one that ends a commit, as long as each carries the log's salt and its checksum holds.
void PageScan::layLog() {
    const QByteArray header = m_log.read(0, kLogHeaderSize);
    if (header.size() < kLogHeaderSize)
        return;
    const quint32 magic = bigEndian32(header, 0);
    if ((magic & ~quint32(1)) != kLogMagic || bigEndian32(header, 8) != static_cast<quint32>(m_pageSize))
        return;
    const bool isBigEndian = (magic & 1) != 0;
    quint32 first = 0;
    quint32 second = 0;
    addChecksum(QByteArrayView(header).first(24), isBigEndian, first, second);
    if (first != bigEndian32(header, 24) || second != bigEndian32(header, 28))
        return;

    QHash<qint64, qint64> uncommitted;
    qint64 lastPage = m_file.size / m_pageSize;
    const qsizetype frameSize = kFrameHeaderSize + m_pageSize;
    for (qint64 at = kLogHeaderSize; at + frameSize <= m_log.size; at += frameSize) {
        const QByteArray frame = m_log.read(at, frameSize);
        if (frame.size() < frameSize || bigEndian32(frame, 8) != bigEndian32(header, 16) ||
            bigEndian32(frame, 12) != bigEndian32(header, 20))
            break;
        addChecksum(QByteArrayView(frame).first(8), isBigEndian, first, second);
        addChecksum(QByteArrayView(frame).sliced(kFrameHeaderSize), isBigEndian, first, second);
        if (first != bigEndian32(frame, 16) || second != bigEndian32(frame, 20))
            break;
        const qint64 number = bigEndian32(frame, 0);
        uncommitted.insert(number, at + kFrameHeaderSize);
        lastPage = std::max(lastPage, number);
        if (const qint64 pagesAfterCommit = bigEndian32(frame, 4); pagesAfterCommit != 0) {
            m_logged.insert(uncommitted);
            uncommitted.clear();
            m_toldPageCount = pagesAfterCommit;
            // Pages that neither the file nor the log holds cannot be read anyway.
            m_pageCount = std::min(pagesAfterCommit, lastPage);
        }
    }
}

// Free pages may still hold rows that were deleted, which must not come back. Their list is trusted only under a
// header that is whole.
void PageScan::markFreePages() {
    const QByteArray first = page(1);
    if (first.size() < kFileHeaderSize || std::memcmp(first.data(), "SQLite format 3", 16) != 0)
        return;
    qint64 trunk = bigEndian32(first, 32);
    const qsizetype entriesPerTrunk = m_usable / 4 - 2;
    while (trunk >= 1 && trunk <= m_pageCount && !m_free.contains(trunk)) {
        m_free.insert(trunk);
        const QByteArray listing = page(trunk);
        if (listing.isEmpty())
            return;
        const qint64 entries = bigEndian32(listing, 4);
        for (qint64 index = 0; index < std::min<qint64>(entries, entriesPerTrunk); ++index) {
            if (const qint64 leaf = bigEndian32(listing, 8 + 4 * index); leaf >= 1 && leaf <= m_pageCount)
                m_free.insert(leaf);
        }
        trunk = bigEndian32(listing, 0);
    }
}

ScannedTable PageScan::table(qint64 rootPage) {
    QList<ScannedRow> rows;
    ScannedTable found =
        table(rootPage, [&rows](const ScannedLeaf&, QList<ScannedRow>&& ofLeaf) { rows.append(ofLeaf); });
    found.rows = std::move(rows);
    return found;
}

ScannedTable PageScan::table(qint64 rootPage, const TakeLeaf& take) {
    ScannedTable found;
    // Where the next leaf's rows lie among those of the walk.
    qsizetype rowCount = 0;
    // A page, and the row ids that its parent gives it.
    struct Waiting {
        qint64 page;
        RowIdRange range;
    };
    QList<Waiting> waiting{{rootPage, {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()}}};
    const auto lose = [&found](RowIdRange range) {
        found.isWhole = false;
        if (range.first <= range.last)
            found.lost.append(range);
    };
    while (!waiting.isEmpty()) {
        const auto [number, range] = waiting.takeLast();
        const QByteArray bytes = page(number);
        const qsizetype header = treeHeaderOffset(number);
        // A page reached before is a link that loops back, or that two parents share: it is read once.
        if (bytes.isEmpty() || m_reached.contains(number) || m_free.contains(number)) {
            lose(range);
            continue;
        }
        if (bytes[header] == kTableLeaf) {
            m_reached.insert(number);
            QList<RowIdRange> lostCells;
            QList<ScannedRow> rows = leafRows(number, range, &lostCells);
            const ScannedLeaf leaf{.firstRow = rowCount,
                                   .rowCount = rows.size(),
                                   .range = range,
                                   .page = number,
                                   .isWhole = lostCells.isEmpty()};
            found.leaves.append(leaf);
            rowCount += rows.size();
            take(leaf, std::move(rows));
            for (const RowIdRange& cells : std::as_const(lostCells))
                lose(cells);
            continue;
        }
        const qsizetype pointers = header + 12;
        const int cells = bigEndian16(bytes, header + 3);
        if (bytes[header] != kTableInterior || pointers + 2 * cells > bytes.size()) {
            lose(range);
            continue;
        }
        m_reached.insert(number);
        // Each child holds the row ids above the key of the cell before it, up to its own key; the rightmost those
        // above the last key.
        QList<Waiting> children;
        qint64 low = range.first;
        bool isInOrder = true;
        for (int cell = 0; cell < cells; ++cell) {
            qsizetype at = bigEndian16(bytes, pointers + 2 * cell);
            const qint64 child = at + 4 <= bytes.size() ? bigEndian32(bytes, at) : 0;
            at += 4;
            const std::optional<qint64> key = child != 0 ? varint(bytes, at) : std::nullopt;
            if (!key || *key < low || *key > range.last) {
                isInOrder = false;
                if (child != 0)
                    children.append(Waiting{child, range});
                continue;
            }
            children.append(Waiting{child, {low, *key}});
            low = *key == std::numeric_limits<qint64>::max() ? *key : *key + 1;
        }
        children.append(Waiting{bigEndian32(bytes, header + 8), {low, range.last}});
        // Keys that cannot be read or are out of order no longer tell which child holds which row ids.
        if (!isInOrder)
            lose(range);
        // The rightmost child last in, so that the leftmost comes out first and the rows keep their order.
        for (qsizetype index = children.size() - 1; index >= 0; --index)
            waiting.append(children[index]);
    }
    return found;
}

bool PageScan::leadsToUnreadablePage(qint64 rootPage) const {
    QSet<qint64> seen;
    QList<qint64> waiting{rootPage};
    while (!waiting.isEmpty()) {
        const qint64 number = waiting.takeLast();
        if (seen.contains(number))
            continue;
        seen.insert(number);
        const QByteArray bytes = page(number);
        const qsizetype header = treeHeaderOffset(number);
        // A page that is not here may still be read by SQLite, under a header made afresh for the file.
        if (bytes.size() <= header)
            continue;
        if (bytes[header] != kTableLeaf && bytes[header] != kTableInterior)
            return true;
        const qsizetype pointers = header + 12;
        if (bytes[header] == kTableLeaf || bytes.size() < pointers)
            continue;
        const int cells = bigEndian16(bytes, header + 3);
        // Past a cell that cannot be read, nothing more is known.
        for (int cell = 0; cell < cells && pointers + 2 * cell + 2 <= bytes.size(); ++cell) {
            const qsizetype at = bigEndian16(bytes, pointers + 2 * cell);
            if (at + 4 > bytes.size())
                break;
            waiting.append(bigEndian32(bytes, at));
        }
        waiting.append(bigEndian32(bytes, header + 8));
    }
    return false;
}

std::optional<qint64> PageScan::lastRowId(qint64 rootPage, qsizetype valueCount) const {
    QSet<qint64> seen;
    for (qint64 number = rootPage; !seen.contains(number) && !m_free.contains(number);) {
        seen.insert(number);
        const QByteArray bytes = page(number);
        const qsizetype header = treeHeaderOffset(number);
        if (bytes.size() <= header + 12)
            return std::nullopt;
        if (bytes[header] == kTableInterior) {
            number = bigEndian32(bytes, header + 8);
            continue;
        }
        if (bytes[header] != kTableLeaf)
            return std::nullopt;
        std::optional<qint64> last;
        const int cells = bigEndian16(bytes, header + 3);
        for (int cell = 0; cell < cells && header + 8 + 2 * cell + 2 <= bytes.size(); ++cell) {
            const std::optional<ScannedRow> row = cellAt(bytes, bigEndian16(bytes, header + 8 + 2 * cell));
            if (row && row->values.size() == valueCount)
                last = std::max(last.value_or(row->rowId), row->rowId);
        }
        return last;
    }
    return std::nullopt;
}

QList<ScannedRow> PageScan::rowsOfLeaf(const ScannedLeaf& leaf) const {
    return leafRows(leaf.page, leaf.range);
}

QList<ScannedRow> PageScan::strayRows() const {
    QList<ScannedRow> rows;
    forEachStrayRow([&rows](ScannedRow&& row) { rows.append(std::move(row)); });
    return rows;
}

void PageScan::forEachStrayRow(const TakeRow& take) const {
    for (qint64 number = 1; number <= m_pageCount; ++number) {
        const QByteArray bytes = page(number);
        if (!bytes.isEmpty() && !m_reached.contains(number) && !m_free.contains(number) &&
            bytes[treeHeaderOffset(number)] == kTableLeaf) {
            for (ScannedRow& row : leafRows(number))
                take(std::move(row));
        }
    }
}

QList<ScannedRow> PageScan::leafRows(qint64 number, RowIdRange range, QList<RowIdRange>* lost) const {
    const QByteArray bytes = page(number);
    const qsizetype header = treeHeaderOffset(number);
    const qsizetype pointers = header + 8;
    const int cells = bigEndian16(bytes, header + 3);
    QList<ScannedRow> rows;
    // The row id after the last cell that could be read, from which a cell that cannot be read may have held one.
    std::optional<qint64> unreadFrom;
    qint64 next = range.first;
    const auto loseUpTo = [&](qint64 last) {
        if (lost && unreadFrom && *unreadFrom <= last)
            lost->append({*unreadFrom, last});
        unreadFrom.reset();
    };
    for (int cell = 0; cell < cells && pointers + 2 * cell + 2 <= bytes.size(); ++cell) {
        std::optional<ScannedRow> row = cellAt(bytes, bigEndian16(bytes, pointers + 2 * cell));
        if (!row) {
            if (!unreadFrom)
                unreadFrom = next;
            continue;
        }
        const qint64 rowId = row->rowId;
        if (rowId > std::numeric_limits<qint64>::min())
            loseUpTo(rowId - 1);
        rows.append(*std::move(row));
        // A row id out of order is kept all the same: only the row ids that no cell could be read for are lost.
        if (rowId >= next)
            next = rowId == std::numeric_limits<qint64>::max() ? rowId : rowId + 1;
    }
    // Cells that the count of cells leaves out cannot be told from those that are not there.
    if (pointers + 2 * cells > bytes.size() && !unreadFrom)
        unreadFrom = next;
    loseUpTo(range.last);
    return rows;
}

std::optional<ScannedRow> PageScan::cellAt(QByteArrayView bytes, qsizetype at) const {
    const std::optional<qint64> size = varint(bytes, at);
    const std::optional<qint64> rowId = varint(bytes, at);
    if (!size || !rowId || *size < 0 || *size > kLargestPayload)
        return std::nullopt;
    // A payload that lies whole on the page is read where it lies.
    const bool isLocal = *size <= m_usable - 35;
    if (isLocal && at + *size > bytes.size())
        return std::nullopt;
    const std::optional<QByteArray> body = isLocal ? std::nullopt : payload(bytes, at, *size);
    std::optional<QVariantList> values = isLocal ? record(bytes.sliced(at, *size))
                                         : body  ? record(*body)
                                                 : std::nullopt;
    if (!values)
        return std::nullopt;
    return ScannedRow{*rowId, *std::move(values)};
}

QList<ScannedRow> PageScan::schemaEntriesOnFirstPage() const {
    const QByteArray bytes = page(1);
    QList<ScannedRow> entries;
    if (bytes.size() <= kFileHeaderSize || bytes[kFileHeaderSize] != kTableLeaf)
        return entries;
    static const QStringList kTypes{"table", "index", "view", "trigger"};
    for (qsizetype at = kFileHeaderSize + 8; at < bytes.size(); ++at) {
        const std::optional<ScannedRow> entry = cellAt(bytes, at);
        if (entry && entry->values.size() == 5 && kTypes.contains(entry->values[0].toString()) &&
            entry->values[1].typeId() == QMetaType::QString && entry->values[3].typeId() == QMetaType::LongLong)
            entries.append(*entry);
    }
    return entries;
}

void PageScan::forEachIndexEntry(const std::function<void(const QVariantList& values)>& take, qint64 firstPage,
                                 qint64 lastPage) const {
    // An index cell keeps less of its payload on its page than a table's does.
    const qint64 mostLocal = (m_usable - 12) * 64 / 255 - 23;
    for (qint64 number = std::max<qint64>(firstPage, 1); number <= std::min(lastPage, m_pageCount); ++number) {
        const QByteArray bytes = page(number);
        const qsizetype header = treeHeaderOffset(number);
        if (bytes.size() <= header + 12 || m_free.contains(number))
            continue;
        const char kind = bytes[header];
        if (kind != kIndexLeaf && kind != kIndexInterior)
            continue;
        // An interior cell begins with the number of its left child.
        const qsizetype pointers = header + (kind == kIndexInterior ? 12 : 8);
        const qsizetype childSize = kind == kIndexInterior ? 4 : 0;
        const int cells = bigEndian16(bytes, header + 3);
        for (int cell = 0; cell < cells && pointers + 2 * cell + 2 <= bytes.size(); ++cell) {
            qsizetype at = bigEndian16(bytes, pointers + 2 * cell) + childSize;
            const std::optional<qint64> size = varint(bytes, at);
            if (!size || *size < 0 || *size > mostLocal || at + *size > bytes.size())
                continue;
            if (const std::optional<QVariantList> values = record(QByteArrayView(bytes).sliced(at, *size)))
                take(*values);
        }
    }
}

QList<ScannedRow> PageScan::rowsOfLogFrame(QByteArrayView frame) const {
    QList<ScannedRow> rows;
    if (m_pageSize < 512 || frame.size() < kFrameHeaderSize + m_usable)
        return rows;
    const qint64 number = bigEndian32(frame, 0);
    const QByteArrayView bytes = frame.sliced(kFrameHeaderSize, m_usable);
    const qsizetype header = treeHeaderOffset(number);
    if (bytes[header] != kTableLeaf)
        return rows;
    const qsizetype pointers = header + 8;
    const int cells = bigEndian16(bytes, header + 3);
    for (int cell = 0; cell < cells && pointers + 2 * cell + 2 <= bytes.size(); ++cell) {
        if (std::optional<ScannedRow> row = cellAt(bytes, bigEndian16(bytes, pointers + 2 * cell)))
            rows.append(*std::move(row));
    }
    return rows;
}

// A cell's payload: what the page holds of it, and the rest from its chain of overflow pages.
std::optional<QByteArray> PageScan::payload(QByteArrayView bytes, qsizetype at, qint64 size) const {
    const qint64 mostLocal = m_usable - 35;
    if (size <= mostLocal) {
        if (at + size > bytes.size())
            return std::nullopt;
        return bytes.sliced(at, size).toByteArray();
    }
    const qint64 leastLocal = (m_usable - 12) * 32 / 255 - 23;
    const qint64 spread = leastLocal + (size - leastLocal) % (m_usable - 4);
    const qint64 local = spread <= mostLocal ? spread : leastLocal;
    if (at + local + 4 > bytes.size())
        return std::nullopt;
    QByteArray whole = bytes.sliced(at, local).toByteArray();
    qint64 next = bigEndian32(bytes, at + local);
    // A chain that comes back to a page of its own is damaged.
    QSet<qint64> chain;
    while (whole.size() < size) {
        const QByteArray overflow = page(next);
        if (overflow.isEmpty() || chain.contains(next))
            return std::nullopt;
        chain.insert(next);
        whole.append(QByteArrayView(overflow).sliced(4, std::min<qint64>(size - whole.size(), m_usable - 4)));
        next = bigEndian32(overflow, 0);
    }
    return whole;
}

} // namespace pelio
