#pragma once

#include "server/Site.h"

#include <QJsonObject>

// Requests to the local server's handlers, signed and scrambled as the app makes them, for tests and benches that
// call Site::handle() without a connection; and the replies read back.
namespace pelio::test {

// A request signed with the value signature: the named parameters' values in the order of their names, then the key.
// The scrambled ones are listed as such; Site::handle() takes them as clear text, as the connection hands them over.
server::Request signedRequest(const server::Site& site, const QString& path, server::Fields params,
                              QStringList signedNames, const QString& keyName, const QStringList& scrambledNames);

// A reader who can buy: an account with a phone, logged in on a device of its own named "device-<id>".
QString addReader(server::Site& site, const QString& userId);

// A purchase of a chapter ("chapter"), of a batch of `count` from it at `discount` ("batch"), or of the book ("full").
server::Request buyRequest(const server::Site& site, const QString& userId, const QString& bookId,
                           const QString& chapterId, const QString& price, const QString& buyType = "chapter",
                           int count = 0, int discount = 100);
// The receipt check of a store recharge of the product, paid by the user unless another payer is named.
server::Request receiptCheckRequest(server::Site& site, const QString& userId, const QString& transactionId,
                                    const QString& productId, const QString& payer = {});
// A month of membership bought with beans.
server::Request membershipRequest(const server::Site& site, const QString& userId, int month, const QString& price);

// The address of a book's offline package, whole ("2") or its free chapters ("1"), asked by the user.
server::Request packageAddressRequest(const server::Site& site, const QString& userId, const QString& bookId,
                                      const QString& type);

// The catalogue of a book, asked by the user from their device or from another one.
server::Request catalogueRequest(const server::Site& site, const QString& userId, const QString& bookId,
                                 const QString& device = {});

// The reply of a request that scrambles its whole body, or only its "data" (which comes back unscrambled).
QJsonObject replyOf(const server::Site& site, const server::Response& response);

} // namespace pelio::test
