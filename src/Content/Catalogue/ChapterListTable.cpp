#include "Content/Catalogue/ChapterListTable.h"

#include <algorithm>
#include <cmath>

namespace pelio {
namespace {

char hexDigit(unsigned value) {
    return static_cast<char>(value < 10 ? '0' + value : 'a' + value - 10);
}

void appendEscapeU(QByteArray& out, char16_t unit) {
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += hexDigit((unit >> shift) & 0xF);
}

// A JSON string in compact form, escaped the way QJsonDocument escapes it, so rows read back exactly as before.
void appendJsonString(QByteArray& out, QStringView text) {
    out += '"';
    const char16_t* const units = text.utf16();
    const qsizetype size = text.size();
    qsizetype plainFrom = 0;
    const auto flushPlain = [&](qsizetype to) {
        if (to > plainFrom)
            out += text.sliced(plainFrom, to - plainFrom).toUtf8();
    };
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = units[i];
        const bool isPairedSurrogate =
            QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(units[i + 1]);
        if (isPairedSurrogate) {
            ++i;
            continue;
        }
        if (unit >= 0x20 && unit != '"' && unit != '\\' && !QChar::isSurrogate(unit))
            continue;

        flushPlain(i);
        plainFrom = i + 1;
        switch (unit) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            appendEscapeU(out, unit);
        }
    }
    flushPlain(size);
    out += '"';
}

void appendNumber(QByteArray& out, double value) {
    // A whole number that a double holds exactly is kept as an integer, as QJsonValue does.
    constexpr double kExactLimit = 9007199254740992.0;
    if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) <= kExactLimit)
        out += QByteArray::number(static_cast<qint64>(value));
    else if (std::isfinite(value))
        out += QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
    else
        out += "null";
}

// The stored text of a row: an array holding the chapter's own JSON text, byte for byte what the model's
// serialisation wrapped by the store gives. Building that text through QJsonObject and QJsonDocument took most of the
// time of storing a long catalogue.
QByteArray rowJson(const PLVChapterModel& chapter) {
    QByteArray object;
    object.reserve(256 + chapter.chapterName.size() * 3);
    const auto text = [&](const char* key, const QString& value) {
        object += key;
        appendJsonString(object, value);
    };
    const auto number = [&](const char* key, qint64 value) {
        object += key;
        object += QByteArray::number(value);
    };
    text("{\"bookID\":", chapter.bookID);
    text(",\"chapterId\":", chapter.chapterId);
    text(",\"chapterName\":", chapter.chapterName);
    number(",\"chapterOrdid\":", chapter.chapterOrdid);
    object += ",\"chapterPrice\":";
    appendNumber(object, chapter.chapterPrice);
    number(",\"chapterUpdateTime\":", chapter.chapterUpdateTime);
    number(",\"clientOpts\":", chapter.clientOpts);
    object += chapter.isBuy ? ",\"isBuy\":true" : ",\"isBuy\":false";
    if (chapter.isPartner)
        object += ",\"isPartner\":true";
    number(",\"payStatus\":", chapter.payStatus);
    text(",\"verification\":", chapter.verification);
    text(",\"volumeID\":", chapter.volumeID);
    number(",\"wordCount\":", chapter.wordCount);
    object += '}';

    QByteArray row;
    row.reserve(object.size() + object.size() / 4 + 4);
    row += "[\"";
    // The object is ASCII but for whole UTF-8 sequences, and has no control characters left.
    qsizetype plainFrom = 0;
    for (qsizetype i = 0; i < object.size(); ++i) {
        if (object[i] != '"' && object[i] != '\\')
            continue;
        row.append(object.constData() + plainFrom, i - plainFrom);
        row += '\\';
        plainFrom = i;
    }
    row.append(object.constData() + plainFrom, object.size() - plainFrom);
    row += "\"]";
    return row;
}

