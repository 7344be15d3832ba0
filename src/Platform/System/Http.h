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
// Aborts the transfer that has not finished this long after now by the app's clock, however steadily its bytes come.
void limitHttpDuration(QNetworkReply* reply, Duration longest);

void clearHttpCookies();
// Those that would be sent to the address.
void clearHttpCookiesFor(const QUrl& url);

} // namespace pelio
