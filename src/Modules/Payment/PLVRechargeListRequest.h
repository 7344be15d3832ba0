#pragma once

#include "CommonLibs/Network/PLVCustomRequest.h"

namespace pelio {

// Which recharge channels the payment server offers the current user. The whole signed argument travels scrambled as
// "data"; the reply's "data" comes back unscrambled in place, holding "payModes", "miguPay" and "hints".
class PLVRechargeListRequest : public PLVCustomRequest {
public:
    static constexpr const char* kPath = "/api/ios/info?method=rechargeList";

    explicit PLVRechargeListRequest(QString url);

    QString requestUrl() const override { return m_url; }
    PLVRequestMethod requestMethod() const override { return PLVRequestMethod::Post; }
    RequestParams requestArgument() const override;
    PLVRequestEncryptType encryptType() const override { return PLVRequestEncryptType::DataMember; }
    QStringList encryptReqParams() const override { return {"data"}; }
    // The reply as a dictionary; one whose "data" was not scrambled is handed on as it came.
    std::optional<QJsonObject> responseBusinessObject() const override;

    // The inner object before it is written as JSON: the signed members, then "appVer" and "sign".
    QJsonObject innerObject() const;

private:
    QString m_url;
};

} // namespace pelio
