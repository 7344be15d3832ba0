#include "support/CoreSignedRequests.h"

#include "CommonLibs/Utilities/Json.h"
#include "CommonLibs/Utilities/Scrambler.h"
#include "Platform/System/Clock.h"

#include <QJsonDocument>

namespace pelio::test {
namespace {

using server::Request;
using server::Site;

QString deviceOf(const QString& userId) {
    return "device-" + userId;
}

QString stamp() {
    return QString::number(Clock::secondsSinceEpoch());
}

} // namespace

Request signedRequest(const Site& site, const QString& path, server::Fields params, QStringList signedNames,
                      const QString& keyName, const QStringList& scrambledNames) {
    params.insert("timestamp", stamp());
    params.insert("resEncryptType", "1");
    params.insert("reqEncryptParam", scrambledNames.join(u':'));
    signedNames.sort();
    QString text;
    for (const QString& name : signedNames)
        text += params.value(name);
    params.insert("sign", server::md5Hex(text + site.protocol().key(keyName)));
    return {.method = "POST", .path = path, .params = params, .receivedAt = Clock::secondsSinceEpoch()};
}

QString addReader(Site& site, const QString& userId) {
    site.accounts().save({.id = userId, .phone = "139" + userId.rightJustified(8, u'0')});
    site.accounts().logIn(deviceOf(userId), userId);
    return deviceOf(userId);
}

Request buyRequest(const Site& site, const QString& userId, const QString& bookId, const QString& chapterId,
                   const QString& price, const QString& buyType, int count, int discount) {
    server::Fields params{{"user_id", userId},  {"imei", deviceOf(userId)}, {"bookId", bookId},
                          {"buyType", buyType}, {"chapter", chapterId},     {"price", price}};
    if (buyType == "batch") {
        params.insert("chapterCount", QString::number(count));
        params.insert("discount", QString::number(discount));
    }
    return signedRequest(site, "/iosapi/buy/index", params,
                         {"bookId", "buyType", "resEncryptType", "timestamp", "user_id"}, "signBuy",
                         {"user_id", "price"});
}

Request receiptCheckRequest(Site& site, const QString& userId, const QString& transactionId, const QString& productId,
                            const QString& payer) {
    const QByteArray receipt = site.payments().charge(transactionId, productId, "6");
    QJsonObject body{{"imei", deviceOf(userId)},
                     {"productId", productId},
                     {"receiptUid", payer.isEmpty() ? userId : payer},
                     {"sn", "serial"},
                     {"timestamp", stamp()},
                     {"userId", userId},
                     {"receipt", QString::fromLatin1(receipt.toBase64())}};
    QStringList pairs;
    for (const QString& key : {"imei", "productId", "receiptUid", "sn", "timestamp", "userId"})
        pairs.append(key + u'=' + body.value(key).toString());
    body.insert("sign", server::md5Hex(pairs.join(u'&') + site.protocol().key("signOperations")));
    const QByteArray scrambled =
        Scrambler::scramble(toJsonText(body).toUtf8(), site.protocol().key("scrambleRequestKey")).value_or("");
    return {.method = "POST",
            .path = "/api/ios/iap",
            .query = {{"method", "orderCreate"}},
            .form = {{"data", QString::fromLatin1(scrambled.toBase64())}},
            .receivedAt = Clock::secondsSinceEpoch()};
}

Request membershipRequest(const Site& site, const QString& userId, int month, const QString& price) {
    return signedRequest(site, "/iosapi/month/buy",
                         {{"user_id", userId},
                          {"imei", deviceOf(userId)},
                          {"month", QString::number(month)},
                          {"price", price},
                          {"monthlyAutoRenewSwitch", "0"},
                          {"givenType", "0"}},
                         {"user_id", "month", "price", "resEncryptType", "timestamp"}, "signMonthly",
                         {"user_id", "month", "price", "monthlyAutoRenewSwitch", "givenType"});
}

Request packageAddressRequest(const Site& site, const QString& userId, const QString& bookId, const QString& type) {
    return signedRequest(site, "/iosapi/chapter/downurl",
                         {{"user_id", userId}, {"imei", deviceOf(userId)}, {"bookId", bookId}, {"type", type}},
                         {"bookId", "timestamp", "type", "user_id"}, "signOfflinePackage", {});
}

Request catalogueRequest(const Site& site, const QString& userId, const QString& bookId, const QString& device) {
    return signedRequest(
        site, "/iosapi/book/chapterlist",
        {{"user_id", userId}, {"imei", device.isEmpty() ? deviceOf(userId) : device}, {"bookId", bookId}},
        {"bookId", "timestamp", "user_id"}, "signCatalog", {"bookId", "timestamp", "user_id"});
}

QJsonObject replyOf(const Site& site, const server::Response& response) {
    const QString key = site.protocol().key("scrambleReplyKey");
    if (auto whole = parseJsonObject(response.body)) {
        if (whole->value("data").isString()) {
            const QByteArray data = QByteArray::fromBase64(whole->value("data").toString().toLatin1());
            whole->insert("data",
                          parseJsonObject(Scrambler::unscramble(data, key).value_or("")).value_or(QJsonObject()));
        }
        return *whole;
    }
    return parseJsonObject(Scrambler::unscramble(response.body, key).value_or("")).value_or(QJsonObject());
}

} // namespace pelio::test
