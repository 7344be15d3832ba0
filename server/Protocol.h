#pragma once

#include "server/Messages.h"

#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace pelio::server {

// Lower-case hexadecimal MD5 of the UTF-8 bytes.
QString md5Hex(const QString& text);

// Signing and scrambling as the server does them. It shares the keys with the app but none of the signing code, so
// that a mistake on either side shows.
class Protocol {
public:
    // Takes the keys from the app's shipped configuration.
    Protocol();

    // A value of that configuration, such as key("signCatalog").
    QString key(const QString& name) const;

    // How far a request's "timestamp" may lie from the moment it arrived, either way. A signed request carries its
    // time, so one that was overheard cannot be sent again once this has passed; the margin allows for clocks that
    // differ and for attempts on several hosts with the same stamp.
    static constexpr qint64 kStampWindowSeconds = 15 * 60;
    // Whether the request's "timestamp" is whole seconds within that window.
    static bool hasFreshStamp(const Request& request);

    // Whether "sign" is the digest of the listed parameters' values, in the order of their names, and the named key.
    // When "timestamp" is among them, it must also be fresh.
    bool hasValueSignature(const Request& request, QStringList names, const QString& keyName) const;
    // Whether "key" is the digest of the account constant and a fresh "timestamp".
    bool hasAccountKey(const Request& request) const;
    // Whether "reqEncryptParam" lists all of these, that is, whether none of them came in the clear.
    static bool wasScrambled(const Request& request, const QStringList& names);

    // A scrambled parameter's clear text. Request::params has this done for the parameters that the request lists.
    std::optional<QString> unscramble(const QString& parameter) const;
    // A reply whose whole body is scrambled.
    Response scrambled(const QJsonObject& reply) const;
    // A reply whose "data" object is scrambled.
    Response withScrambledData(QJsonObject reply) const;

private:
    QByteArray scramble(const QJsonObject& object) const;

    QVariantMap m_config;
};

} // namespace pelio::server
