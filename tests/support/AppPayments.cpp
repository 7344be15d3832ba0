/*
 * Sets up the payment module and the local server for a test and reads back what each of them
 * holds. registerModule connects the service and decides the store's sheet; Outcomes then records
 * the completions. Receipts are read from the app's side through PelioIAPPay, and from the
 * server's side through its payments object. Balances are in hundredths throughout.
 */
#include "support/AppPayments.h"

#include "CommonLibs/User/PLVUserManager.h"
#include "Modules/Payment/PaymentConnections.h"
#include "Modules/Payment/PaymentParams.h"
#include "Modules/Payment/PelioIAPPay.h"
#include "Platform/Services/PlatformStore.h"
#include "Platform/System/Clock.h"
#include "Platform/System/Files.h"
#include "Platform/System/Port.h"
#include "Platform/System/Queues.h"
#include "Shared/Ports/LaterFeatures.h"

#include "CommonLibs/Utilities/Json.h"

#include <QJsonArray>

namespace pelio::test::payments {

RequestParams rechargeParams(const QString& productId, const QString& price) {
    RequestParams params = purchaseSharedParams(true);
    params["productId"] = productId;
    params["price"] = price;
    return params;
}

std::function<void(int, const QJsonValue&)> Outcomes::completion() {
    // Captures this, so the Outcomes must stay alive and in place until the last completion has
    // run; a copy would not see the calls.
    return [this](int code, const QJsonValue& data) { calls.append({code, data}); };
}

QList<int> Outcomes::codes() const {
    QList<int> codes;
    for (const auto& [code, data] : calls)
        codes.append(code);
    return codes;
}

void registerModule(const QString& userId, std::optional<bool> approve) {
    // An already connected service is kept, so a test may register again, with another user for
    // instance.
    if (!isPortConnected<PaymentService>())
        connectPayment();
    port<PaymentService>().registerSDK(userId);
    if (approve) {
        // The decision is queued on the main thread instead of being made inside the sheet's own
        // call. `pay` is a copy, as `approve` is gone by then. With nullopt the sheet's handler
        // stays as it was.
        PlatformStore::setConfirmationSheet([pay = *approve](const PlatformStore::Product&, auto decide) {
            onMain(processOwner(), [decide, pay] { decide(pay); });
        });
    }
}

QList<PelioReceiptModel> storedReceipts() {
    return PelioIAPPay::sharedInstance().getExistReceipts();
}

QByteArray receiptsFile() {
    // A missing file and an empty one both give an empty array.
    return readFile(PelioIAPPay::getReceiptPath()).value_or(QByteArray());
}

QJsonObject unscrambledBody(TestServer& server, const server::Request& request) {
    // Text that can't be unscrambled and text that is no JSON object both come back as an empty
    // object.
    const std::optional<QString> clear = server.site()->protocol().unscramble(request.form.value("data"));
    return clear ? parseJsonObject(clear->toUtf8()).value_or(QJsonObject()) : QJsonObject();
}

void replyStatus(TestServer& server, const QString& pattern, int status, const QJsonObject& data, int times) {
    const server::Response response = server.site()->protocol().withScrambledData({{"status", status}, {"data", data}});
    server.reply(pattern, response, times);
}

void offerRechargeNotice(TestServer& server) {
    // The notice has begun a minute ago, so it is already running at launch: with now = 10000 it
    // lasts from 9940 to 13600. The times are sent as strings of epoch seconds.
    const qint64 now = Clock::secondsSinceEpoch();
    const QJsonObject notice{{"id", "recharge"},
                             {"type", "1"},
                             {"position", "5"},
                             {"content", "充值满30元送书券"},
                             {"startTime", QString::number(now - 60)},
                             {"endTime", QString::number(now + 3600)}};
    server.replyJson("/api/appinit", {{"state", 200}, {"data", QJsonObject{{"notice", QJsonArray{notice}}}}});
}

qint64 serverBalance(TestServer& server, const QString& userId) {
    return server.site()->payments().balanceOf(userId);
}

void setBalance(TestServer& server, const QString& userId, qint64 hundredths) {
    settle();
    // The server takes a difference, not a total: from 2000 to a wanted 500 it is credited -1500.
    server.site()->payments().credit(userId, hundredths - serverBalance(server, userId));
    std::optional<BalanceResult> read;
    // The callback writes to a local by reference, hence the wait for it before returning.
    PLVUserManager::sharedInstance().wallet().updateBalance(nullptr, [&](BalanceResult result) { read = result; });
    EXPECT_TRUE(waitFor([&] { return read.has_value(); })) << "the balance was never read";
}

int creditedReceipts(TestServer& server) {
    return server.site()->payments().creditedCount();
}

} // namespace pelio::test::payments
