#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace pelio {

// One prize of the month's prize list: how it is won, what is won, its picture and its words.
struct PLVWardListEntity {
    QString ID;
    QString batchId;
    // "1" after `condition` watered days, "2" on day `condition` of the month.
    QString gainType;
    // "1" beans, "2" a bean coupon, "3" nutrient, 5 an activity, 6 a big award; anything else a gift bag.
    QString prizeType;
    QString prize;
    QString comment;
    QString url;
    QString imgUrl;
    QString condition;
    int prizeTypeEnum = 0;
    int gainTypeEnum = 0;

    enum GainType { AddUp = 1, Date = 2 };
    enum PrizeType { Beans = 1, Coupon = 2, Nutrient = 3, Activity = 5, BigAward = 6 };

    // A server object: each text field takes a text or a number; the two kinds are the fields' integer values (0 when
    // they are not numbers). Nothing for a value that is no object.
    static std::optional<PLVWardListEntity> fromJson(const QJsonValue& value);

    // The picture of the prize's kind, shown in the calendar and the prize pop-up.
    QString getPrizeImageName() const;
    // The keys of the stored prize list.
    QVariantMap toPropertyList() const;
};

using PrizeEntityPtr = std::shared_ptr<PLVWardListEntity>;

// The month's prize list, by prize id, as the prize-list request brings it.
struct PLVAwardListModel {
    QMap<QString, PrizeEntityPtr> prizedic;
    QString version;
    QString servertime;

    // The reply's "data". Entries without both kinds are left out. Nothing when "prizeList" is no object.
    static std::optional<PLVAwardListModel> fromData(const QJsonObject& data);

    // Nothing for a prize without an id.
    PrizeEntityPtr find(const QString& prizeId) const { return prizeId.isEmpty() ? nullptr : prizedic.value(prizeId); }
    QVariantMap toPropertyList() const;
};

} // namespace pelio
