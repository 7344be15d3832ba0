#include "server/OutsideTokens.h"

#include "Platform/System/PropertyList.h"
#include "Platform/System/Resources.h"

#include <QMessageAuthenticationCode>

namespace pelio::server::OutsideTokens {

namespace {

constexpr const char* kSettings = "server/Sandboxes.plist";
constexpr const char* kKeyName = "outsideAccountKey";

QByteArray signingKey() {
    static const QByteArray key = [] {
        const QVariantMap settings = PropertyList::read(resourcePath(kSettings)).toMap();
        if (!settings.contains(kKeyName))
            reportMissingResource("setting", kKeyName);
        return settings.value(kKeyName).toString().trimmed().toUtf8();
    }();
    return key;
}

QByteArray signature(const QString& purpose, const QString& id) {
    return QMessageAuthenticationCode::hash((purpose + u'\n' + id).toUtf8(), signingKey(), QCryptographicHash::Sha256)
        .toHex();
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

} // namespace

QString issue(const QString& purpose, const QString& id) {
    if (signingKey().isEmpty() || id.isEmpty())
        return {};
    return id + u'.' + QString::fromLatin1(signature(purpose, id));
}

std::optional<QString> idIn(const QString& purpose, const QString& token) {
    const qsizetype dot = token.lastIndexOf(u'.');
    if (signingKey().isEmpty() || dot <= 0)
        return std::nullopt;
    const QString id = token.left(dot);
    if (!sameBytes(token.mid(dot + 1).toLatin1(), signature(purpose, id)))
        return std::nullopt;
    return id;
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
