#pragma once

#include "CommonLibs/Network/RequestTypes.h"
#include "Modules/Payment/PelioReceiptModel.h"
#include "support/TestServer.h"

#include <QJsonObject>
#include <QJsonValue>

// What the payment tests share: the parameters a product tile sends, the receipts on disk, and the server's view of a
// receipt check.
namespace pelio::test::payments {

inline const QString kSixYuan = "com.pelio.beans.6";
// The beans a user has on the local server before any recharge, and what six yuan adds, in hundredths.
inline constexpr qint64 kStartingHundredths = 2000;
inline constexpr qint64 kSixYuanHundredths = 60000;
inline const QString kReceiptCheck = "/api/ios/iap";

// The recharge of a store product as a tile asks for it.
RequestParams rechargeParams(const QString& productId = kSixYuan, const QString& price = "6");

// Everything the module's completions said, in order.
struct Outcomes {
    QList<std::pair<int, QJsonValue>> calls;
    std::function<void(int, const QJsonValue&)> completion();
    QList<int> codes() const;
};

// Registers the module as the launch does; without a window, `approve` answers the store's sheet.
void registerModule(const QString& userId, std::optional<bool> approve = true);

QList<PelioReceiptModel> storedReceipts();
QByteArray receiptsFile();

// The body of a request that the app scrambled whole into "data".
QJsonObject unscrambledBody(TestServer& server, const server::Request& request);
// The operations' notice of the recharge bar, "充值满30元送书券", in the next launch's reply; it runs for an hour.
void offerRechargeNotice(TestServer& server);
// A reply with a status and a scrambled "data", as the payment server gives them.
void replyStatus(TestServer& server, const QString& pattern, int status, const QJsonObject& data = {}, int times = 1);

qint64 serverBalance(TestServer& server, const QString& userId);
// Sets the user's balance at the server and waits until the app has read it. Reads already on their way go first:
// their old figure would otherwise come after the new one.
void setBalance(TestServer& server, const QString& userId, qint64 hundredths);
int creditedReceipts(TestServer& server);

} // namespace pelio::test::payments
