/*
 * Builds the signed form bodies of the payment requests and turns raw replies into a module code
 * plus JSON for a completion. A body is signed while its values are still clear and scrambled
 * afterwards; a reply is parsed, unscrambled, and its server state mapped to a code by a switch or
 * a table. The receipt check also clears the stored receipt once the status settles it, and
 * monthly recharges reuse it by overriding the key lists and the reading of the purchase result.
 * The balance differs: a plain digest goes out and XML comes back.
 */
#include "Modules/Payment/PelioPayRequests.h"

#include "CommonLibs/Network/XmlDictionary.h"
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/Utilities/Json.h"
#include "CommonLibs/Utilities/Text.h"
#include "Modules/Payment/PayCodes.h"
#include "Modules/Payment/PelioIAPPay.h"
#include "Platform/System/Clock.h"

#include <QHash>
#include <QJsonArray>

namespace pelio {

namespace {

// Whole seconds as decimal text, so that the same characters go into the body and into the
// signature or digest made from it.
QString timestamp() {
    return QString::number(Clock::secondsSinceEpoch());
}

// {"data": the protected body}; an empty "data" when it cannot be protected, and the server's answer decides.
RequestParams protectedBody(const QJsonObject& body) {
    const std::optional<QString> text = PelioPayUtil::m9EncryptWithDict(body);
    // Both an absent and an empty result count as a failure. The caller is not told; it still gets
    // a form with an empty "data" and sends it.
    if (!text || text->isEmpty()) {
        PelioPayLog::write("加密数据失败,待加密数据为:" + PelioPayLog::describe(QJsonValue(body)));
        return {{"data", QString()}};
    }
    return {{"data", *text}};
}

// The reply's "data" member, unscrambled.
std::optional<QJsonValue> decodedData(const QJsonObject& reply) {
    // Two layers come off in order: the Base64 text first, then the scrambling. The account
    // replies further down have no Base64 layer and go to m9DecryptData directly.
    return PelioPayUtil::m9DecryptData(PelioPayUtil::dataFromBase64String(reply.value("data").toString()));
}

// The clear body goes to the log with its secrets masked, and out protected.
RequestParams loggedProtectedBody(const QString& line, const QJsonObject& body) {
    // The line has to be written before the protection, because only scrambled text is left
    // afterwards.
    PelioPayLog::write(line + PelioPayLog::describe(QJsonValue(body)));
    return protectedBody(body);
}

// The outer reply carries the status in clear, while "data" may be missing after a failed
// unscrambling. The two are kept apart so that a status can still be acted on when its data cannot
// be read.
struct OpenedReply {
    QJsonObject reply;
    std::optional<QJsonValue> data;
};

// The reply and its unscrambled "data", both logged under the request's name; nothing when the reply is no
// dictionary.
std::optional<OpenedReply> openReply(const QByteArray& body, const QString& name) {
    const std::optional<QJsonObject> reply = parseJsonObject(body);
    if (!reply) {
        PelioPayLog::write(name + "返回的结果不是字典,返回的数据为" + QString::fromUtf8(body));
        return std::nullopt;
    }
    PelioPayLog::write(name + "接口返回的结果是:\n " + PelioPayLog::describe(QJsonValue(*reply)));
    // A failed decode does not fail the whole reply: "data" stays empty here and each handler
    // decides what that means for it.
    OpenedReply opened{*reply, decodedData(*reply)};
    PelioPayLog::write(name + "接口 加密部分data解密后是:\n " +
                       PelioPayLog::describe(opened.data.value_or(QJsonValue())));
    return opened;
}

// An empty value leaves the key out altogether, so the server sees an absent field and not an
// empty one.
void setIfPresent(QJsonObject& body, const QString& key, const QString& value) {
    if (!value.isEmpty())
        body[key] = value;
}

} // namespace

// The receipt check.

QStringList PLVRechargeRequest::getFilterKeys() const {
    return {"user_id", "price", "productId", "rechargeType", "appVer", "imei", "sn"};
}

// These are names in the finished body, not in the caller's parameters: "userId" and "receiptUid"
// exist only after assembleBody has written them. The filter keys above are parameter names, hence
// "user_id" there.
QStringList PLVRechargeRequest::getSignKeys() const {
    return {"imei", "productId", "receiptUid", "sn", "timestamp", "userId"};
}

// A plain recharge buys nothing further, so the purchase result is ignored and a status of 200 is
// enough for kCredited.
int PLVRechargeRequest::handleSpendRes(const QJsonValue& /*spendRes*/, QJsonObject& /*result*/) const {
    return PayCode::kSuccess;
}

// Picks the named values out of the body and has them signed. Keys that are absent or empty are
// skipped, so a body without "sn" is signed over the remaining keys only. It is static because the
// outside-channel order signs by the same rule with its own keys.
QString PLVRechargeRequest::generateRechargeSign(const QJsonObject& body, const QStringList& signKeys) {
    QJsonObject signedValues;
    for (const QString& key : signKeys) {
        const QString value = jsonText(body.value(key));
        if (!value.isEmpty())
            signedValues[key] = value;
    }
    return PelioPayUtil::requestSignParamValueAndKey(signedValues);
}

// The filter keys act as a whitelist: a parameter outside the list never reaches the body. The
// list is virtual, so a monthly request passes its extra keys through this same code.
QJsonObject PLVRechargeRequest::assembleBody(const RequestParams& params, const PelioReceiptModel& record) const {
    QJsonObject body;
    for (const QString& key : getFilterKeys())
        setIfPresent(body, key == "user_id" ? "userId" : key, params.value(key));
    body["resEncryptType"] = 1;
    body["reqEncryptType"] = 1;
    body["timestamp"] = timestamp();
    if (!record.receipt.isEmpty())
        body["receipt"] = QString::fromLatin1(record.receipt.toBase64());
    setIfPresent(body, "iosSession", record.iosSession);
    // "userId" is who asks now; "receiptUid" who paid.
    const QString payer = record.uid.isEmpty() ? params.value("user_id") : record.uid;
    // For example, when user 9 retries a receipt stored for user 7, the body holds "userId" 9 and
    // "receiptUid" 7. With no uid in the record both become 9.
    setIfPresent(body, "receiptUid", payer);
    // Signing comes last because it reads the timestamp, the payer and the renamed user id back
    // from the body. A signed field changed after this line would no longer match its signature.
    body["sign"] = generateRechargeSign(body, getSignKeys());
    return body;
}

RequestParams PLVRechargeRequest::assemblePostParamsWithDictionary(const RequestParams& params,
                                                                   const PelioReceiptModel& record) const {
    return loggedProtectedBody("票据校验参数组装完毕, 未加密的postParams: ", assembleBody(params, record));
}

// Maps the status of the reply to a module code, and decides separately whether the stored receipt
// is finished with. A failure may settle a receipt too, so the code alone does not tell whether it
// was kept.
void PLVRechargeRequest::handleResult(const QByteArray& body, const PayCompletion& completion) const {
    const std::optional<OpenedReply> opened = openReply(body, "充值-票据校验");
    // A body that is no JSON object says nothing about the receipt, so the receipt stays stored
    // and can be checked again.
    if (!opened)
        return completion(PayCode::kRechargeFailed, QJsonObject{{"message", "充值失败"}});
    const std::optional<QJsonValue>& data = opened->data;
    const qint64 status = jsonInteger(opened->reply.value("status"));

    QString productId;
    QString session;
    QJsonValue spendRes;
    // A decoded array or plain value is treated like a failed decode: product and session stay
    // empty and the purchase result stays null. The status comes from the outer reply and is still
    // evaluated.
    const bool decoded = data && data->isObject();
    if (decoded) {
        productId = jsonText(data->toObject().value("productId"));
        session = jsonText(data->toObject().value("iosSession"));
        spendRes = data->toObject().value("spendRes");
    } else {
        PelioPayLog::write("返回数据的data解析失败，无法读取正确的productId");
    }

    QJsonObject result;
    // The starting values are the cautious ones: failed, and receipt kept. A status that is to
    // remove the receipt must set `settled` itself, so an unknown status leaves it in place.
    int code = PayCode::kRechargeFailed;
    bool settled = false;
    const QString replyText = PelioPayLog::describe(QJsonValue(opened->reply));
    const auto refused = [&](const char* message) {
        PelioPayLog::write(QString("发豆失败,errorCode=%1, message=%2, 服务器返回结果为=%3")
                               .arg(status)
                               .arg(QString::fromUtf8(message), replyText));
    };
    switch (status) {
    case 200: {
        // The virtual call decides what a 200 means. It may also write "spendRes" into the result,
        // and that is passed on even when the purchase failed.
        const int spent = handleSpendRes(spendRes, result);
        if (spent == PayCode::kSuccess) {
            code = PayCode::kCredited;
            settled = true;
            PelioPayLog::write(QString("发豆成功,code=%1, 服务器返回结果为=%2").arg(spent).arg(replyText));
        } else {
            // The purchase code replaces the credit code and the receipt is kept. With a purchase
            // state of 407, for instance, the caller gets 20201 and a later retry posts the same
            // receipt again.
            code = spent;
            PelioPayLog::write(
                QString("充值后直接购买包月失败，,code=%1, 服务器返回结果为=%2").arg(spent).arg(replyText));
        }
        break;
    }
    // These states concern the request and not the receipt, so `settled` stays false and the
    // receipt can be sent again with better parameters. The same holds for 20002 below.
    case 10002:
    case 10003:
        code = PayCode::kMissingParameter;
        break;
    case 20002:
        code = PayCode::kIdentityRefused;
        break;
    // The server has judged the receipt itself here, and asking again would not help. It is
    // therefore settled although the recharge failed, as it is for 20111 and 20115.
    case 20109:
        code = PayCode::kReceiptInvalid;
        settled = true;
        refused("票据校验失败");
        break;
    case 20111:
        code = PayCode::kReceiptUsed;
        settled = true;
        refused("票据重复");
        break;
    // No verdict was reached, so unlike its neighbours this case keeps the receipt for another
    // check.
    case 20113:
        code = PayCode::kStoreServerSilent;
        refused("苹果服务器无响应");
        break;
    case 20115:
        code = PayCode::kCreditFailed;
        settled = true;
        refused("发豆失败");
        break;
    default:
        PelioPayLog::write(QString("充值失败,errorCode=%1, message=充值失败，未知错误码，详见日志, 服务器返回结果为=%2")
                               .arg(status)
                               .arg(replyText));
        break;
    }
    // Only the receipt that the server names by product and session goes.
    if (settled)
        PelioIAPPay::sharedInstance().clearReceiptWithProductId(productId, session);
    // An undecoded reply names the empty product; a decoded one that names none leaves it out.
    if (!decoded || data->toObject().contains("productId"))
        result["productId"] = productId;
    // The completion runs after the receipt has been cleared. The retry in PelioPaySDK.cpp counts
    // the stored receipts from within its completions, and would count a settled one as left over
    // if the order were reversed.
    completion(code, result);
}

// Extends the base list, so a key added to the plain recharge is sent for monthly ones as well.
// The signing list below grows in the same way.
QStringList PLVMonthlyRechargeRequest::getFilterKeys() const {
    return PLVRechargeRequest::getFilterKeys() +
           QStringList{"bookId", "month", "givenType", "givenAmount", "monthlyAutoRenewSwitch"};
}

QStringList PLVMonthlyRechargeRequest::getSignKeys() const {
    return PLVRechargeRequest::getSignKeys() + QStringList{"month", "givenType", "monthlyAutoRenewSwitch"};
}

// Reads the purchase result, which has a state and data of its own inside the decoded data.
// Anything but an object gives kBadReply, so a 200 whose data could not be decoded does not count
// as credited for a monthly recharge.
int PLVMonthlyRechargeRequest::handleSpendRes(const QJsonValue& spendRes, QJsonObject& result) const {
    if (!spendRes.isObject())
        return PayCode::kBadReply;
    const QJsonObject spend = spendRes.toObject();
    // The inner data is copied before the state is judged, so a refused purchase can still hand
    // its details to the caller.
    if (spend.value("data").isObject())
        result["spendRes"] = spend.value("data");
    // 200: the package was bought; any other state keeps the receipt for the server to settle later.
    return PLVBuyMonthlyRequest::transReturnCode(jsonInteger(spend.value("state"), -1));
}

namespace PLVBuyMonthlyRequest {

// A state outside the table becomes kUnexpectedState: 407 gives 20201, while 408 or the -1 of a
// missing state has no row. The table is built once, on the first call.
int transReturnCode(qint64 state) {
    static const QHash<qint64, int> kCodes{
        {200, PayCode::kSuccess},
        {301, PayCode::kEmptyParameter},
        {302, PayCode::kSignatureRefused},
        {303, PayCode::kMissingParameter},
        {304, PayCode::kIdentityRefused},
        {401, 20233},
        {402, 20234},
        {403, 20235},
        {404, 20209},
        {405, 20237},
        {406, 20238},
        {407, 20201},
        {409, 20220},
        {410, 20232},
        {413, 20248},
        {444, 20226},
        {445, 20227},
        {446, 20228},
        {447, 20239},
    };
    return kCodes.value(state, PayCode::kUnexpectedState);
}

} // namespace PLVBuyMonthlyRequest

// The outside-channel order.

QJsonObject PLVThirdPartyRechargeRequest::assembleBody(const RequestParams& params) const {
    QJsonObject body;
    // Presence decides here, not content, so an empty parameter is sent as an empty field. The
    // signature below still skips it.
    for (const char* key : {"itemId", "appVer", "imei", "timestamp", "sn", "partnerid"}) {
        if (params.contains(key))
            body[key] = params.value(key);
    }
    if (params.contains("user_id"))
        body["userId"] = params.value("user_id");
    if (params.value("thirdPartnerType").toInt() == 2)
        body["partnerid"] = "pl_month";
    body["resEncryptType"] = 1;
    body["reqEncryptType"] = 1;
    // Overwrites a timestamp that the caller may have passed, and must stand before the signing,
    // which includes it.
    body["timestamp"] = timestamp();
    body["sign"] = PLVRechargeRequest::generateRechargeSign(body, {"imei", "itemId", "sn", "timestamp", "userId"});
    return body;
}

RequestParams PLVThirdPartyRechargeRequest::assemblePostParamsWithDictionary(const RequestParams& params) const {
    return loggedProtectedBody("参数组装完毕, 未加密的postParams: ", assembleBody(params));
}

namespace {

// What the log says of each state of an outside-channel order.
QString orderStateMessage(qint64 status, int code) {
    static const QHash<qint64, const char*> kMessages{
        {10002, "参数不全"},
        {10003, "密钥错误"},
        {10004, "密钥错误"},
        {10007, "未更新"},
        {20001, "身份验证失败需要登录"},
        {20002, "身份验证失败需要登录"},
        {20101, "生成订单失败"},
        {20102, "生成预订单失败"},
        {20103, "参数验证失败"},
        {20104, "卡号格式不正确"},
        {20105, "1分钟内不能重复提交订单"},
        {20106, "手机格式不对"},
        {20107, "获取订单失败"},
        {20108, "充值验证失败"},
        {20109, "扣费失败"},
        {20110, "未知的充值方式"},
        {20111, "票根重复"},
        {20112, "入库失败"},
        {20113, "连接第三方平台失败"},
        {20114, "第三方平台返回错误"},
        {20115, "充值书豆失败"},
        {20116, "参数缺失"},
        {20117, "手机号码不对"},
        {20118, "验证码错误过多"},
        {20119, "您的无效订单过多，请24小时后再试"},
        {20120, "最少一个"},
        {20121, "更新到数据库失败"},
        {20122, "交易类型已关闭"},
        {20123, "获取短信验证码失败"},
        {20124, "生成副订单失败"},
        {20125, "生成access token失败"},
        {20126, "FEECODE验证失败"},
    };
    // A 200 can still be a failure when the order data is incomplete, so this text depends on the
    // module code as well as on the status.
    if (status == 200)
        return QString::fromUtf8(code == PayCode::kSuccess ? "第三方充值信息获取成功" : "第三方充值获取数据解析失败");
    const auto it = kMessages.constFind(status);
    return QString::fromUtf8(it != kMessages.constEnd() ? *it : "充第三方值失败，未知错误码，详见日志");
}

} // namespace

// Unlike the receipt check, this touches no stored receipt. It classifies the status and passes
// the decoded data on even for a failure, as null if it could not be decoded.
void PLVThirdPartyRechargeRequest::handleResult(const QByteArray& body, const PayCompletion& completion) const {
    const std::optional<OpenedReply> opened = openReply(body, "第三方充值-票据校验");
    if (!opened)
        return completion(PayCode::kRechargeFailed, QJsonValue());
    const QJsonValue data = opened->data.value_or(QJsonValue());
    const qint64 status = jsonInteger(opened->reply.value("status"));
    int code = PayCode::kOrderUnknownStatus;
    if (status == 200) {
        const QJsonObject order = data.toObject();
        // The order id must be a non-empty text, while "payInfo" only has to be present, whatever
        // it holds. Undecoded data turns into an empty object here and so ends as
        // kOrderIncomplete.
        const bool complete = !jsonText(order.value("orderId")).isEmpty() && order.contains("payInfo");
        code = complete ? PayCode::kSuccess : PayCode::kOrderIncomplete;
    } else if (status == 10002 || status == 10003 || status == 10004 || status == 10007) {
        code = static_cast<int>(status);
    } else if (status == 20001 || status == 20002) {
        code = PayCode::kOrderLoginNeeded;
    } else if (status >= 20101 && status <= 20126) {
        // The whole range is shifted by one offset, so 20101 and 20102 stay distinct and keep
        // their distance. A status outside the ranges tested here, such as 10005, keeps
        // kOrderUnknownStatus.
        code = static_cast<int>(status) + PayCode::kOrderStatusOffset;
    }
    if (code != PayCode::kSuccess)
        PelioPayLog::write(QString("第三方充值失败,errorCode=%1, message=%2, 服务器返回结果为=%3")
                               .arg(status)
                               .arg(orderStateMessage(status, code), PelioPayLog::describe(QJsonValue(opened->reply))));
    completion(code, data);
}

// The product lists.

namespace PelioPayItemRequest {

// Here the caller's parameters pass through by default, with two exceptions: "user_id" is renamed
// to "userId", and "host" is left out because it only picks the server to post to.
QJsonObject assembleBody(const RequestParams& params) {
    QJsonObject body;
    for (auto it = params.begin(); it != params.end(); ++it) {
        if (it.key() != "user_id" && it.key() != "host")
            body[it.key()] = it.value();
    }
    if (params.contains("user_id"))
        body["userId"] = params.value("user_id");
    body["timestamp"] = timestamp();

    // Present values are signed, empty ones included.
    QJsonObject signedValues;
    // This differs from generateRechargeSign, which drops empty values: an empty "imei" that is
    // present takes part in this signature. The two rules are not interchangeable.
    for (const char* key : {"rechargeType", "appVer", "timestamp", "userId", "imei", "sn"}) {
        if (body.contains(key))
            signedValues[key] = body.value(key);
    }
    body["sign"] = PelioPayUtil::requestSignParamValueAndKey(signedValues);
    return body;
}

RequestParams assemblePostParamsWithDictionary(const RequestParams& params) {
    return protectedBody(assembleBody(params));
}

namespace {

// Shared by both product handlers; `wholeDocument` chooses between the entire decoded document and
// its "list" member alone.
void handle(const QByteArray& body, const PayCompletion& completion, bool wholeDocument) {
    const std::optional<QJsonObject> reply = parseJsonObject(body);
    if (!reply)
        return completion(PayCode::kBadReply, QJsonValue());
    const std::optional<QJsonValue> data = decodedData(*reply);
    PelioPayLog::write("沛里商品下发列表接口返回的结果是:\n " + PelioPayLog::describe(data.value_or(QJsonValue())));
    switch (jsonInteger(reply->value("status"))) {
    case 200: {
        PelioPayLog::write("商品金额列表下发成功");
        // Undecodable data becomes an empty document, and the answer is then kSuccess with null. A
        // caller has to check the value as well as the code.
        const QJsonObject document = data ? data->toObject() : QJsonObject();
        if (wholeDocument)
            return completion(PayCode::kSuccess, document.isEmpty() ? QJsonValue() : QJsonValue(document));
        const QJsonValue list = document.value("list");
        return completion(PayCode::kSuccess, list.isArray() ? list : QJsonValue());
    }
    case 302:
        return completion(PayCode::kSignatureRefused, QJsonValue());
    case 304:
        return completion(PayCode::kIdentityRefused, QJsonValue());
    // A status without a case of its own is reported as kEmptyParameter, unknown ones included.
    default:
        return completion(PayCode::kEmptyParameter, QJsonValue());
    }
}

} // namespace

void resultPelioHandle(const QByteArray& body, const PayCompletion& completion) {
    handle(body, completion, false);
}

void resultPelioThirdyPartyExHandle(const QByteArray& body, const PayCompletion& completion) {
    handle(body, completion, true);
}

} // namespace PelioPayItemRequest

// The balance.

namespace PelioBalanceRequest {

RequestParams assemblePostParams() {
    // Taken once and used twice. Two separate calls could fall on either side of a second, and the
    // digest would then not match the timestamp sent beside it.
    const QString time = timestamp();
    return {{"timestamp", time}, {"key", md5HexString(appConfig("signBalance") + time)}};
}

// Walks the XML in stages: the server state, then the user's validation, then the wallet. A
// failure answers at once, so the balance is looked at only after both states have passed.
void resultHandle(const QByteArray& body, const PayCompletion& completion) {
    const QString failed = "获取余额失败";
    // Failures carry a message in the same shape throughout; an empty text from the server is
    // replaced by the general one.
    const auto fail = [&](int code, const QString& message) {
        completion(code, QJsonObject{{"message", message.isEmpty() ? failed : message}});
    };
    const std::optional<QJsonObject> document = dictionaryFromXml(body);
    PelioPayLog::write("获取余额接口返回的数据是：\n" +
                       PelioPayLog::describe(QJsonValue(document.value_or(QJsonObject()))));
    if (!document)
        return fail(PayCode::kBalanceFailed, failed);
    // An element with neither attributes nor children reads as a text, which holds no state either.
    const QJsonObject server = document->value("serverinfo").toObject();
    const QString serverState = jsonText(server.value("_state"));
    if (serverState.isEmpty())
        return fail(PayCode::kBalanceFailed, failed);
    // The server's own number is handed on as the code here, not translated through a table as in
    // the other handlers.
    if (serverState != "200")
        return fail(static_cast<int>(jsonInteger(server.value("_state"))), jsonText(server.value("message")));
    const QJsonObject validate = document->value("Validate").toObject();
    const QString validState = jsonText(validate.value("_state"));
    if (validState.isEmpty())
        return fail(PayCode::kBalanceFailed, failed);
    if (validState != "1")
        return fail(PayCode::kIdentityRefused, jsonText(validate.value("_message")));
    // An absent wallet gives an undefined value at the end of this chain, which is no string and
    // so ends as a failure instead of an empty balance.
    const QJsonValue balance = document->value("Wallet").toObject().value("_balance");
    if (!balance.isString()) {
        PelioPayLog::write("获取到的余额非法, blance = " + PelioPayLog::describe(balance));
        return fail(PayCode::kBalanceFailed, failed);
    }
    completion(PayCode::kSuccess, QJsonObject{{"balance", balance}});
}

} // namespace PelioBalanceRequest

// The account at the pay server.

namespace {

// One server state, the module code it becomes, and the ending of the log line, which is put after
// the name of the call.
struct StateRow {
    int state;
    int code;
    const char* log;
};

void handleAccountReply(const QByteArray& body, const PayCompletion& completion, const char* what,
                        const QList<StateRow>& extraRows, bool wholeReply) {
    // A caller may want no answer; the reply is still read and logged.
    const auto answer = [&completion](int code, const QJsonValue& data) {
        if (completion)
            completion(code, data);
    };
    const QString name = QString::fromUtf8(what);
    PelioPayLog::write(name + "接口处理");
    const std::optional<QJsonValue> decoded = PelioPayUtil::m9DecryptData(body);
    PelioPayLog::write(name + "接口返回的结果是:\n " + PelioPayLog::describe(decoded.value_or(QJsonValue())));
    // In the whole-reply mode the decoded value is still passed on, even an array or a plain text,
    // so the caller can see what came. Otherwise it gets null.
    if (!decoded || !decoded->isObject()) {
        PelioPayLog::write(name + "失败-返回dict有误");
        return answer(PayCode::kBadReply, wholeReply ? decoded.value_or(QJsonValue()) : QJsonValue());
    }
    const QJsonObject reply = decoded->toObject();
    static const QList<StateRow> kCommonRows{
        {200, PayCode::kSuccess, "成功"},
        {301, PayCode::kEmptyParameter, "失败-请求参数为空"},
        {302, PayCode::kSignatureRefused, "失败-请求sign验证失败"},
        {303, PayCode::kMissingParameter, "失败-请求参数错误"},
        {304, PayCode::kIdentityRefused, "失败-请求身份验证失败"},
    };
    // A missing state is an unexpected one, not an unreadable reply.
    const QString stateText = jsonText(reply.value("state"));
    const qint64 state = stateText.isEmpty() ? -1 : jsonInteger(reply.value("state"), -1);
    int code = PayCode::kUnexpectedState;
    QString log = "失败-state状态码异常";
    // The extra rows come after the common ones and the loop does not stop at a match, so a later
    // row would win over an earlier one with the same state. A state of -1 matches none of the
    // rows.
    for (const StateRow& row : kCommonRows + extraRows) {
        if (row.state == state) {
            code = row.code;
            log = QString::fromUtf8(row.log);
        }
    }
    PelioPayLog::write(name + log);
    answer(code, wholeReply ? QJsonValue(reply) : reply.value("data"));
}

} // namespace

namespace PLVUserInfoRequest {

RequestParams assemblePostParamsWithDictionary(const RequestParams& params) {
    RequestParams body = PelioPayUtil::generateRealParamsFrom(params, true);
    // The signature is made while "user_id" is still clear. Swapping this with the scrambling
    // below would sign the scrambled text instead.
    PelioPayUtil::signForParams(body, {"user_id", "resEncryptType", "timestamp"}, appConfig("signUserInfo"));
    PelioPayUtil::encryptForParams(body, {"user_id"});
    return body;
}

void resultHandle(const QByteArray& body, const PayCompletion& completion) {
    handleAccountReply(body, completion, "获取账户信息", {}, false);
}

} // namespace PLVUserInfoRequest

namespace PLVModifyUserInfoRequest {

RequestParams assemblePostParamsWithDictionary(const RequestParams& params) {
    RequestParams body = PelioPayUtil::generateRealParamsFrom(params, true);
    PelioPayUtil::signForParams(body, {"user_id", "resEncryptType", "timestamp", "imei", "sn"},
                                appConfig("signUserInfo"));
    // The settings in "params" are scrambled along with the user id, again only after the signing.
    PelioPayUtil::encryptForParams(body, {"user_id", "params"});
    return body;
}

void resultHandle(const QByteArray& body, const PayCompletion& completion) {
    // States known to this call alone. They are added to the common rows, so 200 and 301 to 304
    // need no entry here.
    static const QList<StateRow> kRows{
        {401, 20240, "失败-功能参数不能为空"},       {402, 20241, "失败-功能参数错误"},
        {403, 20233, "失败-包月自动续费开关值错误"}, {421, 20243, "失败-此用户未包过月"},
        {422, 20244, "失败-此包月用户已过期"},       {423, 20242, "失败-数据库无更新"},
    };
    handleAccountReply(body, completion, "修改账户信息", kRows, true);
}

} // namespace PLVModifyUserInfoRequest

} // namespace pelio
