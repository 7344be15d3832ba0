// Recharges: the platform store's sandbox, the payment server's receipt checks, product lists and outside-channel
// orders, and the account at the pay server with its bean balance.
#include "server/Billing.h"
#include "server/Coupons.h"
#include "server/MoneyTrail.h"
#include "server/Site.h"

#include "CommonLibs/Utilities/Json.h"
#include "Platform/System/Clock.h"
#include "Platform/System/PropertyList.h"
#include "Platform/System/Resources.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QUuid>

#include <cmath>

namespace pelio::server {

namespace {

constexpr qint64 kHundredthsPerYuan = 100 * 100;
// What the receipt check answers when the store cannot be reached, and the app keeps the receipt to send later.
constexpr int kHeldForReview = 20113;

const QString kStorePrefix = "/sandbox/purchases";

// The product lists that the app ships, as the server offers them.
QJsonObject productLists() {
    return QJsonObject::fromVariantMap(PropertyList::read(resourcePath("payment/newProducts")).toMap());
}

std::optional<QJsonObject> storeProduct(const QString& productId, const QString& listKey) {
    for (const QJsonValue product : productLists()[listKey].toArray()) {
        if (product["productId"].toString() == productId)
            return product.toObject();
    }
    return std::nullopt;
}

// The store sells the beans of the list and the memberships of the monthly list alike.
std::optional<QJsonObject> storeProduct(const QString& productId) {
    if (auto product = storeProduct(productId, "list"))
        return product;
    return storeProduct(productId, "monthList");
}

// The body that the app scrambled whole into the form's "data".
std::optional<QJsonObject> scrambledBody(Site& site, const Request& request) {
    const std::optional<QString> clear = site.protocol().unscramble(request.form.value("data"));
    return clear ? parseJsonObject(clear->toUtf8()) : std::nullopt;
}

// The key-value signature: the listed keys that have a value, sorted, as "a=1&b=2", then the constant.
bool hasPairSignature(Site& site, const QJsonObject& body, QStringList keys, bool emptyValuesCount = false) {
    keys.sort();
    QStringList pairs;
    for (const QString& key : keys) {
        const QString value = jsonText(body.value(key));
        if (body.contains(key) && (emptyValuesCount || !value.isEmpty()))
            pairs.append(key + "=" + value);
    }
    return jsonText(body.value("sign")) == md5Hex(pairs.join('&') + site.protocol().key("signOperations"));
}

// Whether the body names a user who is logged in on its device ("imei") with its serial ("sn").
bool isGenuine(Site& site, const QString& userId, const QJsonObject& body) {
    Request asked;
    asked.params = {{"user_id", userId}, {"imei", jsonText(body.value("imei"))}, {"sn", jsonText(body.value("sn"))}};
    return !userId.isEmpty() && site.accounts().isCallerGenuine(asked);
}

Response status(Site& site, int code, const QJsonObject& data = {}) {
    return site.protocol().withScrambledData(
        {{"status", code}, {"message", code == 200 ? "ok" : "failed"}, {"data", data}});
}

QString yuan(const QJsonValue& price) {
    return price.isDouble() ? QString::number(price.toDouble(), 'g', 15) : price.toString();
}

// A receipt of the store for beans: credited once to the user who paid; the same receipt again is a duplicate. A
// monthly product's beans then buy the package of the asked months, whose outcome comes back as "spendRes".
Response receiptCheck(Site& site, const Request& request, bool monthly) {
    const std::optional<QJsonObject> body = scrambledBody(site, request);
    if (!body)
        return status(site, 10002);
    QStringList signedKeys{"imei", "productId", "receiptUid", "sn", "timestamp", "userId"};
    if (monthly)
        signedKeys += {"month", "givenType", "monthlyAutoRenewSwitch"};
    if (!hasPairSignature(site, *body, signedKeys))
        return status(site, 10003);
    const QString asker = jsonText(body->value("userId"));
    if (!isGenuine(site, asker, *body))
        return status(site, 20002);

    const QJsonObject echo{{"productId", jsonText(body->value("productId"))},
                           {"iosSession", jsonText(body->value("iosSession"))}};
    const auto receipt = site.payments().verify(QByteArray::fromBase64(jsonText(body->value("receipt")).toLatin1()));
    const std::optional<QJsonObject> product =
        receipt ? storeProduct(receipt->productId, monthly ? "monthList" : "list") : std::nullopt;
    if (!receipt || !product || receipt->productId != echo["productId"].toString())
        return status(site, 20109, echo);
    if (site.payments().isCredited(receipt->transactionId))
        return status(site, 20111, echo);
    // A receipt made before the last salvage that neither record of a credit names may be one whose credit the salvage
    // lost: the operator reviews it, and the app keeps it and asks again later, as when the store could not be reached.
    MoneyTrail trail(site.store());
    if (trail.predatesSalvage(receipt->chargedAt)) {
        trail.hold(
            "receipt", receipt->transactionId,
            {{"userId", jsonText(body->value("receiptUid")).isEmpty() ? asker : jsonText(body->value("receiptUid"))},
             {"productId", receipt->productId},
             {"price", receipt->price},
             {"chargedAt", receipt->chargedAt ? QJsonValue(*receipt->chargedAt) : QJsonValue()}});
        site.announce(
            QString("Receipt %1 was made before the last salvage and is held for review").arg(receipt->transactionId));
        return status(site, kHeldForReview, echo);
    }

    // Beans for a user who does not exist would go nowhere: the receipt is refused as of no known reader, and the app
    // keeps it for a later check.
    const QString payer = jsonText(body->value("receiptUid")).isEmpty() ? asker : jsonText(body->value("receiptUid"));
    if (!site.accounts().find(payer))
        return status(site, 20002, echo);
    const qint64 hundredths = std::llround(product->value("price").toDouble() * kHundredthsPerYuan);
    if (monthly)
        site.payments().credit(payer, hundredths);
    else
        site.payments().creditRecharge(payer, hundredths);
    site.payments().markCredited(receipt->transactionId, payer);
    addBillingEntry(site.store(), payer,
                    {.kind = BillingEntry::Kind::Recharge,
                     .beanHundredths = hundredths,
                     .yuanHundredths = std::llround(product->value("price").toDouble() * 100),
                     .channel = "store"});
    site.announce(QString("Credited %1 beans to %2").arg(hundredths / 100.0).arg(payer));
    QJsonObject data = echo;
    if (monthly) {
        const auto [state, bought] = buyPackageWithBeans(
            site, payer, static_cast<int>(jsonInteger(body->value("month"))),
            jsonText(body->value("monthlyAutoRenewSwitch")) == "1",
            request.receivedAt != 0 ? request.receivedAt : Clock::secondsSinceEpoch(), jsonText(body->value("bookId")));
        data["spendRes"] = QJsonObject{{"state", state}, {"data", bought}};
    }
    data["balance"] = static_cast<double>(site.payments().balanceOf(payer)) / 100;
    return status(site, 200, data);
}

// An offer's text in English: "600书豆" is "600 beans", "送300书券" "+300 vouchers", "加赠" "Bonus", the unit "书券"
// " vouchers" and "3个月包月" "3 months". Other texts stay as they are.
QString inEnglish(QString text) {
    static const QList<std::pair<QRegularExpression, QString>> wordings{
        {QRegularExpression("^(\\d+)书豆$"), "\\1 beans"}, {QRegularExpression("^送(\\d+)书券$"), "+\\1 vouchers"},
        {QRegularExpression("^加赠$"), "Bonus"},           {QRegularExpression("^书券$"), " vouchers"},
        {QRegularExpression("^1个月包月$"), "1 month"},    {QRegularExpression("^(\\d+)个月包月$"), "\\1 months"},
    };
    for (const auto& [pattern, wording] : wordings) {
        if (pattern.match(text).hasMatch())
            return text.replace(pattern, wording);
    }
    return text;
}

QJsonObject inEnglish(const QJsonObject& lists) {
    QJsonObject translated;
    for (auto list = lists.begin(); list != lists.end(); ++list) {
        QJsonArray products;
        for (const QJsonValue entry : list.value().toArray()) {
            QJsonObject product = entry.toObject();
            for (const char* key : {"rechargeCount", "extraPriceMessage", "rechargeDisCount", "returnName"}) {
                if (product.value(key).isString())
                    product[key] = inEnglish(product.value(key).toString());
            }
            products.append(product);
        }
        translated[list.key()] = products;
    }
    return translated;
}

Response priceList(Site& site, const Request& request) {
    const std::optional<QJsonObject> body = scrambledBody(site, request);
    if (!body)
        return status(site, 301);
    if (!hasPairSignature(site, *body, {"rechargeType", "appVer", "timestamp", "userId", "imei", "sn"}, true))
        return status(site, 302);
    return status(site, 200, request.readsEnglish() ? inEnglish(productLists()) : productLists());
}

// An order of WeChat Pay or Tolvex for a product of the channel's list, known by its price. WeChat gets the fields of
// its pay request, Tolvex one signed order text. The beans come when the payment service reports the payment: as
// many as the store gives for the price, and for a monthly package at least its price in beans.
Response outsideOrder(Site& site, const Request& request, const QString& listKey) {
    const std::optional<QJsonObject> body = scrambledBody(site, request);
    if (!body)
        return status(site, 10002);
    if (!hasPairSignature(site, *body, {"imei", "itemId", "sn", "timestamp", "userId"}))
        return status(site, 10004);
    const QString userId = jsonText(body->value("userId"));
    if (!isGenuine(site, userId, *body))
        return status(site, 20002);
    const QString item = jsonText(body->value("itemId"));
    const bool monthly = jsonText(body->value("partnerid")) == "pl_month";
    const QJsonArray list = productLists()[monthly ? "monthList" : listKey].toArray();
    const auto product =
        std::ranges::find_if(list, [&](const QJsonValue& product) { return yuan(product["price"]) == item; });
    if (product == list.end())
        return status(site, 20110);
    const qint64 rate = site.payments().outsideCredit().hundredthsPerYuan.value_or(kHundredthsPerYuan);
    const qint64 hundredths = std::llround(product->toObject()["price"].toDouble() * static_cast<double>(rate));
    const QString order =
        site.payments().createOutsideOrder(userId, item, hundredths, listKey == "wxList" ? "wechat" : "tolvex");
    if (listKey == "wxList") {
        QJsonObject payRequest{{"partnerId", "1900000109"},
                               {"prepayId", order},
                               {"package", "Sign=WXPay"},
                               {"nonceStr", order.left(16)},
                               {"timestamp", QString::number(request.receivedAt)}};
        payRequest["sign"] = site.payments().outsideOrderSeal(Payments::payRequestText(payRequest));
        return status(site, 200, {{"orderId", order}, {"payInfo", payRequest}});
    }
    const QString orderText = QString("order=%1&amount=%2").arg(order, item);
    return status(
        site, 200,
        {{"orderId", order}, {"payInfo", orderText + "&sign=" + site.payments().outsideOrderSeal(orderText)}});
}

// A Tolvex order text whose seal holds, without the seal; none otherwise.
std::optional<QString> sealedTolvexOrder(Site& site, const QString& text) {
    const qsizetype at = text.lastIndexOf("&sign=");
    if (at <= 0 || !site.payments().hasOutsideOrderSeal(text.left(at), text.mid(at + 6)))
        return std::nullopt;
    return text.left(at);
}

// What the stand-ins of the payment programs report: the order that the reader paid, for beans or for the partner
// platform's vouchers.
Response outsidePayment(Site& site, const Request& request, const QString& orderKey) {
    const QJsonObject report = QJsonDocument::fromJson(request.body).object();
    QString order = report.value(orderKey).toString();
    const QString orderText = order;
    if (orderKey == "order")
        order = QUrlQuery(order).queryItemValue("order");
    if (site.partner().payHandOff(order)) {
        site.announce(MoneyTrail(site.store()).isHeld("partnerOrder", order)
                          ? QString("Partner platform recharge reported for order %1: it was handed over before the "
                                    "last salvage and is held for review")
                                .arg(order)
                          : QString("Partner platform recharge paid for order %1").arg(order));
        return Response::json({{"ok", true}});
    }
    // The payment app takes an order of the payment server only with the server's seal, as the real ones do: one
    // that the app made up, or changed, is refused before any money moves.
    const bool sealed = orderKey == "order" ? sealedTolvexOrder(site, orderText).has_value()
                                            : site.payments().hasOutsideOrderSeal(Payments::payRequestText(report),
                                                                                  jsonText(report.value("sign")));
    if (!sealed) {
        site.announce(
            QString("Outside payment refused for order %1: the order does not carry the server's seal").arg(order));
        return Response::error(403);
    }
    const QString before = site.payments().outsideOrder(order)["state"].toString();
    const Payments::Report taken = order.isEmpty() ? Payments::Report::Unknown : site.payments().reportPayment(order);
    if (taken == Payments::Report::Unknown)
        return Response::error(404);
    // What the reader can check the balance against.
    const QJsonObject after = site.payments().outsideOrder(order);
    if (taken == Payments::Report::Held)
        site.announce(QString("Outside payment reported for order %1: it was made before the last salvage and is held "
                              "for review")
                          .arg(order));
    else if (before != "open")
        site.announce(QString("Outside payment reported again for order %1: nothing more is credited").arg(order));
    else if (after["state"] == "credited")
        site.announce(QString("Outside payment reported for order %1: credited %2 beans to %3")
                          .arg(order)
                          .arg(static_cast<double>(after["hundredths"].toInteger()) / 100)
                          .arg(after["userId"].toString()));
    else
        site.announce(QString("Outside payment reported for order %1: its beans are not credited yet").arg(order));
    return Response::json({{"ok", true}});
}

Response iap(Site& site, const Request& request) {
    if (request.query.value("method") == "orderCreate")
        return receiptCheck(site, request, false);
    if (request.query.value("method") == "monthOrderCreate")
        return receiptCheck(site, request, true);
    return Response::error(404);
}

// The channels a user may recharge through: the store, WeChat Pay and Tolvex, and the partner platform's own pages
// while its books are switched on.
Response rechargeList(Site& site, const Request& request) {
    const std::optional<QJsonObject> body = scrambledBody(site, request);
    if (!body)
        return status(site, 10002);
    if (!hasPairSignature(site, *body, {"userId", "imei", "sn", "timestamp"}))
        return status(site, 10003);
    if (!isGenuine(site, jsonText(body->value("userId")), *body))
        return status(site, 20002);
    // The mode ids of the store, WeChat Pay and Tolvex.
    const QJsonArray modes{QJsonObject{{"name", request.say("商店", "Store")}, {"modeId", "6"}},
                           QJsonObject{{"name", request.say("微信", "WeChat")}, {"modeId", "4"}},
                           QJsonObject{{"name", "Tolvex"}, {"modeId", "1"}}};
    const bool partner = site.appInfo().value("configinfo").toObject().value("enableMiguBook").toBool();
    return status(site, 200,
                  {{"payModes", modes}, {"miguPay", partner ? 1 : 0}, {"hints", QJsonObject{{"FBHintBottom", ""}}}});
}

Response info(Site& site, const Request& request) {
    if (request.query.value("method") == "priceList")
        return priceList(site, request);
    if (request.query.value("method") == "rechargeList")
        return rechargeList(site, request);
    return Response::error(404);
}

// The account at the pay server; its replies are scrambled whole.
Response accountInfo(Site& site, const Request& request) {
    if (!site.protocol().hasValueSignature(request, {"user_id", "resEncryptType", "timestamp"}, "signUserInfo"))
        return site.protocol().scrambled({{"state", 302}});
    if (!site.accounts().isCallerGenuine(request))
        return site.protocol().scrambled({{"state", 304}});
    const QString userId = request.param("user_id");
    site.payments().balanceRead(userId);
    const double balance = static_cast<double>(site.payments().balanceOf(userId)) / 100;
    const qint64 now = Clock::secondsSinceEpoch();
    // How many coupons the reader holds, neither spent nor expired.
    const qsizetype coupons = Coupons(site.store()).usable(userId, now).size();
    return site.protocol().scrambled({{"state", 200},
                                      {"data", QJsonObject{{"userInfo", QJsonObject{{"balance", balance}}},
                                                           {"monthlyInfo", monthlyInfoOf(site, userId, now)},
                                                           {"beanInfo", QJsonObject{{"beanNum", coupons}}}}}});
}

Response accountSettings(Site& site, const Request& request) {
    if (!site.protocol().hasValueSignature(request, {"user_id", "resEncryptType", "timestamp", "imei", "sn"},
                                           "signUserInfo"))
        return site.protocol().scrambled({{"state", 302}});
    if (!site.accounts().isCallerGenuine(request))
        return site.protocol().scrambled({{"state", 304}});
    if (request.param("params").isEmpty())
        return site.protocol().scrambled({{"state", 401}});
    const std::optional<QJsonObject> settings = parseJsonObject(request.param("params").toUtf8());
    if (!settings || !Protocol::wasScrambled(request, {"user_id", "params"}))
        return site.protocol().scrambled({{"state", 402}});
    // The only setting is the membership's renewal, "1" on and "0" off.
    const QString renews = jsonText(settings->value("monthlyAutoRenewSwitch"));
    if (renews != "0" && renews != "1")
        return site.protocol().scrambled({{"state", 403}});
    const QString userId = request.param("user_id");
    switch (site.membership().typeOf(userId, Clock::secondsSinceEpoch())) {
    case 0:
        return site.protocol().scrambled({{"state", 421}});
    case 2:
        return site.protocol().scrambled({{"state", 422}});
    default:
        break;
    }
    site.membership().setAutoRenew(userId, renews == "1");
    return site.protocol().scrambled({{"state", 200}, {"data", QJsonObject{{"monthlyAutoRenewSwitch", renews}}}});
}

} // namespace

std::optional<Response> balanceRead(Site& site, const Request& request) {
    const QString timestamp = request.form.value("timestamp");
    if (timestamp.isEmpty() || request.form.value("key") != md5Hex(site.protocol().key("signBalance") + timestamp))
        return std::nullopt;
    // The amount is written in beans to the hundredth, from whole hundredths.
    const auto document = [](const QString& rest) {
        const QString xml = QString(R"(<?xml version="1.0" encoding="UTF-8"?><root><serverinfo state="200">)"
                                    R"(<message>ok</message></serverinfo>%1</root>)")
                                .arg(rest);
        return Response::bytes(xml.toUtf8(), "text/xml; charset=utf-8");
    };
    Request asked;
    asked.params = {{"user_id", request.query.value("user_id")},
                    {"imei", request.query.value("imei")},
                    {"sn", request.query.value("sn")}};
    if (!site.accounts().isCallerGenuine(asked))
        return document(R"(<Validate state="0" message="identity refused"/>)");
    const QString userId = request.query.value("user_id");
    site.payments().balanceRead(userId);
    const qint64 hundredths = site.payments().balanceOf(userId);
    const QString amount = QString("%1.%2").arg(hundredths / 100).arg(hundredths % 100, 2, 10, QChar('0'));
    return document(QString(R"(<Validate state="1" message="ok"/><Wallet balance="%1"/>)").arg(amount));
}

namespace {

// The platform store's own server: what a product costs, and the charge that makes a receipt.
Response storeProducts(Site&, const Request& request) {
    QJsonArray products;
    for (const QString& id : request.param("productIds").split(',', Qt::SkipEmptyParts)) {
        if (const auto product = storeProduct(id))
            products.append(
                QJsonObject{{"productId", id},
                            {"title", request.readsEnglish() ? inEnglish((*product)["rechargeCount"].toString())
                                                             : (*product)["rechargeCount"].toString()},
                            {"price", yuan((*product)["price"])}});
    }
    return Response::json({{"products", products}});
}

Response storeCharge(Site& site, const Request& request) {
    const QString transaction = request.param("transactionId");
    const auto product = storeProduct(request.param("productId"));
    if (transaction.isEmpty() || !product)
        return Response::error(400);
    const QByteArray receipt =
        site.payments().charge(transaction, request.param("productId"), yuan((*product)["price"]));
    return Response::json({{"receipt", QString::fromLatin1(receipt.toBase64())}});
}

} // namespace

void addPaymentEndpoints(Site& site) {
    site.route("/api/ios/iap", iap);
    site.route("/api/ios/info", info);
    site.route("/api/ios/wxiospay",
               [](Site& site, const Request& request) { return outsideOrder(site, request, "wxList"); });
    site.route("/api/ios/vrniospay",
               [](Site& site, const Request& request) { return outsideOrder(site, request, "vrnList"); });
    site.route("/sandbox/wechat/pay",
               [](Site& site, const Request& request) { return outsidePayment(site, request, "prepayId"); });
    site.route("/sandbox/tolvex/pay",
               [](Site& site, const Request& request) { return outsidePayment(site, request, "order"); });
    site.publishAddress("tolvexApiHost", "/sandbox/tolvex");
    site.route("/iosapi/userinfo/info", accountInfo);
    site.route("/iosapi/userinfo/set", accountSettings);

    site.route(kStorePrefix + "/products", storeProducts);
    site.route(kStorePrefix + "/charge", storeCharge);
    site.publishAddress("storeApiHost", kStorePrefix);
}

} // namespace pelio::server
