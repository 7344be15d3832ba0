#pragma once

#include "CommonLibs/Network/RequestTypes.h"
#include "Modules/Payment/PelioPayUtil.h"

#include <QByteArray>

// The spending server's purchase requests, sent through the payment module: a buy, the batch offer of a chapter, the
// coupons that fit a purchase and the monthly offer of a book. Each completion runs exactly once, on the main thread,
// with a code of the payment module (PayCodes.h) and the reply's "data".
namespace pelio {

// Codes of the spending server that only purchases give.
namespace SpendCode {
inline constexpr int kBalanceShort = 20201;
inline constexpr int kNoBatchPurchase = 20204;
inline constexpr int kPriceUp = 20209;
inline constexpr int kBookBought = 20212;
inline constexpr int kBookClosed = 20214;
inline constexpr int kBookOffShelf = 20215;
inline constexpr int kLimitedFree = 20216;
inline constexpr int kNotPaidBook = 20217;
inline constexpr int kChapterUnknown = 20224;
inline constexpr int kChapterBought = 20223;
inline constexpr int kOffReadPage = 20231;
inline constexpr int kBadExtraDiscount = 20245;
inline constexpr int kNotMember = 20246;
inline constexpr int kMemberMonthlyBook = 20247;
} // namespace SpendCode

// "/iosapi/buy/index": spends beans on a chapter (buyType 2), a batch (3) or the whole book (1).
namespace PLVBuyRequest {

inline constexpr const char* kPath = "/iosapi/buy/index";

// "1", "2" and "3" become "full", "chapter" and "batch"; anything else stays.
void buyTypeConvert(RequestParams& params);
// The signed and scrambled form, without "host".
RequestParams assemblePostParamsWithDictionary(const RequestParams& params);
// Unscrambles the reply and maps its "state"; the completion may be empty.
void resultHandle(const QByteArray& body, const PayCompletion& completion);
int codeForState(qint64 state);

} // namespace PLVBuyRequest

// "/iosapi/chapterbatchbuy/index": what a chapter costs alone and in batches, and the coupons that apply.
namespace PLVBatchBuyInfoRequest {

inline constexpr const char* kPath = "/iosapi/chapterbatchbuy/index";

RequestParams assemblePostParamsWithDictionary(const RequestParams& params);
void resultHandle(const QByteArray& body, const PayCompletion& completion);
int codeForState(qint64 state);

} // namespace PLVBatchBuyInfoRequest

// Codes that only the coupon match gives.
namespace TicketCode {
inline constexpr int kBuyTypeRefused = 20249;
inline constexpr int kBadBookId = 20250;
inline constexpr int kNoSuchBook = 20251;
} // namespace TicketCode

// "/iosapi/consume/matchticket": which of the reader's coupons can pay for a book, whole ("full") or by chapters.
// Signed over the user and the time, with the user, the book and the buy type scrambled.
namespace PLVMatchTicketInfoRequest {

inline constexpr const char* kPath = "/iosapi/consume/matchticket";

RequestParams assemblePostParamsWithDictionary(const RequestParams& params);
void resultHandle(const QByteArray& body, const PayCompletion& completion);

} // namespace PLVMatchTicketInfoRequest

// "/iosapi/month/batchinfo": the monthly offer of a book, mapped by PLVMonthlyModel.
namespace PLVMonthlyInfoRequest {

inline constexpr const char* kPath = "/iosapi/month/batchinfo";

RequestParams assemblePostParamsWithDictionary(const RequestParams& params);
void resultHandle(const QByteArray& body, const PayCompletion& completion);

} // namespace PLVMonthlyInfoRequest

// "/iosapi/month/buy": buys one package of the membership with beans. "price" is the package's beans with one
// decimal; "beanId" names the coupon used, -1 none. The states' codes are PLVBuyMonthlyRequest::transReturnCode.
namespace PLVBuyMonthlyRequest {

inline constexpr const char* kPath = "/iosapi/month/buy";

RequestParams assemblePostParamsWithDictionary(const RequestParams& params);
void resultHandle(const QByteArray& body, const PayCompletion& completion);

} // namespace PLVBuyMonthlyRequest

// The payment module's operations for spending. Without a network they answer 10102 at once, with a missing
// parameter 10105 (a buy) or 10002 (the others), and send nothing.
namespace PelioPaySDK {

void buyWithParams(const RequestParams& params, PayCompletion completion);
void getBatchBuyInfoWithParams(const RequestParams& params, PayCompletion completion);
// "/iosapi/consume/matchticket": the reader's coupons for a purchase ("beanInfo") and the proposed one ("beanId").
void getMatchTicketInfoWithParams(const RequestParams& params, PayCompletion completion);
// "/iosapi/month/batchinfo": the monthly offer of a book.
void getMonthlyInfoWithParams(const RequestParams& params, PayCompletion completion);
// "/iosapi/month/buy".
void buyMonthlyWithParams(const RequestParams& params, PayCompletion completion);

} // namespace PelioPaySDK

} // namespace pelio
