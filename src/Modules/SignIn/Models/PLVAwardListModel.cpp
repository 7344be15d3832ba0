/*
 * Turns the prize-list reply into entities keyed by prize id, and turns those back into a map that
 * can be stored. Each entity keeps its two kinds both as the server's text and as an integer; the
 * integers drive the choice of picture and the placing of prizes in the calendar.
 */
#include "Modules/SignIn/Models/PLVAwardListModel.h"

#include "CommonLibs/Utilities/Json.h"
#include "CommonLibs/Utilities/Text.h"

namespace pelio {

std::optional<PLVWardListEntity> PLVWardListEntity::fromJson(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    PLVWardListEntity entity;
    entity.ID = jsonText(object.value("id"));
    entity.batchId = jsonText(object.value("batchId"));
    entity.gainType = jsonText(object.value("gainType"));
    entity.prizeType = jsonText(object.value("prizeType"));
    entity.prize = jsonText(object.value("prize"));
    entity.comment = jsonText(object.value("comment"));
    entity.url = jsonText(object.value("url"));
    entity.imgUrl = jsonText(object.value("imgUrl"));
    entity.condition = jsonText(object.value("condition"));
    // Derived once here. Code that changes `gainType` or `prizeType` later must update these as
    // well, since the pictures and the stored list read only the integers.
    entity.gainTypeEnum = static_cast<int>(integerValue(entity.gainType));
    entity.prizeTypeEnum = static_cast<int>(integerValue(entity.prizeType));
    return entity;
}

QString PLVWardListEntity::getPrizeImageName() const {
    switch (prizeTypeEnum) {
    case Beans:
        return "calendar_prize_popup_default_shudou";
    case Coupon:
        return "calendar_prize_popup_douquan";
    case Nutrient:
        return "calendar_prize_popup_nutrient";
    // Activities, big awards and unknown kinds, including 0, share the gift bag.
    default:
        return "calendar_prize_popup_default_giftbag";
    }
}

QVariantMap PLVWardListEntity::toPropertyList() const {
    return {{"ID", ID},
            {"batchId", batchId},
            {"gainType", gainTypeEnum},
            {"prizeType", prizeTypeEnum},
            {"prize", prize},
            {"comment", comment},
            {"url", url},
            {"imgUrl", imgUrl},
            {"condition", condition}};
}

std::optional<PLVAwardListModel> PLVAwardListModel::fromData(const QJsonObject& data) {
    PLVAwardListModel model;
    if (data.value("curTime").isString())
        model.servertime = data.value("curTime").toString();
    if (data.value("prizeVer").isString())
        model.version = data.value("prizeVer").toString();
    // Without the list there is no model at all, even when the time and the version were read.
    if (!data.value("prizeList").isObject())
        return std::nullopt;

    const QJsonObject list = data.value("prizeList").toObject();
    for (auto it = list.begin(); it != list.end(); ++it) {
        std::optional<PLVWardListEntity> entity = PLVWardListEntity::fromJson(it.value());
        const QJsonObject source = it.value().toObject();
        // Only the presence of the kinds is checked here, not their values.
        if (!entity || !source.contains("gainType") || !source.contains("prizeType"))
            continue;
        // The key is the one in "prizeList", not the entity's own "id", and `find` looks prizes up
        // by it. The shared pointer lets calendar days refer to the same entity.
        model.prizedic.insert(it.key(), std::make_shared<PLVWardListEntity>(std::move(*entity)));
    }
    return model;
}

QVariantMap PLVAwardListModel::toPropertyList() const {
    QVariantMap prizes;
    for (auto it = prizedic.begin(); it != prizedic.end(); ++it)
        prizes.insert(it.key(), it.value()->toPropertyList());
    return {{"prizedic", prizes}, {"version", version}, {"servertime", servertime}};
}

} // namespace pelio
