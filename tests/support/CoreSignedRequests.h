#pragma once

#include "server/Site.h"

#include <QJsonObject>

// Requests to the local server's handlers, signed and scrambled as the app makes them, for tests and benches that
// call Site::handle() without a connection or send them over HTTP; and the replies read back.
namespace pelio::test {

// The keys that a request is signed and scrambled with: those of a site in this process, or the shipped ones, which a
// server in a process of its own reads as well.
class Keys {
public:
    // Implicit, so that a site or a protocol can be handed to any request below.
    Keys(const server::Site& site) : m_protocol(site.protocol()) {}
    Keys(const server::Protocol& protocol) : m_protocol(protocol) {}

    const server::Protocol& protocol() const { return m_protocol; }
    QString key(const QString& name) const { return m_protocol.key(name); }

private:
    const server::Protocol& m_protocol;
};

using FormFields = QList<std::pair<QString, QString>>;

// A form body with every value percent-encoded.
QByteArray formOf(const FormFields& fields);
// The body that the app sends for a request: what it lists as scrambled goes scrambled.
QByteArray wireFormOf(Keys keys, const server::Request& request);

// A request signed with the value signature: the named parameters' values in the order of their names, then the key.
// The scrambled ones are listed as such; Site::handle() takes them as clear text, as the connection hands them over.
// Without an "sn" of its own it carries the serial of the logins of addReader().
server::Request signedRequest(Keys keys, const QString& path, server::Fields params, QStringList signedNames,
                              const QString& keyName, const QStringList& scrambledNames);

// A reader who can buy: an account with a phone, logged in on a device of its own named "device-<id>" with the serial
// "serial".
QString addReader(server::Site& site, const QString& userId);

// A purchase of a chapter ("chapter"), of a batch of `count` from it at `discount` ("batch"), or of the book ("full").
server::Request buyRequest(Keys keys, const QString& userId, const QString& bookId, const QString& chapterId,
                           const QString& price, const QString& buyType = "chapter", int count = 0, int discount = 100);
// The receipt check of a store recharge of the product, paid by the user unless another payer is named.
server::Request receiptCheckRequest(server::Site& site, const QString& userId, const QString& transactionId,
                                    const QString& productId, const QString& payer = {});
// A month of membership bought with beans.
server::Request membershipRequest(Keys keys, const QString& userId, int month, const QString& price);

// The address of a book's offline package, whole ("2") or its free chapters ("1"), asked by the user.
server::Request packageAddressRequest(Keys keys, const QString& userId, const QString& bookId, const QString& type);

// The catalogue of a book, asked by the user from their device or from another one.
server::Request catalogueRequest(Keys keys, const QString& userId, const QString& bookId, const QString& device = {});

// An outside-account login as the app sends it from the device with its serial: "tpid" is the token of the platform's
// sandbox.
FormFields outsideLoginForm(Keys keys, const QString& platform, const QString& token, const QString& device,
                            const QString& serial);
// What the partner platform is asked for a token with: the code that the shipped client secret makes for the partner
// user, with whatever else the caller offers as proof of the reader's login.
FormFields partnerTokenForm(Keys keys, const QString& partnerUser);

// The reply of a request that scrambles its whole body, or only its "data" (which comes back unscrambled).
QJsonObject replyOf(Keys keys, const server::Response& response);

} // namespace pelio::test
