/*
 * Sends the shop's requests (chapter and book purchases, batch offers, matching coupons,
 * membership packages and their purchase) and turns each reply into one code and its data. A call
 * in PelioPaySDK wraps its completion to run at most once, refuses early without network or
 * required keys, and then posts a body that its request namespace has assembled, signed and
 * encrypted. The reply returns through that namespace's resultHandle, which reads the server's
 * state from a table belonging to that endpoint alone. Transport failures go to the same
 * completion by a separate path. A successful chapter purchase is stored locally before its
 * completion runs.
 */
#include "Modules/Purchase/PurchaseRequests.h"

#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/Utilities/Json.h"
#include "CommonLibs/Utilities/Text.h"
#include "Modules/Payment/PayCodes.h"
#include "Modules/Payment/PelioNetWorkManager.h"
#include "Modules/Payment/PelioPayRequests.h"
#include "Modules/Purchase/BoughtChapters.h"
#include "Platform/System/Clock.h"

#include <QHash>

namespace pelio {

namespace {

// What one server state means: the code handed to the app, and the UTF-8 line written to the log.
// Several states may share a code, and then only the log tells them apart.
struct StateRow {
    int code;
    const char* log;
};

// Built on the first call and handed out by reference afterwards. The endpoints reuse the same
// numbers for different things, so the tables can't be merged: 401 is a closed book here, but in
// batchInfoRows it means that the book has no batch purchase.
const QHash<qint64, StateRow>& buyRows() {
    static const QHash<qint64, StateRow> rows{
        {200, {PayCode::kSuccess, "购买成功"}},
        {301, {PayCode::kEmptyParameter, "购买失败-请求参数为空"}},
        {302, {PayCode::kSignatureRefused, "购买失败-请求sign验证失败"}},
        {303, {PayCode::kMissingParameter, "购买失败-请求参数错误"}},
        {304, {PayCode::kIdentityRefused, "购买失败-请求身份验证失败"}},
        {401, {SpendCode::kBookClosed, "购买失败-书籍已关闭"}},
        {402, {SpendCode::kOffReadPage, "购买失败-该书已经从阅读页下架"}},
        {403, {SpendCode::kNotPaidBook, "购买失败-该书不是收费书籍"}},
        {404, {SpendCode::kBookOffShelf, "购买失败-该书已下架"}},
        {405, {SpendCode::kBookBought, "购买失败-已经买过整本书"}},
        {406, {SpendCode::kLimitedFree, "购买失败-本书限时免费"}},
        {407, {SpendCode::kPriceUp, "购买失败-书籍价格有变动（价格变高了）"}},
        {408, {SpendCode::kBalanceShort, "购买失败-余额不足"}},
        {409, {20218, "购买失败-frombank不存在"}},
        {410, {20219, "购买失败-插入消费记录失败"}},
        {411, {20220, "购买失败-扣除书豆失败"}},
        {412, {20221, "购买失败-书豆服务器失败"}},
        {413, {20232, "购买失败-账户被冻结"}},
        {421, {20222, "购买失败-全本购买千字定价（按章购买）的书"}},
        {431, {20213, "购买失败-按章购买全本定价的书"}},
        {432, {SpendCode::kChapterBought, "购买失败-本章已购买"}},
        {433, {SpendCode::kChapterUnknown, "购买失败-章节id不存在"}},
        {441, {SpendCode::kNoBatchPurchase, "批量购买失败-此书籍没有参与批量购买或者批量购买已过期"}},
        {442, {20225, "批量购买失败-章节数量不存在"}},
        {443, {20203, "批量购买失败-折扣不一致"}},
        {444, {20226, "购买失败-代金券不存在"}},
        {445, {20227, "批量购买失败-代金券已过期"}},
        {446, {20228, "批量购买失败-代金券已使用"}},
        {451, {SpendCode::kBadExtraDiscount, "批量购买失败-额外折扣数非法"}},
        {452, {SpendCode::kNotMember, "批量购买失败-用户为非包月用户，无法享受包月额外折扣"}},
        {453, {SpendCode::kMemberMonthlyBook, "批量购买失败-包月用户不能购买包月书籍"}},
    };
    return rows;
}

// States 401 and 402 end in the same codes as 441 and 433 of a purchase, so a caller can treat a
// missing batch offer or an unknown chapter alike, whichever request found it.
const QHash<qint64, StateRow>& batchInfoRows() {
    static const QHash<qint64, StateRow> rows{
        {200, {PayCode::kSuccess, "获取批量购买信息成功"}},
        {301, {PayCode::kEmptyParameter, "获取批量购买信息失败-请求参数为空"}},
        {302, {PayCode::kSignatureRefused, "获取批量购买信息失败-请求sign验证失败"}},
        {303, {PayCode::kMissingParameter, "获取批量购买信息失败-请求参数错误"}},
        {304, {PayCode::kIdentityRefused, "获取批量购买信息失败-请求身份验证失败"}},
        {401, {SpendCode::kNoBatchPurchase, "获取批量购买信息失败-书籍不支持批量购买"}},
        {402, {SpendCode::kChapterUnknown, "获取批量购买信息失败-章节id不存在"}},
    };
    return rows;
}

// This endpoint answers in five-digit states of its own: its 10002 is the signature, not a missing parameter.
const QHash<qint64, StateRow>& matchTicketRows() {
    // 20501 and 20504 both become kBuyTypeRefused; the caller can't tell a type out of range from
    // one that doesn't match, but the log can.
    static const QHash<qint64, StateRow> rows{
        {200, {PayCode::kSuccess, "获取代金券信息成功"}},
        {10001, {PayCode::kEmptyParameter, "获取代金券信息失败-请求参数缺失"}},
        {10002, {PayCode::kSignatureRefused, "获取代金券信息失败-请求sign验证失败"}},
        {10004, {PayCode::kIdentityRefused, "获取代金券信息失败-请求身份验证失败"}},
        {20501, {TicketCode::kBuyTypeRefused, "获取代金券信息失败-购买类型不在约定范围内"}},
        {20502, {TicketCode::kBadBookId, "获取代金券信息失败-书bookId不合法"}},
        {20503, {TicketCode::kNoSuchBook, "获取代金券信息失败-书籍不存在"}},
        {20504, {TicketCode::kBuyTypeRefused, "获取代金券信息失败-购买类型不匹配"}},
    };
    return rows;
}

// Only success and the general refusals are listed. Another state, such as 401, reaches the caller
// as kUnexpectedState.
const QHash<qint64, StateRow>& monthlyInfoRows() {
    static const QHash<qint64, StateRow> rows{
        {200, {PayCode::kSuccess, "获取包月批次信息成功"}},
        {301, {PayCode::kEmptyParameter, "获取包月批次信息失败-请求参数为空"}},
        {302, {PayCode::kSignatureRefused, "获取包月批次信息失败-请求sign验证失败"}},
        {303, {PayCode::kMissingParameter, "获取包月批次信息失败-请求参数错误"}},
        {304, {PayCode::kIdentityRefused, "获取包月批次信息失败-请求身份验证失败"}},
    };
    return rows;
}

// The codes are the payment module's, which also reads the package bought along with a store recharge.
const QHash<qint64, StateRow>& monthlyBuyRows() {
    // Only the states and log lines are kept here; the codes are filled in from transReturnCode
    // when the table is first built. A state has to be in this list to count: codeIn looks only at
    // the table, so one known to transReturnCode alone would still come out as kUnexpectedState.
    static const QHash<qint64, StateRow> rows = [] {
        const QList<std::pair<qint64, const char*>> logs{
            {200, "购买包月成功"},
            {301, "购买包月失败-请求参数为空"},
            {302, "购买包月失败-请求sign验证失败"},
            {303, "购买包月失败-请求参数错误"},
            {304, "购买包月失败-请求身份验证失败"},
            {401, "购买包月失败-包月自动续费开关值非法"},
            {402, "购买包月失败-包月包不存在"},
            {403, "购买包月失败-不存在匹配的月数"},
            {404, "购买包月失败-包月价格变高"},
            {405, "购买包月失败-赠送类型有变化"},
            {406, "购买包月失败-赠送金额变低"},
            {407, "购买包月失败-余额不足"},
            {409, "购买包月失败-操作用户书豆失败"},
            {410, "购买包月失败-账户被冻结"},
            {413, "购买包月失败-购买包月数量操作最大值不能超过24个月"},
            {444, "购买包月失败-代金券不存在"},
            {445, "批量购买包月失败-代金券已过期"},
            {446, "批量购买包月失败-代金券已使用"},
            {447, "批量购买包月失败-更新代金券状态失败"},
        };
        QHash<qint64, StateRow> table;
        for (const auto& [state, log] : logs)
            table.insert(state, {PLVBuyMonthlyRequest::transReturnCode(state), log});
        return table;
    }();
    return rows;
}

// Asks contains first because operator[] on a const QHash answers a missing key with a default
// row, whose code would be 0, instead of failing.
int codeIn(const QHash<qint64, StateRow>& rows, qint64 state) {
    return rows.contains(state) ? rows[state].code : PayCode::kUnexpectedState;
}

// The reply arrives scrambled whole; the completion gets the state's code and "data". The log names the request, and
// its outcome by `outcomeName` where that is longer.
void handleReply(const QByteArray& body, const PayCompletion& completion, const QString& name,
                 const QHash<qint64, StateRow>& rows, const QString& outcomeName = {}) {
    // The first log line always uses the short name, the later ones the outcome. For a batch offer
    // these are "批量购买信息" and "获取批量购买信息"; for a purchase both are "购买".
    const QString outcome = outcomeName.isEmpty() ? name : outcomeName;
    PelioPayLog::write(QString("pelio%1接口处理").arg(name));
    const std::optional<QJsonValue> decoded = PelioPayUtil::m9DecryptData(body);
    PelioPayLog::write(
        QString("%1接口返回的结果是:\n %2").arg(outcome, PelioPayLog::describe(decoded.value_or(QJsonValue()))));
    // A body that can't be decoded and one that decodes to something other than an object end the
    // same way, with kBadReply and null data. No state is read from either.
    if (!decoded || !decoded->isObject()) {
        PelioPayLog::write(QString("%1失败-返回dict有误").arg(outcome));
        if (completion)
            completion(PayCode::kBadReply, QJsonValue());
        return;
    }
    const QJsonObject reply = decoded->toObject();
    const qint64 state = jsonInteger(reply.value("state"));
    // Looked up here for the log line; codeIn repeats the lookup for the code. Both treat a state
    // without a row as unexpected, so the log and the caller agree.
    const auto row = rows.constFind(state);
    PelioPayLog::write(row == rows.constEnd() ? QString("%1失败-state状态码异常").arg(outcome)
                                              : QString::fromUtf8(row->log));
    // "data" is passed on for refusals too, not just for success. When the reply has none, the
    // value is undefined, whereas the failure paths above hand over a null one.
    if (completion)
        completion(codeIn(rows, state), reply.value("data"));
}

// True means that the request is over and `done` has already run, so the caller must only return.
// `done` is called without a check for empty, which holds because the callers pass the wrapper
// made by once(). The network is asked first: an offline call with missing keys reports
// kNoNetwork, not `missingCode`.
bool refusedEarly(const RequestParams& params, const QStringList& keys, int missingCode, const char* missingLine,
                  const PayCompletion& done) {
    if (!PelioPayUtil::isNetworkExist()) {
        PelioPayLog::write("无网络，请求失败");
        done(PayCode::kNoNetwork, QJsonValue());
        return true;
    }
    // "host" is required for every request, because post() takes the server to call from it.
    if (!PelioPayUtil::checkRequestParamsWithParams(params, keys + QStringList{"host"})) {
        PelioPayLog::write(QString::fromUtf8(missingLine));
        done(missingCode, QJsonValue());
        return true;
    }
    return false;
}

// A batch purchase names its chapters, their count and the discount, a single chapter names its chapter. Only that
// the keys are there is asked: their values are the server's to judge.
bool buyTypeKeysPresent(const RequestParams& params) {
    // Type 3 is a batch and type 2 a single chapter. Any other type, including 1 for the whole
    // book, asks for no further keys here and passes.
    const qint64 type = integerValue(params.value("buyType"));
    const QStringList keys = type == 3   ? QStringList{"chapter", "chapterCount", "discount"}
                             : type == 2 ? QStringList{"chapter"}
                                         : QStringList{};
    // Stops at the first missing key and logs it. A batch with "chapter" but neither
    // "chapterCount" nor "discount" logs "chapterCount" alone.
    for (const QString& key : keys) {
        if (!params.contains(key)) {
            PelioPayLog::write(QString(type == 3 ? "批量购买-缺少必传参数%1" : "单章购买-缺少必传参数%1").arg(key));
            return false;
        }
    }
    return true;
}

// A reply body goes to `handled`, a failed exchange to handleFailure with `completion`. The two
// must lead to the same wrapped completion, or the caller could hear twice. The host is read from
// the caller's own params, not from the assembled body.
void post(const RequestParams& params, const QString& path, const RequestParams& body,
          std::function<void(const QByteArray&)> handled, const PayCompletion& completion) {
    PelioNetWorkManager::postWithHost(
        params.value("host"), path, body, processOwner(), std::move(handled),
        [completion](const HttpReply& reply) { PelioPayUtil::handleFailure(reply, completion); });
}

// Runs the completion at most once, whatever the transport does.
PayCompletion once(PayCompletion completion) {
    // Shared, because the returned completion is copied into both the reply path and the failure
    // path, and all copies must see that one of them has run.
    auto pending = std::make_shared<PayCompletion>(std::move(completion));
    return [pending](int code, const QJsonValue& data) {
        // Emptied before it is called, so a completion that causes a second call while still
        // running finds nothing left to run. An empty completion is simply never called, which
        // lets the code above call the wrapper without checking.
        if (auto done = std::exchange(*pending, {}))
            done(code, data);
    };
}

} // namespace

namespace PLVBuyRequest {

// Replaces the number with the word the purchase endpoint takes, in place: 1 becomes "full", 2
// "chapter" and 3 "batch". An absent type is not added.
void buyTypeConvert(RequestParams& params) {
    static const QHash<qint64, QString> kWireNames{{1, "full"}, {2, "chapter"}, {3, "batch"}};
    if (!params.contains("buyType"))
        return;
    // The type is read as a number, as the server would read it.
    const qint64 type = integerValue(params.value("buyType"));
    // An unknown number, such as 7, is left as it came, for the server to refuse.
    if (kWireNames.contains(type))
        params["buyType"] = kWireNames[type];
}

// The order matters. The type is converted first because "buyType" is signed, so the signature
// must cover "batch" and not "3". Encryption comes last because "user_id" is signed as well, and
// its plain value is what goes into the signature. The caller's params keep their number, since
// only the body is changed.
RequestParams assemblePostParamsWithDictionary(const RequestParams& params) {
    RequestParams body = PelioPayUtil::generateRealParamsFrom(params, true);
    buyTypeConvert(body);
    PelioPayUtil::signForParams(body, {"bookId", "user_id", "buyType", "resEncryptType", "timestamp"},
                                appConfig("signBuy"));
    PelioPayUtil::encryptForParams(body, {"user_id", "price"});
    return body;
}

void resultHandle(const QByteArray& body, const PayCompletion& completion) {
    handleReply(body, completion, "购买", buyRows());
}

// Translates a bare state without a reply, by the same table as resultHandle: 408 gives
// kBalanceShort, an unlisted state kUnexpectedState.
int codeForState(qint64 state) {
    return codeIn(buyRows(), state);
}

} // namespace PLVBuyRequest

namespace PLVBatchBuyInfoRequest {

RequestParams assemblePostParamsWithDictionary(const RequestParams& params) {
    RequestParams body = PelioPayUtil::generateRealParamsFrom(params, true);
    // The app says "chapter", this endpoint "chapterId". take() moves the value, so the old key is
    // not sent along, and it has to happen before signing and encrypting, which both name the new
    // key. getBatchBuyInfoWithParams has made sure by then that "chapter" is there.
    body["chapterId"] = body.take("chapter");
    PelioPayUtil::signForParams(body, {"user_id", "bookId", "resEncryptType", "chapterId", "timestamp"},
                                appConfig("signBuy"));
    PelioPayUtil::encryptForParams(body, {"user_id", "bookId", "chapterId"});
    return body;
}

void resultHandle(const QByteArray& body, const PayCompletion& completion) {
    handleReply(body, completion, "批量购买信息", batchInfoRows(), "获取批量购买信息");
}

int codeForState(qint64 state) {
    return codeIn(batchInfoRows(), state);
}

} // namespace PLVBatchBuyInfoRequest

namespace PLVMatchTicketInfoRequest {

// Unlike a purchase, the coupon request does not put "buyType" through buyTypeConvert. It also
// signs with "signCoupon", where the purchase and the batch offer use "signBuy".
RequestParams assemblePostParamsWithDictionary(const RequestParams& params) {
    RequestParams body = PelioPayUtil::generateRealParamsFrom(params, true);
    PelioPayUtil::signForParams(body, {"user_id", "timestamp"}, appConfig("signCoupon"));
    PelioPayUtil::encryptForParams(body, {"user_id", "bookId", "buyType"});
    return body;
}

void resultHandle(const QByteArray& body, const PayCompletion& completion) {
    handleReply(body, completion, "获取代金券信息", matchTicketRows());
}

} // namespace PLVMatchTicketInfoRequest

namespace PLVMonthlyInfoRequest {

// The device keys "imei" and "sn" are part of this signature, so they must be present before the
// body is assembled; kSharedKeys sees to that. The membership purchase uses the same "signMonthly"
// setting.
RequestParams assemblePostParamsWithDictionary(const RequestParams& params) {
    RequestParams body = PelioPayUtil::generateRealParamsFrom(params, true);
    PelioPayUtil::signForParams(body, {"user_id", "resEncryptType", "imei", "sn", "timestamp"},
                                appConfig("signMonthly"));
    PelioPayUtil::encryptForParams(body, {"user_id"});
    return body;
}

void resultHandle(const QByteArray& body, const PayCompletion& completion) {
    handleReply(body, completion, "包月批次信息", monthlyInfoRows(), "获取包月批次信息");
}

} // namespace PLVMonthlyInfoRequest

namespace PLVBuyMonthlyRequest {

// "user_id", "month" and "price" are both signed and encrypted. Swapping the two steps would put
// the encrypted values under the signature.
RequestParams assemblePostParamsWithDictionary(const RequestParams& params) {
    RequestParams body = PelioPayUtil::generateRealParamsFrom(params, true);
    PelioPayUtil::signForParams(body, {"user_id", "month", "price", "resEncryptType", "timestamp"},
                                appConfig("signMonthly"));
    PelioPayUtil::encryptForParams(body, {"user_id", "month", "price", "monthlyAutoRenewSwitch", "givenType"});
    return body;
}

void resultHandle(const QByteArray& body, const PayCompletion& completion) {
    handleReply(body, completion, "购买包月", monthlyBuyRows());
}

} // namespace PLVBuyMonthlyRequest

namespace PelioPaySDK {

namespace {

// Asked of the three information requests. The two purchases list their own keys and do not ask
// for "appVer".
const QStringList kSharedKeys{"user_id", "appVer", "imei", "sn"};

} // namespace

// Buys a book, a chapter or a batch. Refusals found here run the completion before this call
// returns, and nothing is sent. "buyType" itself is among the keys checked first, so the check by
// type that follows has a type to read.
void buyWithParams(const RequestParams& params, PayCompletion completion) {
    const PayCompletion done = once(std::move(completion));
    if (refusedEarly(params, {"price", "buyType", "bookId", "user_id", "imei", "sn"}, PayCode::kEmptyParameter,
                     "购买请求缺少必传参数", done))
        return;
    if (!buyTypeKeysPresent(params)) {
        PelioPayLog::write("购买请求缺少特定购买方式下的必传参数");
        return done(PayCode::kEmptyParameter, QJsonValue());
    }
    // The chapters bought are on disk before anyone hears of the purchase.
    const auto kept = [done, bookId = params.value("bookId")](int code, const QJsonValue& data) {
        if (code != PayCode::kSuccess)
            return done(code, data);
        // Success is held back until keepBoughtChapters calls back, then passed on with the code
        // and data unchanged. The book id is copied into the lambda because `params` is only a
        // reference and the reply may outlive it.
        keepBoughtChapters(bookId, data, [done, code, data] { done(code, data); });
    };
    // Replies pass through `kept`, while transport failures go straight to `done`, as they bring
    // no chapters to store. Both end in the same wrapper, so the caller still hears once.
    post(
        params, PLVBuyRequest::kPath, PLVBuyRequest::assemblePostParamsWithDictionary(params),
        [kept](const QByteArray& body) { PLVBuyRequest::resultHandle(body, kept); }, done);
}

// Missing keys are kMissingParameter here and in the other information requests, but
// kEmptyParameter in the purchases. A caller that tells these apart depends on the difference.
void getBatchBuyInfoWithParams(const RequestParams& params, PayCompletion completion) {
    const PayCompletion done = once(std::move(completion));
    if (refusedEarly(params, kSharedKeys + QStringList{"bookId", "chapter"}, PayCode::kMissingParameter,
                     "获取批量购买信息请求缺少必传参数", done))
        return;
    post(
        params, PLVBatchBuyInfoRequest::kPath, PLVBatchBuyInfoRequest::assemblePostParamsWithDictionary(params),
        [done](const QByteArray& body) { PLVBatchBuyInfoRequest::resultHandle(body, done); }, done);
}

// "buyType" must be present, but the extra keys that a purchase needs for a chapter or a batch are
// not asked for.
void getMatchTicketInfoWithParams(const RequestParams& params, PayCompletion completion) {
    const PayCompletion done = once(std::move(completion));
    if (refusedEarly(params, kSharedKeys + QStringList{"bookId", "buyType"}, PayCode::kMissingParameter,
                     "获取代金券信息请求缺少必传参数", done))
        return;
    post(
        params, PLVMatchTicketInfoRequest::kPath, PLVMatchTicketInfoRequest::assemblePostParamsWithDictionary(params),
        [done](const QByteArray& reply) { PLVMatchTicketInfoRequest::resultHandle(reply, done); }, done);
}

// Asks for the shared keys alone: the packages on offer depend on no book or chapter in the
// request.
void getMonthlyInfoWithParams(const RequestParams& params, PayCompletion completion) {
    const PayCompletion done = once(std::move(completion));
    if (refusedEarly(params, kSharedKeys, PayCode::kMissingParameter, "获取包月批次信息请求缺少必传参数", done))
        return;
    post(
        params, PLVMonthlyInfoRequest::kPath, PLVMonthlyInfoRequest::assemblePostParamsWithDictionary(params),
        [done](const QByteArray& reply) { PLVMonthlyInfoRequest::resultHandle(reply, done); }, done);
}

void buyMonthlyWithParams(const RequestParams& params, PayCompletion completion) {
    const PayCompletion done = once(std::move(completion));
    // Like the chapter purchase, a package without its terms is refused as an empty purchase, not as a failed request.
    if (refusedEarly(params, {"user_id", "price", "month", "givenType", "monthlyAutoRenewSwitch", "imei", "sn"},
                     PayCode::kEmptyParameter, "购买包月请求缺少必传参数", done))
        return;
    // Nothing has to be stored before the buyer hears of a membership, so the reply goes to `done`
    // directly, without the step that a chapter purchase puts between.
    post(
        params, PLVBuyMonthlyRequest::kPath, PLVBuyMonthlyRequest::assemblePostParamsWithDictionary(params),
        [done](const QByteArray& reply) { PLVBuyMonthlyRequest::resultHandle(reply, done); }, done);
}

} // namespace PelioPaySDK

} // namespace pelio
