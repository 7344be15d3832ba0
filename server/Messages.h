#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

namespace pelio::server {

using Fields = QMap<QString, QString>;

struct Request {
    QString method;
    // Decoded, without the query.
    QString path;
    // Names in lower case.
    Fields headers;
    QByteArray body;

    // As they were sent.
    Fields query;
    Fields form;
    // Query and form together (the form wins), with the fields that "reqEncryptParam" names unscrambled.
    Fields params;

    // Who sent it: the peer's address, such as "127.0.0.1".
    QString peer;
    // When its headers arrived, in Unix seconds by the app's clock; 0 for a request made by hand, which counts as now.
    qint64 receivedAt = 0;

    // Empty when the parameter is missing.
    QString param(const QString& name) const { return params.value(name); }
    // Whether the sender's first language (Accept-Language) is English. The server's own texts are Chinese otherwise.
    bool readsEnglish() const;
    // The server's own text in the sender's language.
    QString say(const QString& chinese, const QString& english) const { return readsEnglish() ? english : chinese; }
};

struct XmlElement {
    QString name;
    Fields attributes;
    QString text;
};

struct Response {
    int status = 200;
    QByteArray contentType;
    QByteArray body;
    Fields headers;

    static Response json(const QJsonObject& object);
    // A document whose root holds these elements.
    static Response xml(const QList<XmlElement>& elements);
    static Response html(const QString& page);
    static Response bytes(const QByteArray& body, const QByteArray& contentType = "application/octet-stream");
    // The same, but only the part that the request's Range header asks for.
    static Response download(const Request& request, const QByteArray& body,
                             const QByteArray& contentType = "application/octet-stream");
    // The file with the type that its extension suggests, or 404.
    static Response file(const QString& path);
    static Response error(int status);
};

} // namespace pelio::server
