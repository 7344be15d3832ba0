/*
 * Keeps the current user's reading records in memory, by bare book id, over the key-value tables
 * of that user. Methods that depend on the user call followUser() first, which reloads the records
 * after a change of user. One record may be the current one: it is held apart from the map,
 * survives a reload and is written out before it is dropped for another user. Rows in the older id
 * form are moved while a table is read, and places can also be recovered from the raw bytes of a
 * damaged database file.
 */
#include "Content/Records/ReadingRecords.h"

#include "CommonLibs/Database/PLVDBManager.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/Json.h"
#include "Platform/System/Files.h"
#include "Platform/System/Log.h"
#include "Platform/System/UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace pelio {
namespace {

// These flags carry no user id, so a change of user does not reset them.
constexpr const char* kFirstOpenKey = "reader_first_open";
constexpr const char* kAudioBookClickedKey = "reader_audiobook_tip";
constexpr const char* kAudioBookGuideKey = "reader_is_first_audiobook_click";

QString currentUserId() {
    return PLVUserManager::sharedInstance().userId();
}

PLVKeyValueStore storeOf(const QString& userId) {
    return PLVDBManager::sharedManager().storeForUser(userId);
}

QString tableOf(const QString& bookID) {
    return PLVBookMarkDataManager::sharedInstance().readingInfoTableNameWithBookId(bookID);
}

// Older versions put the user id and an underscore in front of a book id.
QString bareId(const QString& id, const QString& userId) {
    // For user "42", "42_1001" becomes "1001", while "1001" stays as it is. The underscore belongs
    // to the comparison, so user "4" does not match "42_1001".
    const QString prefix = userId + '_';
    return id.startsWith(prefix) ? id.mid(prefix.size()) : id;
}

// A place without a kind is a character offset.
void giveKindToPlace(PLVBookReadingInfo& record) {
    // Offset 0 is left without a kind, and a kind that is already a character offset or higher is
    // kept.
    if (record.currentOffsetType < PLVBookReadingInfo::kCharacterOffset && record.currentChapterOffset > 0)
        record.currentOffsetType = PLVBookReadingInfo::kCharacterOffset;
}

ReadingInfoPtr recordOf(const PLVKeyValueItem& row) {
    ReadingInfoPtr record = PLVBookReadingInfo::bookInfoModelWithDBJSONString(row.string());
    if (!record || row.itemId.isEmpty())
        return nullptr;

    // The row decides whose record it is; the book id comes from the text, and from the row's id
    // when the text has none.
    record->userID = row.userId;
    record->bookID = bareId(record->bookID.isEmpty() ? row.itemId : record->bookID, row.userId);
    giveKindToPlace(*record);
    return record;
}

// A stored record is the text of a one-item list: ["{\"autoBuyCount\":20,\"bookID\":...}"].
constexpr QByteArrayView kRowStart = R"(["{\")";
// Quotes inside the text are escaped with a backslash, so a brace directly followed by a bare
// quote can only be the end of an intact row.
constexpr QByteArrayView kRowEnd = R"(}"])";
// Far longer than any record, which names a book and a chapter.
constexpr qsizetype kLongestRow = 4096;

// The record that a stored row's text holds, or null for any other row.
ReadingInfoPtr recordInRow(QByteArrayView row) {
    const QJsonDocument list = QJsonDocument::fromJson(row.toByteArray());
    const QString text = list.isArray() && list.array().size() == 1 ? list.array().first().toString() : QString();
    const std::optional<QJsonObject> fields = parseJsonObject(text.toUtf8());
    // Both fields are demanded so that other data stored in the same list form is not taken for a
    // reading record.
    if (!fields || !fields->contains("readingProgress") || !fields->contains("readTime"))
        return nullptr;
    ReadingInfoPtr record = PLVBookReadingInfo::bookInfoModelWithDBJSONString(text);
    // Raw bytes do not tell which row or user they belonged to, so the text itself must name both
    // the book and the user.
    if (!record || record->bookID.isEmpty() || record->userID.isEmpty())
        return nullptr;
    record->bookID = bareId(record->bookID, record->userID);
    giveKindToPlace(*record);
    return record;
}

// The user's records among the bytes, the latest of each book's: a freed page may still hold an older copy.
QHash<QString, ReadingInfoPtr> recordsAmong(const QByteArray& bytes, const QString& userId) {
    QHash<QString, ReadingInfoPtr> latest;
    // The search goes on one byte after the last start, not after its end, so a torn row cannot
    // hide an intact one that follows it.
    for (qsizetype at = bytes.indexOf(kRowStart); at >= 0; at = bytes.indexOf(kRowStart, at + 1)) {
        const qsizetype end = bytes.indexOf(kRowEnd, at);
        // With no end after this start, no later start can have one either.
        if (end < 0)
            break;
        if (end - at > kLongestRow)
            continue;
        // The slice includes the three bytes of the end mark: a start at 100 and an end at 400
        // give 303 bytes.
        const ReadingInfoPtr record = recordInRow(QByteArrayView(bytes).sliced(at, end + kRowEnd.size() - at));
        if (!record || record->userID != userId)
            continue;
        // On equal read times the copy found first stays.
        if (const ReadingInfoPtr known = latest.value(record->bookID); !known || known->readTime < record->readTime)
            latest.insert(record->bookID, record);
    }
    return latest;
}

} // namespace