// Only chapters are kept. A heading carries no content of its own: read back, each chapter still knows its volume and
// whether it opens one.
bool isStorable(const PLVChapterModel& chapter) {
    return !chapter.chapterId.isEmpty() && !chapter.isVolume() && chapter.isVerified();
}

} // namespace

ChapterListTable::ChapterListTable(PLVKeyValueStore store, const QString& bookID)
    : m_store(std::move(store)), m_name("book_" + bookID + "_for_" + m_store.userId()),
      m_hasValidName(!bookID.isEmpty() && PLVKeyValueStore::isValidTableName(m_name)),
      m_isUsable(m_hasValidName && !m_store.userId().isEmpty()) {}

ChapterListTable::Loaded ChapterListTable::load() const {
    Loaded loaded;
    for (const PLVKeyValueItem& row : m_store.getAllItemsFromTable(m_name)) {
        // A row that holds no chapter text was never one of ours.
        const QString text = row.string();
        if (text.isEmpty())
            continue;
        std::optional<PLVChapterModel> chapter = PLVChapterModel::fromJsonString(text);
        if (!chapter || !chapter->isVerified()) {
            loaded.isVerified = false;
            return loaded;
        }
        // Headings that an earlier version stored stay out, as they would be today.
        if (!chapter->isVolume())
            loaded.catalog.add(std::move(*chapter));
    }
    return loaded;
}

std::optional<PLVChapterModel> ChapterListTable::chapter(const QString& chapterId) const {
    return PLVChapterModel::fromJsonString(m_store.getStringById(chapterId, m_name));
}

std::optional<PLVChapterModel> ChapterListTable::firstChapter() const {
    const QJsonValue row = m_store.getFirstObjectfromTable(m_name);
    std::optional<PLVChapterModel> first = PLVChapterModel::fromJsonString(row[0].toString());
    if (!first || !first->isVolume())
        return first;
    for (const PLVKeyValueItem& item : m_store.getAllItemsFromTable(m_name)) {
        std::optional<PLVChapterModel> entry = PLVChapterModel::fromJsonString(item.string());
        if (entry && !entry->isVolume())
            return entry;
    }
    return std::nullopt;
}

bool ChapterListTable::replace(const BookCatalog& catalog) const {
    const auto write = [this](const PLVChapterModel& entry) { return !isStorable(entry) || writeRow(entry); };
    return m_hasValidName && m_store.inTransaction([&] {
        return m_store.dropTable(m_name) && m_store.createTableWithName(m_name) &&
               (!m_isUsable || std::ranges::all_of(catalog.entries(), write));
    });
}

bool ChapterListTable::exists() const {
    return m_hasValidName && m_store.isTableExists(m_name);
}

bool ChapterListTable::update(const QList<PLVChapterModel>& chapters) const {
    const auto rewrite = [this](const PLVChapterModel& chapter) {
        const bool hasRow = !m_store.getObjectById(chapter.chapterId, m_name).isUndefined();
        return !hasRow || !isStorable(chapter) || writeRow(chapter);
    };
    return m_isUsable && m_store.inTransaction(
                             [&] { return m_store.isTableExists(m_name) && std::ranges::all_of(chapters, rewrite); });
}

bool ChapterListTable::put(const PLVChapterModel& chapter) const {
    return m_isUsable && isStorable(chapter) && writeRow(chapter);
}

bool ChapterListTable::writeRow(const PLVChapterModel& chapter) const {
    return m_store.putJSONString(QString::fromUtf8(rowJson(chapter)), chapter.chapterId, m_name);
}

bool ChapterListTable::drop() const {
    return m_isUsable && m_store.dropTable(m_name);
}

bool ChapterListTable::later(std::function<void(const ChapterListTable&)> write) const {
    if (m_hasValidName)
        m_store.later([table = *this, write = std::move(write)](const PLVKeyValueStore&) { write(table); });
    return m_hasValidName;
}

} // namespace pelio
