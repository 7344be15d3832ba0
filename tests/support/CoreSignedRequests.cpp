#include "support/CoreSignedRequests.h"

#include "CommonLibs/Utilities/Json.h"
#include "CommonLibs/Utilities/Scrambler.h"
#include "Platform/System/Clock.h"

#include <QJsonDocument>
#include <QUrlQuery>

namespace pelio::test {
namespace {

using server::Request;
using server::Site;

QString deviceOf(const QString& userId) {
    return "device-" + userId;
}

// The serial of every reader's login here, which their requests carry unless they name another.
constexpr const char* kSerial = "serial";

QString stamp() {
    return QString::number(Clock::secondsSinceEpoch());
}

} // namespace

QByteArray formOf(const FormFields& fields) {
    QUrlQuery form;
    for (const auto& [name, value] : fields)
        form.addQueryItem(name, QString::fromUtf8(QUrl::toPercentEncoding(value)));
    return form.toString(QUrl::FullyEncoded).toUtf8();
}

QByteArray wireFormOf(Keys keys, const Request& request) {
    const QString key = keys.key("scrambleRequestKey");
    const QStringList scrambled = request.param("reqEncryptParam").split(u':', Qt::SkipEmptyParts);
    FormFields fields;
    for (const auto& [name, value] : request.params.asKeyValueRange()) {
        const auto hidden = Scrambler::scramble(value.toUtf8(), key).value_or(QByteArray());
        fields.append({name, scrambled.contains(name) ? QString::fromLatin1(hidden.toBase64()) : value});
    }
    return formOf(fields);
}

Request signedRequest(Keys keys, const QString& path, server::Fields params, QStringList signedNames,
                      const QString& keyName, const QStringList& scrambledNames) {
    if (!params.contains("sn"))
        params.insert("sn", kSerial);
    params.insert("timestamp", stamp());
    params.insert("resEncryptType", "1");
    params.insert("reqEncryptParam", scrambledNames.join(u':'));
    signedNames.sort();
    QString text;
    for (const QString& name : signedNames)
        text += params.value(name);
    params.insert("sign", server::md5Hex(text + keys.key(keyName)));
    return {.method = "POST", .path = path, .params = params, .receivedAt = Clock::secondsSinceEpoch()};
}

QString addReader(Site& site, const QString& userId) {
    site.accounts().save({.id = userId, .phone = "139" + userId.rightJustified(8, u'0')});
    site.accounts().logIn(deviceOf(userId), userId, kSerial);
    return deviceOf(userId);
}

Request buyRequest(Keys keys, const QString& userId, const QString& bookId, const QString& chapterId,
                   const QString& price, const QString& buyType, int count, int discount) {
    server::Fields params{{"user_id", userId},  {"imei", deviceOf(userId)}, {"bookId", bookId},
                          {"buyType", buyType}, {"chapter", chapterId},     {"price", price}};
    if (buyType == "batch") {
        params.insert("chapterCount", QString::number(count));
        params.insert("discount", QString::number(discount));
    }
    return signedRequest(keys, "/iosapi/buy/index", params,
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

Request membershipRequest(Keys keys, const QString& userId, int month, const QString& price) {
    return signedRequest(keys, "/iosapi/month/buy",
                         {{"user_id", userId},
                          {"imei", deviceOf(userId)},
                          {"month", QString::number(month)},
                          {"price", price},
                          {"monthlyAutoRenewSwitch", "0"},
                          {"givenType", "0"}},
                         {"user_id", "month", "price", "resEncryptType", "timestamp"}, "signMonthly",
                         {"user_id", "month", "price", "monthlyAutoRenewSwitch", "givenType"});
}

Request packageAddressRequest(Keys keys, const QString& userId, const QString& bookId, const QString& type) {
    return signedRequest(keys, "/iosapi/chapter/downurl",
                         {{"user_id", userId}, {"imei", deviceOf(userId)}, {"bookId", bookId}, {"type", type}},
                         {"bookId", "timestamp", "type", "user_id"}, "signOfflinePackage", {});
}

Request catalogueRequest(Keys keys, const QString& userId, const QString& bookId, const QString& device) {
    return signedRequest(
        keys, "/iosapi/book/chapterlist",
        {{"user_id", userId}, {"imei", device.isEmpty() ? deviceOf(userId) : device}, {"bookId", bookId}},
        {"bookId", "timestamp", "user_id"}, "signCatalog", {"bookId", "timestamp", "user_id"});
}

FormFields outsideLoginForm(Keys keys, const QString& platform, const QString& token, const QString& device,
                            const QString& serial) {
    const QString time = stamp();
    const QString md5Key =
        server::md5Hex("8000000" + device + serial + "3" + platform + token + keys.key("signAccount") + time);
    return {{"user_id", "8000000"}, {"imei", device}, {"sn", serial},      {"type", "3"},
            {"tptype", platform},   {"tpid", token},  {"timestamp", time}, {"md5_key", md5Key}};
}

FormFields partnerTokenForm(Keys keys, const QString& partnerUser) {
    const QString redirect = keys.key("mobileSiteUrl");
    const QString code = server::md5Hex("client_id=pelio&client_secret=" + keys.key("partnerClientSecret") +
                                        "&redirect_uri=" + redirect + "&grant_type=authorization_3rdcode&e_c=K5917243" +
                                        "&e_uid=" + partnerUser + "&e_ca=MD5");
    return {{"client_id", "pelio"}, {"redirect_uri", redirect}, {"grant_type", "authorization_3rdcode"},
            {"code", code},         {"e_c", "K5917243"},        {"e_uid", partnerUser},
            {"e_ca", "MD5"}};
}

QJsonObject replyOf(Keys keys, const server::Response& response) {
    const QString key = keys.key("scrambleReplyKey");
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
