#pragma once

#include "CommonLibs/Network/PLVCustomRequest.h"

#include <QJsonArray>

#include <optional>

namespace pelio {

// Asks once per launch which coupon batches wait for the user. Its business object is the reply's "data" list,
// wrapped as {"data": [...]}, whatever the state says.
class PLVBeanCouponsDeliverRequest : public PLVCustomRequest {
public:
    PLVBeanCouponsDeliverRequest() : PLVCustomRequest(PLVRequestBusinessType::Coupon) {}

    QString requestUrl() const override { return "/iosapi/ticket/remind"; }
    PLVRequestMethod requestMethod() const override { return PLVRequestMethod::Post; }
    RequestParams requestArgument() const override;
    std::optional<QJsonObject> responseBusinessObject() const override;

    // The entries of the reply, or nothing.
    std::optional<QJsonArray> deliverList() const;
};

// Claims a set of batches for the signed-in user.
class PLVBeanCouponsGrabRequest : public PLVCustomRequest {
public:
    PLVBeanCouponsGrabRequest() : PLVCustomRequest(PLVRequestBusinessType::Coupon) {}
    explicit PLVBeanCouponsGrabRequest(QList<qint64> batchs) : PLVBeanCouponsGrabRequest() { m_batchs = batchs; }

    QString requestUrl() const override { return "/iosapi/ticket/getticket"; }
    PLVRequestMethod requestMethod() const override { return PLVRequestMethod::Post; }
    RequestParams requestArgument() const override;
    // The "data" object of a reply with state 200.
    std::optional<QJsonObject> responseBusinessObject() const override;
    // The reply's "state" when it is a number.
    std::optional<qint64> responseBusinessState() const;

    // The batch ids joined by "_".
    QString makeBatchs() const;

private:
    std::optional<QList<qint64>> m_batchs;
};

} // namespace pelio
