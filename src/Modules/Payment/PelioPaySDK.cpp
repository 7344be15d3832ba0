/*
 * Offers the payment calls of the module: each checks its input, posts through one helper and
 * reports to a completion. Two pieces of state span the calls: the engine's recharging flag, which
 * admits one recharge at a time, and the table of receipt checks under way, which keeps a session
 * from being posted twice at once. A store recharge runs from the store payment into the receipt
 * check; a receipt left over is checked again by the retry call and before a balance is fetched.
 * The table has no lock, so these calls and their replies belong on one thread.
 */
#include "Modules/Payment/PelioPaySDK.h"

#include "Modules/Payment/PayCodes.h"
#include "Modules/Payment/PelioIAPPay.h"
#include "Modules/Payment/PelioNetWorkManager.h"
#include "Modules/Payment/PelioPayRequests.h"
#include "Platform/Services/Analytics.h"
#include "Platform/System/Clock.h"

#include <QHash>

#include <memory>

namespace pelio::PelioPaySDK {

namespace {

const QString kReceiptCheckPath = "/api/ios/iap?method=orderCreate";
const QString kMonthlyReceiptCheckPath = "/api/ios/iap?method=monthOrderCreate";
const QString kPriceListPath = "/api/ios/info?method=priceList";
const QString kWechatOrderPath = "/api/ios/wxiospay?method=orderCreate";
const QString kTolvexOrderPath = "api/ios/vrniospay?method=orderCreate";
const QString kAccountInfoPath = "/iosapi/userinfo/info";
const QString kAccountSettingsPath = "/iosapi/userinfo/set";

// What the account calls, the balance and the retry have in common. "host" is listed because the
// post reads the server from it.
const QStringList kAccountKeys{"user_id", "appVer", "imei", "sn", "host"};

// The receipts whose check is at the server now, by session, with whoever else waits for that check's verdict.
QHash<QString, QList<PayCompletion>>& checking() {
    // Made on first use and kept for the life of the process. An entry exists only while its check
    // is unanswered.
    static QHash<QString, QList<PayCompletion>> sessions;
    return sessions;
}

PelioIAPPay& engine() {
    return PelioIAPPay::sharedInstance();
}

// True means that the completion has already been called, and the caller must return without
// answering again. The network is tested first, so an offline call with missing parameters reports
// kNoNetwork.
bool refusedEarly(const RequestParams& params, const QStringList& keys, int missingCode, const char* line,
                  const PayCompletion& completion) {
    if (!PelioPayUtil::isNetworkExist()) {
        PelioPayLog::write("无网络，请求失败");
        completion(PayCode::kNoNetwork, QJsonValue());
        return true;
    }
    if (!PelioPayUtil::checkRequestParamsWithParams(params, keys)) {
        PelioPayLog::write(QString::fromUtf8(line));
        completion(missingCode, QJsonValue());
        return true;
    }
    return false;
}

// Posts and hands the raw body to the handler, or the failure to its mapping.
void post(const RequestParams& params, const QString& path, const RequestParams& body,
          std::function<void(const QByteArray&)> handled, std::function<void(const HttpReply&)> failed) {
    // The host comes from the caller's parameters on each call, so nothing here remembers a server
    // between requests.
    PelioNetWorkManager::postWithHost(params.value("host"), path, body, processOwner(), std::move(handled),
                                      std::move(failed));
}

QJsonObject productAnswer(const RequestParams& params) {
    return {{"productId", params.value("productId")}};
}

// Both product calls send the same request and differ only in how much of the reply is handed
// back.
void getProducts(const RequestParams& params, PayCompletion completion, bool everyChannel) {
    if (refusedEarly(params, {"rechargeType", "host", "imei", "sn", "user_id", "appVer"}, PayCode::kEmptyParameter,
                     "商品列表请求缺少必传参数", completion))
        return;
    // A failed transfer is reported as kHostNotFound whatever its cause, without the mapping
    // through handleFailure that the other calls use.
    post(
        params, kPriceListPath, PelioPayItemRequest::assemblePostParamsWithDictionary(params),
        [completion, everyChannel](const QByteArray& body) {
            if (everyChannel)
                PelioPayItemRequest::resultPelioThirdyPartyExHandle(body, completion);
            else
                PelioPayItemRequest::resultPelioHandle(body, completion);
        },
        [completion](const HttpReply&) { completion(PayCode::kHostNotFound, QJsonValue()); });
}

} // namespace

void registerSDK() {
    engine().start();
}

void setEnDecryptDelegate(PelioPayEnDecryptDelegate* delegate) {
    PelioPayUtil::setDelegate(delegate);
}

void setUserId(const QString& userId) {
    engine().setUid(userId);
}

void setLogEnabled(bool enabled) {
    PelioPayLog::setEnabled(enabled);
}

QString sdkVersion() {
    return "1.1.0";
}

// The calls below raise this flag for store recharges and outside-channel orders alike, so one
// kind also blocks the other. Rechecking stored receipts does not raise it.
bool isRecharging() {
    return engine().isRecharging();
}

namespace {

// An account call at the pay server: the reply is scrambled whole, and the request's own handling decodes it.
void accountCall(const RequestParams& params, const QStringList& keys, const char* missingLine, const QString& path,
                 const std::function<RequestParams(const RequestParams&)>& assemble,
                 void (*handle)(const QByteArray&, const PayCompletion&), PayCompletion completion) {
    // The keys are checked before `assemble` runs, so the body is never built from incomplete
    // parameters.
    if (refusedEarly(params, keys, PayCode::kMissingParameter, missingLine, completion))
        return;
    post(
        params, path, assemble(params), [completion, handle](const QByteArray& body) { handle(body, completion); },
        [completion](const HttpReply& reply) { PelioPayUtil::handleFailure(reply, completion); });
}

} // namespace

void getUserAccountInfoWithParams(const RequestParams& params, PayCompletion completion) {
    accountCall(params, kAccountKeys, "获取用户账户信息请求缺少必传参数", kAccountInfoPath,
                PLVUserInfoRequest::assemblePostParamsWithDictionary, PLVUserInfoRequest::resultHandle,
                std::move(completion));
}

// Needs "params" on top of the common keys, since that value holds the settings to change.
void modifyUserAccountInfoWithParams(const RequestParams& params, PayCompletion completion) {
    accountCall(params, kAccountKeys + QStringList{"params"}, "修改用户账户信息设置请求缺少必传参数",
                kAccountSettingsPath, PLVModifyUserInfoRequest::assemblePostParamsWithDictionary,
                PLVModifyUserInfoRequest::resultHandle, std::move(completion));
}

void getRechargeProductsWithParams(const RequestParams& params, PayCompletion completion) {
    getProducts(params, std::move(completion), false);
}

void getRechargeProductsThirdPartyExWithParams(const RequestParams& params, PayCompletion completion) {
    getProducts(params, std::move(completion), true);
}

void thirdPartyRechargeWithParams(const RequestParams& params, PayCompletion completion) {
    // Without a host nothing could be sent, so it is required like the rest.
    if (refusedEarly(params, {"thirdPartyType", "user_id", "itemId", "appVer", "imei", "sn", "host"},
                     PayCode::kMissingParameter, "第三方充值请求缺少必传参数", completion))
        return;
    // A text that is no number converts to 0 and is refused below like an unknown channel.
    const int type = params.value("thirdPartyType").toInt();
    if (type != 1 && type != 2) {
        PelioPayLog::write("第三方充值请求缺少必传参数");
        return completion(PayCode::kOrderWrongChannel, QJsonValue());
    }
    if (engine().isRecharging()) {
        // The running recharge goes on; this one is told at once.
        PelioPayLog::write("第三方充值正在进行中，请勿重复尝试操作");
        return completion(PayCode::kRechargeFailed, QJsonValue());
    }
    // From here on each path has to end in `finish`, or the flag would stay up and block later
    // recharges.
    engine().setIsRecharging(true);
    auto request = std::make_shared<PLVThirdPartyRechargeRequest>();
    // The flag is lowered before the completion runs, so a caller can start the next recharge from
    // inside its own callback.
    const auto finish = [completion](int code, const QJsonValue& data) {
        PelioPayLog::write(QString("本次第三方充值结束，resultCode = %1").arg(code));
        engine().setIsRecharging(false);
        completion(code, data);
    };
    // The reply arrives after this function has returned. The handler therefore shares ownership
    // of the request object, which would otherwise be gone by then.
    post(
        params, type == 2 ? kTolvexOrderPath : kWechatOrderPath, request->assemblePostParamsWithDictionary(params),
        [request, finish](const QByteArray& body) { request->handleResult(body, finish); },
        [finish](const HttpReply& reply) { PelioPayUtil::handleFailure(reply, finish); });
}

// Runs the store payment and then the server's receipt check. On a paid purchase the completion is
// called twice, first with kStorePaid and later with the verdict of the check, so a caller must
// not take the first call for the end.
void rechargeWithParams(const RequestParams& params, PayCompletion completion) {
    if (refusedEarly(params, {"user_id", "price", "productId", "rechargeType", "appVer", "imei", "sn"},
                     PayCode::kMissingParameter, "充值请求缺少必传参数", completion))
        return;
    // The mere presence of "month" makes this a monthly purchase, even with an empty value, and
    // two more parameters are then required.
    if (params.contains("month") &&
        !PelioPayUtil::checkRequestParamsWithParams(params, {"monthlyAutoRenewSwitch", "givenType"})) {
        PelioPayLog::write("包月购买充值请求缺少必传参数");
        return completion(PayCode::kMissingParameter, QJsonValue());
    }
    // Tested after the parameters, so a faulty call is told about its parameters even while a
    // recharge is running. The running recharge and its flag are left alone.
    if (engine().isRecharging()) {
        PelioPayLog::write("充值正在进行中，请勿重复尝试操作");
        return completion(PayCode::kStoreFailed, productAnswer(params));
    }

    engine().setIsRecharging(true);
    // Copied out because the store answers later; the callback below holds its own copies of the
    // values it needs.
    const QString productId = params.value("productId");
    engine().buyProductWithProductId(
        productId, params,
        [params, completion, productId](int storeCode, const std::optional<PelioReceiptModel>& record) {
            PelioPayLog::write(
                QString("AppStore充值结果:%1-%2").arg(storeCode).arg(record ? record->description() : QString()));
            // Both conditions are needed: without a record there is no receipt that could be sent
            // to the server.
            if (storeCode == PayCode::kStorePaid && record) {
                PelioPayLog::write("APPStore扣费成功，书豆发放中...");
                completion(PayCode::kStorePaid, QJsonValue());
                // The flag stays until this check ends.
                return iapReceiptCheckWithParams(params, *record, [completion](int code, const QJsonValue& data) {
                    // Runs on success and failure of the check alike, and before the caller is
                    // told, so that a new recharge can begin from the callback.
                    engine().setIsRecharging(false);
                    completion(code, data);
                });
            }
            // An unreachable store is reported in the same way as a missing network; other store
            // codes pass through unchanged.
            const int code = storeCode == PayCode::kStoreUnreachable ? PayCode::kNoNetwork : storeCode;
            PelioPayLog::write(code == PayCode::kNoNetwork ? "充值失败，与苹果服务器连接失败" : "充值失败");
            PelioPayLog::write(QString("本次充值结束，resultCode = %1, 充值的productId = %2").arg(code).arg(productId));
            engine().setIsRecharging(false);
            completion(code, productAnswer(params));
        });
}

void iapReceiptCheckWithParams(const RequestParams& params, const PelioReceiptModel& record, PayCompletion completion) {
    // The record decides between plain and monthly, not the parameters, so a stored receipt is
    // checked as what it was bought as. The same test picks the path below.
    const std::shared_ptr<PLVRechargeRequest> request =
        record.isMonthly() ? std::make_shared<PLVMonthlyRechargeRequest>() : std::make_shared<PLVRechargeRequest>();
    QJsonObject answer;
    if (!params.value("productId").isEmpty())
        answer["productId"] = params.value("productId");

    const QString session = record.iosSession;
    // Builds the caller's final answer from the product it asked for, plus "spendRes" if that is
    // an object. The handler's other members are dropped: {"message": ...} for product "p1"
    // arrives as {"productId": "p1"}.
    const auto answered = [answer, completion, productId = params.value("productId")](int code,
                                                                                      const QJsonValue& data) {
        PelioPayLog::write(QString("本次充值结束，resultCode = %1, 充值的productId = %2").arg(code).arg(productId));
        QJsonObject result = answer;
        if (data.toObject().value("spendRes").isObject())
            result["spendRes"] = data.toObject().value("spendRes");
        completion(code, result);
    };
    // One receipt, one request at the server: a second asker hears the verdict of the check under way. A record whose
    // session could not be read names no check, and never waits for another receipt's verdict.
    PayCompletion finish = answered;
    // Three cases follow: a session under check only adds its callback and posts nothing, a new
    // session opens an entry and posts, and an empty session posts without an entry.
    if (!session.isEmpty()) {
        if (checking().contains(session))
            return checking()[session].append(answered);
        // The entry must exist before the post, so that an answer finds its waiting callbacks and
        // another request for the same session is held back.
        checking().insert(session, {answered});
        finish = [session](int code, const QJsonValue& data) {
            // Taking the list removes the entry before the callbacks run. A callback that asks for
            // the same session again thus starts a fresh check, and a repeated finish would find
            // an empty list and do nothing. If the entry stayed, later askers would be queued for
            // an answer that never comes.
            for (const PayCompletion& waiting : checking().take(session))
                waiting(code, data);
        };
    }
    // The receipt is cleared only inside handleResult, once the server has judged it. A transfer
    // that fails leaves it stored for a later retry.
    post(
        params, record.isMonthly() ? kMonthlyReceiptCheckPath : kReceiptCheckPath,
        request->assemblePostParamsWithDictionary(params, record),
        [request, finish](const QByteArray& body) { request->handleResult(body, finish); },
        [finish](const HttpReply& reply) {
            // Only the mapped code of the failure goes on; its data is dropped, and `answered`
            // supplies the product instead.
            PelioPayUtil::handleFailure(reply, [finish](int code, const QJsonValue&) { finish(code, QJsonValue()); });
        });
}

namespace {

// Posts every stored receipt that no check is under way for; `done` runs once all of them are answered, at once when
// none is due.
void checkStoredReceipts(const RequestParams& params, const QList<PelioReceiptModel>& stored,
                         std::function<void()> done) {
    if (!stored.isEmpty()) {
        PelioPayLog::write(QString("发现本地存储的%1个票据").arg(stored.size()));
        Analytics::event("120006");
    }
    // Chosen in full before the first post. Two stored records with one session would both be
    // listed here; the second then joins the check of the first and is still answered, so the
    // count below comes out right.
    QList<PelioReceiptModel> due;
    for (const PelioReceiptModel& receipt : stored) {
        // A check at the server already will settle this one; a second post could only confuse the answer.
        if (!checking().contains(receipt.iosSession))
            due.append(receipt);
    }
    if (due.isEmpty())
        return done();

    // Set to the full number before posting. Counting up inside the loop could reach zero too
    // early if a check were answered at once. With three due it goes 3, 2, 1, 0, and `done` runs
    // on the last step.
    auto pending = std::make_shared<int>(static_cast<int>(due.size()));
    const auto finished = [pending, done] {
        if (--*pending == 0)
            done();
    };
    for (int n = 0; n < due.size(); ++n) {
        const PelioReceiptModel& receipt = due[n];
        // A fresh copy for each receipt, so the values of one do not leak into the next. The
        // asker's "user_id" stays, while the payer comes from the record's uid.
        RequestParams checkParams = params;
        if (!receipt.productId.isEmpty())
            checkParams["productId"] = receipt.productId;
        // The body leaves out empty values, so the defaults here keep "price" and "rechargeType"
        // in the request even when the record lacks them.
        checkParams["price"] = receipt.price.isEmpty() ? "0" : receipt.price;
        checkParams["rechargeType"] = receipt.rechargeType.isEmpty() ? "1" : receipt.rechargeType;
        // The record's monthly values replace whatever the caller passed. The book is the
        // exception: when the record has none, the caller's "bookId" stays.
        if (receipt.isMonthly()) {
            if (!receipt.bookId.isEmpty())
                checkParams["bookId"] = receipt.bookId;
            checkParams["month"] = receipt.month;
            checkParams["givenType"] = receipt.givenType;
            checkParams["givenAmount"] = receipt.givenAmount;
            checkParams["monthlyAutoRenewSwitch"] = receipt.monthlyAutoRenewSwitch;
        }
        PelioPayLog::write(QString("发现本地存储的%1个票据，正在重新校验第%2个，票据信息为：%3")
                               .arg(stored.size())
                               .arg(n + 1)
                               .arg(receipt.description()));
        // For uid 7 and product "p1" this is "7_p1". If either is missing the text is empty rather
        // than half filled.
        const QString attribute =
            receipt.uid.isEmpty() || receipt.productId.isEmpty() ? QString() : receipt.uid + "_" + receipt.productId;
        // The callback takes copies only, because `due` and the loop's references are gone when
        // the reply arrives.
        iapReceiptCheckWithParams(checkParams, receipt,
                                  [attribute, finished, n, total = stored.size()](int code, const QJsonValue& data) {
                                      // Only kCredited counts as success for the statistics. A
                                      // receipt the server calls already used is logged as a
                                      // failure although it is settled and removed.
                                      const bool credited = code == PayCode::kCredited;
                                      Analytics::event(credited ? "120007" : "120008",
                                                       QMap<QString, QString>{{"PelioPayRechargeReceipt", attribute}});
                                      PelioPayLog::write(QString("本地票据校验结果：第%1个票据检验%2， 共%3个票据。\n "
                                                                 "resultCod=%4, resultDict=%5")
                                                             .arg(n + 1)
                                                             .arg(credited ? "成功" : "失败")
                                                             .arg(total)
                                                             .arg(code)
                                                             .arg(PelioPayLog::describe(data)));
                                      // Called for failures as well, since a receipt that did not
                                      // report would keep `done` from ever running.
                                      finished();
                                  });
    }
}

} // namespace

// Checks the stored receipts again and then judges by what is left in the store, not by the single
// verdicts. The second value handed to the completion is the number of receipts remaining, except
// that missing parameters report 0.
void retryFailedReceiptWithParams(const RequestParams& params, std::function<void(int code, int count)> completion) {
    const QList<PelioReceiptModel> stored = engine().getExistReceipts();
    const int before = static_cast<int>(stored.size());
    if (!PelioPayUtil::isNetworkExist()) {
        PelioPayLog::write(QString("无网络，重试票据请求失败,发现本地存储的%1条票据").arg(before));
        return completion(PayCode::kNoNetwork, before);
    }
    if (!PelioPayUtil::checkRequestParamsWithParams(params, kAccountKeys)) {
        PelioPayLog::write("获取余额请求缺少必传参数");
        return completion(PayCode::kMissingParameter, 0);
    }
    if (stored.isEmpty()) {
        PelioPayLog::write("本地没有存储的票据");
        return completion(PayCode::kSuccess, 0);
    }
    // Receipts already under check elsewhere are not posted again, but they count as left while
    // they are stored. If all are in that state, this callback runs at once.
    checkStoredReceipts(params, stored, [before, completion] {
        // The store is read afresh because the checks remove settled receipts. From three
        // receipts, two settled and one without a verdict leave 1, and the answer is kReceiptsLeft
        // with 1.
        const int left = static_cast<int>(engine().getExistReceipts().size());
        if (left > 0) {
            PelioPayLog::write(
                QString("本次重试票据失败，重新检测本地存储票据：发现本地存储的%1个票据。重试前的票据个数为:%2")
                    .arg(left)
                    .arg(before));
            return completion(PayCode::kReceiptsLeft, left);
        }
        PelioPayLog::write(
            QString("本次重试票据成功，重新检测本地存储票据：本地没有存储的票据。重试前的票据个数为:%1").arg(before));
        completion(PayCode::kSuccess, 0);
    });
}

void getBalanceWithParams(const RequestParams& params, PayCompletion completion) {
    if (refusedEarly(params, kAccountKeys, PayCode::kMissingParameter, "获取余额请求缺少必传参数", completion))
        return;
    // The stored receipts come first, so that the balance holds the beans they bring.
    checkStoredReceipts(params, engine().getExistReceipts(), [params, completion] {
        // Reached however the checks ended, so a failed receipt delays the balance but does not
        // prevent it. The body is built only now, which gives it the time of this post and not of
        // the original call.
        post(
            params, PelioNetWorkManager::appendingStaticParamsWithOriginUrl(PelioBalanceRequest::kPath, params),
            PelioBalanceRequest::assemblePostParams(),
            [completion](const QByteArray& body) { PelioBalanceRequest::resultHandle(body, completion); },
            [completion](const HttpReply& reply) { PelioPayUtil::handleFailure(reply, completion); });
    });
}

} // namespace pelio::PelioPaySDK
