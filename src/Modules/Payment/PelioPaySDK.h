#pragma once

#include "CommonLibs/Network/RequestTypes.h"
#include "Modules/Payment/PelioPayUtil.h"
#include "Modules/Payment/PelioReceiptModel.h"

#include <functional>

// The one entry of the payment module. Every operation takes the caller's parameters (texts) and a completion that
// runs exactly once with a result code of PayCodes.h and its data; early refusals (no network, a missing parameter)
// answer at once, before anything is sent. Only one recharge runs at a time: a second one is refused at once and the
// running one goes on. Main thread only; completions run there.
namespace pelio::PelioPaySDK {

// Registers the store engine, which hears of store transactions from then on.
void registerSDK();
void setEnDecryptDelegate(PelioPayEnDecryptDelegate* delegate);
void setUserId(const QString& userId);
void setLogEnabled(bool enabled);
QString sdkVersion();

void getUserAccountInfoWithParams(const RequestParams& params, PayCompletion completion);
void modifyUserAccountInfoWithParams(const RequestParams& params, PayCompletion completion);

// (200, the store list) or (200, the document with every channel's lists).
void getRechargeProductsWithParams(const RequestParams& params, PayCompletion completion);
void getRechargeProductsThirdPartyExWithParams(const RequestParams& params, PayCompletion completion);

// A WeChat Pay (thirdPartyType 1) or Tolvex (2) order: (200, {"orderId", "payInfo"}) or a failure.
void thirdPartyRechargeWithParams(const RequestParams& params, PayCompletion completion);

// A store recharge. Its completion runs twice once the store has been paid: (20122, nothing) and then the server's
// verdict on the receipt, with {"productId"}. Every other outcome runs it once.
void rechargeWithParams(const RequestParams& params, PayCompletion completion);
// One check of a receipt at the payment server; the settled receipt leaves the receipts file.
void iapReceiptCheckWithParams(const RequestParams& params, const PelioReceiptModel& record, PayCompletion completion);
// Posts every stored receipt that is not being checked already. (200, 0) when none is left, (20108, left) when some
// are, (10102, stored) without a network, (10002, 0) without the parameters.
void retryFailedReceiptWithParams(const RequestParams& params, std::function<void(int code, int count)> completion);

// The bean balance at the pay server, read once the stored receipts have been checked: (200, {"balance"}), or a failure
// with {"message"}. The app reads its balance through the account call; this one is offered for a caller that needs
// the receipts counted first.
void getBalanceWithParams(const RequestParams& params, PayCompletion completion);

bool isRecharging();

} // namespace pelio::PelioPaySDK