void ReadingRecords::loadBookReadingInfos() {
    const QString userId = currentUserId();
    if (userId != m_userId)
        clearAllLocalReadingInfos();

    // Set after the clearing above, which empties m_userId. For an unchanged user the current
    // record is kept, and loadTable() puts it back into the emptied map.
    m_userId = userId;
    m_records.clear();
    loadTable(PLVBookReadingInfo::kOnlineTable);
    // Read second, so a local record replaces an online one with the same book id.
    loadTable(PLVBookReadingInfo::kLocalTable);
}

void ReadingRecords::loadLocalBookReadingInfos() {
    followUser();
    loadTable(PLVBookReadingInfo::kLocalTable);
}

void ReadingRecords::loadTable(const QString& table) {
    const PLVKeyValueStore store = storeOf(m_userId);
    const QList<PLVKeyValueItem> rows = store.getAllItemsFromTable(table);

    for (const PLVKeyValueItem& row : rows) {
        const ReadingInfoPtr record = recordOf(row);
        if (!record)
            continue;

        if (row.itemId != record->bookID) {
            // A row under the bare id is always the newer one.
            const bool isSuperseded = !store.getStringById(record->bookID, table).isEmpty();
            // The old row is deleted only when a row under the bare id exists or has just been
            // written. If the write fails, "42_1001" stays for the next load to try again, and its
            // record is still used from memory.
            if (isSuperseded || store.putString(record->getJsonString(), record->bookID, table))
                store.deleteObjectById(row.itemId, table);
            if (isSuperseded)
                continue;
        }
        m_records.insert(record->bookID, record);
    }

    // The current object may hold changes that are not stored yet, so it takes the place of the
    // copy just read.
    if (m_current)
        m_records.insert(m_current->bookID, m_current);
}

// Comparing ids makes this cheap while the user stays the same. It also means that records dropped
// by clearAllLocalReadingInfos() are read again at the next call, since m_userId is then empty.
void ReadingRecords::followUser() {
    if (m_userId != currentUserId())
        loadBookReadingInfos();
}

void ReadingRecords::clearAllLocalReadingInfos() {
    if (m_current) {
        // The write runs later, so it gets its own copy of the record. It goes to the store of the
        // record's own user and to the table noted when the record became current, as the
        // signed-in user may already be another.
        storeOf(m_current->userID).later([record = *m_current, table = m_currentTable](const PLVKeyValueStore& store) {
            store.putString(record.getJsonString(), record.bookID, table);
        });
    }
    m_current.reset();
    m_records.clear();
    m_userId.clear();
}

void ReadingRecords::clearAllLocalReadingInfos(ReadingTable table, bool clearAllCurrentInfos) {
    if (clearAllCurrentInfos)
        return clearAllLocalReadingInfos();

    followUser();
    if (m_userId.isEmpty())
        return;
    const QString name =
        table == ReadingTable::Local ? PLVBookReadingInfo::kLocalTable : PLVBookReadingInfo::kOnlineTable;
    const QString prefix = m_userId + '_';
    // Drops from memory the books that still have a row under the older id; the rows themselves
    // and the current record are not touched.
    for (const PLVKeyValueItem& row : storeOf(m_userId).getAllItemsFromTable(name)) {
        if (row.itemId.startsWith(prefix))
            m_records.remove(bareId(row.itemId, m_userId));
    }
}

void ReadingRecords::storeAllAgain() {
    for (const ReadingInfoPtr& record : std::as_const(m_records))
        record->save();
    // setCurrentBookReadingInfo() does not add its record to the map, so the current one may be
    // missing from the loop above.
    if (m_current && !m_records.contains(m_current->bookID))
        m_current->save();
}

void ReadingRecords::takeBackPlaces(const QString& damagedPath) {
    followUser();
    if (m_userId.isEmpty())
        return;
    // SQLite keeps recent changes in the "-wal" file until they are moved to the main one, so both
    // are searched. A file that cannot be read counts as empty.
    const QByteArray bytes =
        readFile(damagedPath).value_or(QByteArray()) + readFile(damagedPath + "-wal").value_or(QByteArray());
    for (const ReadingInfoPtr& found : recordsAmong(bytes, m_userId)) {
        // A book that is no longer on the shelf may have left its record in a freed page.
        if (!PLVBookMarkDataManager::sharedInstance().bookModelByID(found->bookID))
            continue;
        const ReadingInfoPtr kept = getBookReadingInfoByBookID(found->bookID);
        // The damaged file wins only with a later read time: against a kept 300, a found 350 is
        // taken back, while 300 or 250 is skipped.
        if (kept && kept->readTime >= found->readTime)
            continue;
        addOrUpdateBookReadingInfo(found);
        Log::warning("Shelf", QString("The place in %1 was taken back from the damaged shelf file").arg(found->bookID));
    }
}

