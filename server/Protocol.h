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

    // Whether "sign" is the digest of the listed parameters' values, in the order of their names, and the named key.
    bool hasValueSignature(const Request& request, QStringList names, const QString& keyName) const;
    // Whether "key" is the digest of the account constant and "timestamp".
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
