#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// What the coupon service says at launch and after a grab. Fields that the reply lacks stay empty.
namespace pelio {

// One batch of coupons that may be grabbed.
struct GrabBeanCouponsEntity {
    std::optional<qint64> batchId;
    std::optional<double> price;
    std::optional<QString> url; // the page behind the notice's go button

    static GrabBeanCouponsEntity fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

// The batches waiting on each tab (a reply entry of type 1).
struct GrabBeanCouponsData {
    static constexpr int kType = 1;

    std::optional<qint64> type;
    std::optional<QList<GrabBeanCouponsEntity>> bookShelfInfo;
    std::optional<QList<GrabBeanCouponsEntity>> bookStoreInfo;

    static GrabBeanCouponsData fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

// Coupons already put into the account (a reply entry of type 2).
struct GivenBeanCouponsData {
    static constexpr int kType = 2;

    std::optional<qint64> type;
    std::optional<double> count;
    std::optional<double> priceTotal;

    static GivenBeanCouponsData fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

// One delivery as a whole, with the figures its notices show.
struct PLVBeanCouponsDeliverModel {
    std::optional<GrabBeanCouponsData> grabBeanCouponsData;
    std::optional<GivenBeanCouponsData> givenBeanCouponsData;

    // Nothing when the tab has no list.
    std::optional<QList<qint64>> getShelfBatchs() const;
    std::optional<QList<qint64>> getStoreBatchs() const;
    qint64 getShelfBatchsNumber() const;
    qint64 getStoreBatchsNumber() const;
    // Each price counts in whole beans, the fraction dropped before adding.
    qint64 getShelfBatchsSum() const;
    qint64 getStoreBatchsSum() const;
    // The last batch's page: "" without a list, nothing with an empty one.
    std::optional<QString> getBookShelfUrlString() const;
    std::optional<QString> getBookStoreUrlString() const;
    qint64 getGivenNumber() const;
    qint64 getGivenSum() const;

    // The form kept in the cache file: "grabBeanCouponsData" and "givenBeanCouponsData", each as its reply entry.
    QJsonObject toJson() const;
};

// The outcome of a grab.
struct PLVBeanCouponsGrabModel {
    std::optional<qint64> successCount;
    std::optional<qint64> failCount;
    QList<qint64> failBatchIds;

    static PLVBeanCouponsGrabModel fromJson(const QJsonObject& json);
};

} // namespace pelio
