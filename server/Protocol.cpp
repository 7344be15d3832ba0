/*
 * Checks the signatures of requests and scrambles replies, with keys read once from the app's
 * configuration when a Protocol is made. The signature checks rebuild the digest from the
 * request's own parameters and compare it, refusing a stale timestamp first. Requests and replies
 * use different scrambling keys, so unscramble does not undo scramble.
 */
#include "server/Protocol.h"

#include "CommonLibs/Utilities/Json.h"
#include "CommonLibs/Utilities/Scrambler.h"
#include "Platform/System/Clock.h"
#include "Platform/System/PropertyList.h"
#include "Platform/System/Resources.h"

#include <QCryptographicHash>

namespace pelio::server {

QString md5Hex(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

Protocol::Protocol() : m_config(PropertyList::read(resourcePath("config/AppConfigInfo.plist")).toMap()) {}

QString Protocol::key(const QString& name) const {
    if (!m_config.contains(name))
        reportMissingResource("setting", name);
    // Trimmed because stray white space around a value in the configuration would change each
    // digest made with it.
    return m_config.value(name).toString().trimmed();
}

bool Protocol::hasFreshStamp(const Request& request) {
    bool isNumber = false;
    const qint64 stamp = request.param("timestamp").toLongLong(&isNumber);
    // The arrival time is preferred, so that time spent waiting in the server does not age the
    // stamp.
    const qint64 now = request.receivedAt > 0 ? request.receivedAt : Clock::secondsSinceEpoch();
    return isNumber && std::abs(now - stamp) <= kStampWindowSeconds;
}

bool Protocol::hasValueSignature(const Request& request, QStringList names, const QString& keyName) const {
    if (names.contains("timestamp") && !hasFreshStamp(request))
        return false;
    // Sorted by name, while the values are what gets joined, without separators: b=2 and a=1 sign
    // as "12" followed by the key.
    names.sort();
    QString signedText;
    for (const QString& name : names)
        signedText += request.param(name);
    return request.param("sign") == md5Hex(signedText + key(keyName));
}

bool Protocol::hasAccountKey(const Request& request) const {
    const QString timestamp = request.param("timestamp");
    return hasFreshStamp(request) && request.param("key") == md5Hex(key("signAccount") + timestamp);
}

bool Protocol::wasScrambled(const Request& request, const QStringList& names) {
    const QStringList listed = request.param("reqEncryptParam").split(u':');
    return std::ranges::all_of(names, [&](const QString& name) { return listed.contains(name); });
}

std::optional<QString> Protocol::unscramble(const QString& parameter) const {
    // Strict decoding: a stray character fails the whole parameter instead of being skipped.
    const auto decoded = QByteArray::fromBase64Encoding(parameter.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto clear = decoded ? Scrambler::unscramble(*decoded, key("scrambleRequestKey")) : std::nullopt;
    if (!clear)
        return std::nullopt;
    return QString::fromUtf8(*clear);
}

QByteArray Protocol::scramble(const QJsonObject& object) const {
    return Scrambler::scramble(toJsonText(object).toUtf8(), key("scrambleReplyKey")).value_or(QByteArray());
}

Response Protocol::scrambled(const QJsonObject& reply) const {
    return Response::bytes(scramble(reply));
}

Response Protocol::withScrambledData(QJsonObject reply) const {
    // Base64, since a JSON string cannot carry raw bytes. A missing "data" is sent as a scrambled
    // empty object.
    reply["data"] = QString::fromLatin1(scramble(reply.value("data").toObject()).toBase64());
    return Response::json(reply);
}

} // namespace pelio::server