const QHash<QString, ReadingInfoPtr>& ReadingRecords::currentUserReadingInfo() {
    followUser();
    return m_records;
}

ReadingInfoPtr ReadingRecords::getBookReadingInfoByBookID(const QString& bookID) {
    if (bookID.isEmpty())
        return nullptr;
    // Without a user there is no store to ask, so a miss in the map is final.
    if (ReadingInfoPtr record = currentUserReadingInfo().value(bookID); record || m_userId.isEmpty())
        return record;

    // A row in the older form may have been written since the tables were read.
    const QString table = tableOf(bookID);
    const QString json = storeOf(m_userId).getStringById(m_userId + '_' + bookID, table);
    const ReadingInfoPtr record = PLVBookReadingInfo::bookInfoModelWithDBJSONString(json);
    if (!record)
        return nullptr;
    record->userID = m_userId;
    record->bookID = bookID;
    giveKindToPlace(*record);
    // The row keeps its older id here; the next loadTable() moves it.
    m_records.insert(bookID, record);
    return record;
}

// The new record is neither in the map nor stored until it is passed to
// addOrUpdateBookReadingInfo().
ReadingInfoPtr ReadingRecords::newReadingInfoByBookID(const QString& bookID) const {
    if (bookID.isEmpty())
        return nullptr;

    auto record = std::make_shared<PLVBookReadingInfo>();
    record->bookID = bookID;
    record->userID = currentUserId();
    return record;
}

// True means that the save was asked for, not that it has finished.
bool ReadingRecords::addOrUpdateBookReadingInfo(const ReadingInfoPtr& record) {
    if (!record || record->bookID.isEmpty())
        return false;

    followUser();
    if (record->userID.isEmpty())
        record->userID = m_userId;

    // A record that somebody held on to across a change of user still belongs to the earlier one.
    if (record->userID == m_userId) {
        m_records.insert(record->bookID, record);
        // Keeps the map and m_current on the same object, so that later changes to the current
        // record are not made to a stale one.
        if (m_current && m_current->bookID == record->bookID)
            m_current = record;
    }
    record->asyncSave();
    return true;
}

void ReadingRecords::deleteBookReadingInfoByBookID(const QString& bookID) {
    if (bookID.isEmpty())
        return;

    followUser();
    storeOf(m_userId).later(
        [bookID, table = tableOf(bookID)](const PLVKeyValueStore& store) { store.deleteObjectById(bookID, table); });
    // Compared before the removal, because a caller may pass the record's own bookID, which can
    // disappear with it. The current record must go too, or the next load or change of user would
    // bring the deleted book back.
    const bool isCurrent = m_current && m_current->bookID == bookID;
    m_records.remove(bookID);
    if (isCurrent)
        m_current.reset();
}

void ReadingRecords::setCurrentBookReadingInfo(const ReadingInfoPtr& record) {
    followUser();
    m_current = record;
    m_currentTable = record ? tableOf(record->bookID) : QString();
}

// Returns the current object itself when the book is already current, so its unsaved changes
// survive. Otherwise it finds or creates the record. An empty id yields null and leaves no record
// current.
ReadingInfoPtr ReadingRecords::makeReadingInfoCurrent(const QString& bookID) {
    followUser();
    if (m_current && m_current->bookID == bookID)
        return m_current;

    ReadingInfoPtr record = getBookReadingInfoByBookID(bookID);
    if (!record) {
        record = newReadingInfoByBookID(bookID);
        addOrUpdateBookReadingInfo(record);
    }
    setCurrentBookReadingInfo(record);
    return record;
}

// Asking sets the flag, so the first call gives true and later ones false; call it once per
// opening and keep the answer.
bool ReadingRecords::isFirstOpenBookReader() {
    if (UserDefaults::value(kFirstOpenKey).toBool())
        return false;
    UserDefaults::setValue(kFirstOpenKey, true);
    return true;
}

bool ReadingRecords::hasEverClickedAudioBook() {
    return UserDefaults::value(kAudioBookClickedKey).toBool();
}

void ReadingRecords::userClickedAudioBook() {
    UserDefaults::setValue(kAudioBookClickedKey, true);
}

bool ReadingRecords::hasEverShowAudioBookGuide() {
    return UserDefaults::value(kAudioBookGuideKey).toBool();
}

void ReadingRecords::afterShowAudioBookGuide() {
    UserDefaults::setValue(kAudioBookGuideKey, true);
}

} // namespace pelio
