/*
 * Turns a reading record into JSON text and back, and writes it to the key-value store of the user
 * it belongs to. Where a row goes follows from the record alone: the user id picks the store, the
 * book id picks the table and is the key. Both ways of saving therefore skip a record whose book
 * id is empty.
 */
#include "CommonLibs/Models/PLVBookReadingInfo.h"

#include "CommonLibs/Database/PLVDBManager.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "CommonLibs/User/PLVUserModel.h"
#include "CommonLibs/Utilities/Json.h"

namespace pelio {
namespace {

// A record begun before the activation goes on with the user that the device has become.
PLVKeyValueStore storeOf(const PLVBookReadingInfo& record) {
    const PLVDBManager& database = PLVDBManager::sharedManager();
    // An empty user id counts like kDefaultUserId and leads to the default store.
    const bool hasOwnUser = !record.userID.isEmpty() && record.userID != kDefaultUserId;
    return hasOwnUser ? database.storeForUser(record.userID) : database.defaultKVStore();
}

QString tableOf(const PLVBookReadingInfo& record) {
    return PLVBookMarkDataManager::sharedInstance().readingInfoTableNameWithBookId(record.bookID);
}

} // namespace

ReadingInfoPtr PLVBookReadingInfo::bookInfoModelWithDBJSONString(const QString& json) {
    const std::optional<QJsonObject> stored = parseJsonObject(json.toUtf8());
    if (!stored)
        return nullptr;

    auto record = std::make_shared<PLVBookReadingInfo>();
    record->bookID = jsonText(stored->value("bookID"));
    record->userID = jsonText(stored->value("userID"));
    record->readTime = jsonInteger(stored->value("readTime"));
    record->currentChapterIndex = jsonInteger(stored->value("currentChapterIndex"));
    // The member's initial value is handed over as the fallback, so a row without this key reads
    // as -1, never read, and not as 0, the very start. The direction and the auto-buy count below
    // work alike.
    record->readingProgress = static_cast<float>(jsonReal(stored->value("readingProgress"), record->readingProgress));
    record->currentChapterName = jsonText(stored->value("currentChapterName"));
    record->currentChapterOffset = jsonInteger(stored->value("currentChapterOffset"));
    record->currentOffsetType = jsonInteger(stored->value("currentOffsetType"));
    record->isAscending = jsonBool(stored->value("isAscending"), record->isAscending);
    record->autoBuyCount = jsonInteger(stored->value("autoBuyCount"), record->autoBuyCount);
    return record;
}

QString PLVBookReadingInfo::getJsonString() const {
    // The keys must match those in bookInfoModelWithDBJSONString(), or the value is lost on the
    // next read.
    return toJsonText(QJsonObject{{"bookID", bookID},
                                  {"userID", userID},
                                  {"readTime", readTime},
                                  {"currentChapterIndex", currentChapterIndex},
                                  {"readingProgress", readingProgress},
                                  {"currentChapterName", currentChapterName},
                                  {"currentChapterOffset", currentChapterOffset},
                                  {"currentOffsetType", currentOffsetType},
                                  {"isAscending", isAscending},
                                  {"autoBuyCount", autoBuyCount}});
}

void PLVBookReadingInfo::save() const {
    if (!bookID.isEmpty())
        storeOf(*this).putString(getJsonString(), bookID, tableOf(*this));
}

void PLVBookReadingInfo::asyncSave() const {
    if (bookID.isEmpty())
        return;
    // Text, key and table are worked out now and captured by value, so the task neither touches
    // the record, which may change or be gone by then, nor calls the bookmark manager.
    storeOf(*this).later([json = getJsonString(), id = bookID, table = tableOf(*this)](const PLVKeyValueStore& store) {
        store.putString(json, id, table);
    });
}

} // namespace pelio
