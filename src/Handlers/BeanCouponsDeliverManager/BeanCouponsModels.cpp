/*
 * Turns the coupon service's JSON into structs of optional fields and back, and works out the
 * figures that the notices show. A field that is missing or of the wrong kind stays empty on
 * reading and is left out on writing, so a delivery keeps its shape through the cache. The getters
 * of the whole delivery pick the shelf's or the store's list and pass it to shared helpers that
 * add up its prices or collect its ids. A missing list is kept apart from an empty one up to the
 * getters, some of which answer differently for the two.
 */
#include "Handlers/BeanCouponsDeliverManager/BeanCouponsModels.h"

#include <QJsonArray>

#include <cmath>
#include <limits>

namespace pelio {
namespace {

// A figure of the reply as a whole number of the given type, cut toward zero; figures beyond the type's range are
// held at its ends rather than converted past them.
template <class Whole>
Whole wholeOf(double number) {
    constexpr double kLowest = static_cast<double>(std::numeric_limits<Whole>::lowest());
    constexpr double kHighest = static_cast<double>(std::numeric_limits<Whole>::max());
    if (number <= kLowest)
        return std::numeric_limits<Whole>::lowest();
    // For qint64 the highest value, 2^63 - 1, has no exact double and becomes 2^63. The test must
    // be >= so that 2^63 itself is caught here, since the cast below could not represent it.
    if (number >= kHighest)
        return std::numeric_limits<Whole>::max();
    return static_cast<Whole>(number);
}

// A JSON number is cut toward zero, but a string must already be a whole number: 12.7 and "12"
// both give 12, while "12.7" gives nothing.
std::optional<qint64> integerOf(const QJsonObject& json, const char* key) {
    const QJsonValue value = json.value(key);
    if (value.isDouble())
        return wholeOf<qint64>(value.toDouble());
    if (value.isString()) {
        bool ok = false;
        const qint64 number = value.toString().toLongLong(&ok);
        if (ok)
            return number;
    }
    return std::nullopt;
}

std::optional<double> numberOf(const QJsonObject& json, const char* key) {
    const QJsonValue value = json.value(key);
    if (value.isDouble())
        return value.toDouble();
    if (value.isString()) {
        bool ok = false;
        const double number = value.toString().toDouble(&ok);
        // QString also parses "nan" and "inf" with success. NaN would fail both range tests in
        // wholeOf and reach its cast, which is undefined for such a value.
        if (ok && std::isfinite(number))
            return number;
    }
    return std::nullopt;
}

// Nothing means that the key held no array; an empty array gives an empty list. Entries that are
// not objects are skipped, so the list can be shorter than the array.
std::optional<QList<GrabBeanCouponsEntity>> batchesOf(const QJsonObject& json, const char* key) {
    const QJsonValue value = json.value(key);
    if (!value.isArray())
        return std::nullopt;
    QList<GrabBeanCouponsEntity> batches;
    for (const QJsonValue& entry : value.toArray())
        if (entry.isObject())
            batches.append(GrabBeanCouponsEntity::fromJson(entry.toObject()));
    return batches;
}

QJsonArray batchesJson(const QList<GrabBeanCouponsEntity>& batches) {
    QJsonArray list;
    for (const GrabBeanCouponsEntity& batch : batches)
        list.append(batch.toJson());
    return list;
}

// Lends one lasting empty value, so that both branches of the getters' conditionals are lvalues of
// the same type. The chosen list is then borrowed rather than copied, and the references held by
// the two number getters stay valid.
const std::optional<QList<GrabBeanCouponsEntity>>& noBatches() {
    static const std::optional<QList<GrabBeanCouponsEntity>> none;
    return none;
}

std::optional<QList<qint64>> idsOf(const std::optional<QList<GrabBeanCouponsEntity>>& batches) {
    if (!batches)
        return std::nullopt;
    QList<qint64> ids;
    // A batch without an id is entered as 0, which keeps the ids in step with the batches.
    for (const GrabBeanCouponsEntity& batch : *batches)
        ids.append(batch.batchId.value_or(0));
    return ids;
}

qint64 sumOf(const std::optional<QList<GrabBeanCouponsEntity>>& batches) {
    qint64 sum = 0;
    // Prices are cut one at a time: 2.9 and 3.9 add up to 5, not 6. Each is also held to the
    // 32-bit range before it joins the 64-bit sum.
    if (batches)
        for (const GrabBeanCouponsEntity& batch : *batches)
            sum += wholeOf<qint32>(batch.price.value_or(0));
    return sum;
}

std::optional<QString> lastUrlOf(const std::optional<QList<GrabBeanCouponsEntity>>& batches) {
    if (!batches)
        return QString();
    // Needed before last(), which requires at least one entry. A last batch without a url gives
    // nothing too; earlier batches are not searched for one.
    if (batches->isEmpty())
        return std::nullopt;
    return batches->last().url;
}

} // namespace

GrabBeanCouponsEntity GrabBeanCouponsEntity::fromJson(const QJsonObject& json) {
    GrabBeanCouponsEntity batch;
    batch.batchId = integerOf(json, "batchId");
    batch.price = numberOf(json, "price");
    if (const QJsonValue url = json.value("url"); url.isString())
        batch.url = url.toString();
    return batch;
}

// Empty fields are omitted rather than written as null or 0, so fromJson finds them empty again.
QJsonObject GrabBeanCouponsEntity::toJson() const {
    QJsonObject json;
    if (batchId)
        json["batchId"] = *batchId;
    if (price)
        json["price"] = *price;
    if (url)
        json["url"] = *url;
    return json;
}

GrabBeanCouponsData GrabBeanCouponsData::fromJson(const QJsonObject& json) {
    return {.type = integerOf(json, "type"),
            .bookShelfInfo = batchesOf(json, "bookShelfInfo"),
            .bookStoreInfo = batchesOf(json, "bookStoreInfo")};
}

QJsonObject GrabBeanCouponsData::toJson() const {
    QJsonObject json;
    // The type has to be kept along with the lists: the manager sorts cached entries by it, just
    // as it sorts those of a reply.
    if (type)
        json["type"] = *type;
    if (bookShelfInfo)
        json["bookShelfInfo"] = batchesJson(*bookShelfInfo);
    if (bookStoreInfo)
        json["bookStoreInfo"] = batchesJson(*bookStoreInfo);
    return json;
}

// The count and the total keep their fractions here; getGivenNumber and getGivenSum cut them.
GivenBeanCouponsData GivenBeanCouponsData::fromJson(const QJsonObject& json) {
    return {
        .type = integerOf(json, "type"), .count = numberOf(json, "count"), .priceTotal = numberOf(json, "priceTotal")};
}

QJsonObject GivenBeanCouponsData::toJson() const {
    QJsonObject json;
    if (type)
        json["type"] = *type;
    if (count)
        json["count"] = *count;
    if (priceTotal)
        json["priceTotal"] = *priceTotal;
    return json;
}

std::optional<QList<qint64>> PLVBeanCouponsDeliverModel::getShelfBatchs() const {
    return idsOf(grabBeanCouponsData ? grabBeanCouponsData->bookShelfInfo : noBatches());
}

std::optional<QList<qint64>> PLVBeanCouponsDeliverModel::getStoreBatchs() const {
    return idsOf(grabBeanCouponsData ? grabBeanCouponsData->bookStoreInfo : noBatches());
}

qint64 PLVBeanCouponsDeliverModel::getShelfBatchsNumber() const {
    const auto& list = grabBeanCouponsData ? grabBeanCouponsData->bookShelfInfo : noBatches();
    // A missing list and an empty one both count as 0 here, unlike in getShelfBatchs.
    return list ? list->size() : 0;
}

qint64 PLVBeanCouponsDeliverModel::getStoreBatchsNumber() const {
    const auto& list = grabBeanCouponsData ? grabBeanCouponsData->bookStoreInfo : noBatches();
    return list ? list->size() : 0;
}

qint64 PLVBeanCouponsDeliverModel::getShelfBatchsSum() const {
    return sumOf(grabBeanCouponsData ? grabBeanCouponsData->bookShelfInfo : noBatches());
}

qint64 PLVBeanCouponsDeliverModel::getStoreBatchsSum() const {
    return sumOf(grabBeanCouponsData ? grabBeanCouponsData->bookStoreInfo : noBatches());
}

std::optional<QString> PLVBeanCouponsDeliverModel::getBookShelfUrlString() const {
    return lastUrlOf(grabBeanCouponsData ? grabBeanCouponsData->bookShelfInfo : noBatches());
}

std::optional<QString> PLVBeanCouponsDeliverModel::getBookStoreUrlString() const {
    return lastUrlOf(grabBeanCouponsData ? grabBeanCouponsData->bookStoreInfo : noBatches());
}

// A count of 2.7 reads as 2; with no given coupons, or none counted, the answer is 0.
qint64 PLVBeanCouponsDeliverModel::getGivenNumber() const {
    return givenBeanCouponsData ? wholeOf<qint64>(givenBeanCouponsData->count.value_or(0)) : 0;
}

qint64 PLVBeanCouponsDeliverModel::getGivenSum() const {
    return givenBeanCouponsData ? wholeOf<qint64>(givenBeanCouponsData->priceTotal.value_or(0)) : 0;
}

QJsonObject PLVBeanCouponsDeliverModel::toJson() const {
    QJsonObject json;
    if (grabBeanCouponsData)
        json["grabBeanCouponsData"] = grabBeanCouponsData->toJson();
    if (givenBeanCouponsData)
        json["givenBeanCouponsData"] = givenBeanCouponsData->toJson();
    return json;
}

PLVBeanCouponsGrabModel PLVBeanCouponsGrabModel::fromJson(const QJsonObject& json) {
    PLVBeanCouponsGrabModel model{.successCount = integerOf(json, "successCount"),
                                  .failCount = integerOf(json, "failCount")};
    // toArray() yields an empty array when the key is missing or holds something else, so the list
    // of failed ids then stays empty.
    for (const QJsonValue& id : json.value("failBatchIds").toArray())
        model.failBatchIds.append(wholeOf<qint64>(id.toDouble()));
    return model;
}

} // namespace pelio
