#include "server/OutsideTokens.h"

#include "server/ServerKeys.h"

#include "Platform/System/Clock.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace pelio::server::OutsideTokens {

namespace {

// The id, the end, the device's tag, the token's own random part and the signature.
constexpr int kParts = 5;

QByteArray signingKey() {
    static const QByteArray key = serverKey("outsideAccountKey");
    return key;
}

QByteArray signature(const QString& purpose, const QString& id, qint64 expiresAt, const QString& device,
                     const QString& nonce) {
    const QString text = QStringList{purpose, id, QString::number(expiresAt), device, nonce}.join(u'\n');
    return QMessageAuthenticationCode::hash(text.toUtf8(), signingKey(), QCryptographicHash::Sha256).toHex();
}

// Takes as long for a signature that is wrong in its first byte as for one wrong in its last.
bool sameBytes(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size())
        return false;
    char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<char>(a[i] ^ b[i]);
    return difference == 0;
}

// Two grants to the same device in the same second are two tokens, each good for a login of its own.
QString made(const QString& purpose, const QString& id, const QString& device, qint64 expiresAt) {
    if (signingKey().isEmpty() || id.isEmpty() || id.contains(u'.') || device.isEmpty())
        return {};
    const QString nonce = QString::number(QRandomGenerator::system()->generate64(), 16);
    return QStringList{id, QString::number(expiresAt), device, nonce,
                       QString::fromLatin1(signature(purpose, id, expiresAt, device, nonce))}
        .join(u'.');
}

} // namespace

QString deviceTag(const QString& device) {
    constexpr int kTagLength = 16;
    return QString::fromLatin1(
        QCryptographicHash::hash(device.toUtf8(), QCryptographicHash::Sha256).toHex().left(kTagLength));
}

QString issue(const QString& purpose, const QString& id, const QString& device) {
    return made(purpose, id, deviceTag(device), Clock::secondsSinceEpoch() + kValidSeconds);
}

QString reissue(const QString& purpose, const Vouched& vouched) {
    return made(purpose, vouched.id, vouched.device, vouched.expiresAt);
}

std::optional<Vouched> check(const QString& purpose, const QString& token) {
    const QStringList parts = token.split(u'.');
    if (signingKey().isEmpty() || parts.size() != kParts)
        return std::nullopt;
    bool isNumber = false;
    Vouched vouched{
        .id = parts[0], .device = parts[2], .expiresAt = parts[1].toLongLong(&isNumber), .signature = parts[4]};
    if (!isNumber || vouched.id.isEmpty() ||
        !sameBytes(vouched.signature.toLatin1(),
                   signature(purpose, vouched.id, vouched.expiresAt, vouched.device, parts[3])) ||
        vouched.expiresAt <= Clock::secondsSinceEpoch())
        return std::nullopt;
    return vouched;
}

std::optional<QString> idIn(const QString& purpose, const QString& token) {
    const auto vouched = check(purpose, token);
    return vouched ? std::optional(vouched->id) : std::nullopt;
}

bool useOnce(Store& store, const Vouched& vouched) {
    // Kept until the token would have run out anyway.
    constexpr const char* kUsed = "spentOutsideTokens";
    if (!store.get(kUsed, vouched.signature).isEmpty())
        return false;
    store.put(kUsed, vouched.signature, {{"until", vouched.expiresAt}});
    return true;
}

QString serviceOfLoginType(const QString& platform) {
    if (platform == "1")
        return "weibo";
    if (platform == "2")
        return "wechat";
    if (platform == "3")
        return "qq";
    return {};
}

} // namespace pelio::server::OutsideTokens
