#pragma once

#include "Platform/System/Clock.h"

class QNetworkReply;
class QNetworkRequest;
class QByteArray;
class QUrl;

namespace pelio {

// Starts a transfer on the app's one HTTP client; main thread only. Only http and https are spoken (also after a
// redirect), certificates are checked, and without a network the reply fails. The reply counts as an Activity until it
// has finished, and always finishes later, never inside this call. The caller deletes it (deleteLater).
QNetworkReply* startHttp(const QNetworkRequest& request, const QByteArray& method, const QByteArray& body);
QNetworkReply* startHttpGet(const QNetworkRequest& request);
// Whether a reply that reports no error lost its connection before the last byte of its body: the client may take a
// connection that closed early for the end of the reply. Told by the length that the server announced, which only an
// uncompressed body can be held against. `received` is the size of the body read.
bool endedShort(const QNetworkReply& reply, qint64 received);
// Aborts the transfer that has not finished this long after now by the app's clock, however steadily its bytes come.
void limitHttpDuration(QNetworkReply* reply, Duration longest);

void clearHttpCookies();
// Those that would be sent to the address.
void clearHttpCookiesFor(const QUrl& url);

} // namespace pelio
