#include "Platform/Services/Sandbox.h"

#include "Platform/System/Http.h"

#include <QJsonDocument>
#include <QNetworkReply>

namespace pelio {

void postToSandbox(const QString& address, const QJsonObject& call) {
    constexpr int kTimeoutMs = 10'000;
    if (address.isEmpty())
        return;
    QNetworkRequest request{QUrl(address)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    request.setTransferTimeout(kTimeoutMs);
    QNetworkReply* reply = startHttp(request, "POST", QJsonDocument(call).toJson(QJsonDocument::Compact));
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

} // namespace pelio
