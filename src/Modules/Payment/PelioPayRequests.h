#pragma once

#include "CommonLibs/Network/RequestTypes.h"
#include "Modules/Payment/PelioPayUtil.h"
#include "Modules/Payment/PelioReceiptModel.h"

#include <QJsonObject>
#include <QStringList>

// The payment module's own requests. Each protects its whole signed body, sent as the one form field "data"; each
// reply is JSON whose "data" is the Base64 of a scrambled JSON document. Every handler calls its completion once.
namespace pelio {

// The check of a store receipt, which credits the beans of a recharge.
class PLVRechargeRequest {
public:
    virtual ~PLVRechargeRequest() = default;

    RequestParams assemblePostParamsWithDictionary(const RequestParams& params, const PelioReceiptModel& record) const;
    // Also removes the stored receipt when the server has settled it.
    void handleResult(const QByteArray& body, const PayCompletion& completion) const;

    // The unprotected body, for tests and the log.
    QJsonObject assembleBody(const RequestParams& params, const PelioReceiptModel& record) const;
    static QString generateRechargeSign(const QJsonObject& body, const QStringList& signKeys);

protected:
    virtual QStringList getFilterKeys() const;
    virtual QStringList getSignKeys() const;
    // The outcome of what the server bought with the beans; 200 when nothing was to be bought.
    virtual int handleSpendRes(const QJsonValue& spendRes, QJsonObject& result) const;
};

// The same for a monthly package paid through the store; the server also buys the package with the beans.
class PLVMonthlyRechargeRequest : public PLVRechargeRequest {
protected:
    QStringList getFilterKeys() const override;
    QStringList getSignKeys() const override;
    int handleSpendRes(const QJsonValue& spendRes, QJsonObject& result) const override;
};

// The monthly purchase's server states as module codes: 407 a short balance, 410 a frozen account, 413 more than 24
// months, 444 to 447 coupon problems. The package that a store recharge buys with its beans is answered the same way.
namespace PLVBuyMonthlyRequest {

int transReturnCode(qint64 state);

} // namespace PLVBuyMonthlyRequest

// The order of a WeChat Pay or Tolvex recharge; its data holds "orderId" and "payInfo" for the payment app.
class PLVThirdPartyRechargeRequest {
public:
    RequestParams assemblePostParamsWithDictionary(const RequestParams& params) const;
    void handleResult(const QByteArray& body, const PayCompletion& completion) const;

    QJsonObject assembleBody(const RequestParams& params) const;
};

// The recharge product lists of every channel.
namespace PelioPayItemRequest {

RequestParams assemblePostParamsWithDictionary(const RequestParams& params);
QJsonObject assembleBody(const RequestParams& params);
// (200, the decoded "list") of the store channel.
void resultPelioHandle(const QByteArray& body, const PayCompletion& completion);
// (200, the whole decoded document) with the lists of every channel.
void resultPelioThirdyPartyExHandle(const QByteArray& body, const PayCompletion& completion);

} // namespace PelioPayItemRequest

// The bean balance at the pay server. The device and the user travel in the query, the body holds only "timestamp"
// and "key", a digest of the balance constant and that timestamp; the reply is XML.
namespace PelioBalanceRequest {

inline constexpr const char* kPath = "/appapi/ppuser/ios/ppuser_app_imeisn2userid.php";

RequestParams assemblePostParams();
// (200, {"balance": the text the server gave}), or a failure with {"message"}.
void resultHandle(const QByteArray& body, const PayCompletion& completion);

} // namespace PelioBalanceRequest

// The reader's account at the pay server: balance, membership and the auto-renew switch. The bodies sign a few values
// and scramble the user id; the replies are scrambled whole.
namespace PLVUserInfoRequest {

RequestParams assemblePostParamsWithDictionary(const RequestParams& params);
// (code, the reply's "data").
void resultHandle(const QByteArray& body, const PayCompletion& completion);

} // namespace PLVUserInfoRequest

namespace PLVModifyUserInfoRequest {

RequestParams assemblePostParamsWithDictionary(const RequestParams& params);
// (code, the whole reply).
void resultHandle(const QByteArray& body, const PayCompletion& completion);

} // namespace PLVModifyUserInfoRequest

} // namespace pelio
