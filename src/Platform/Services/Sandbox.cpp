#include "Platform/Services/Sandbox.h"

#include "Platform/System/Http.h"
#include "Platform/System/Result.h"

#include <QJsonDocument>
#include <QNetworkReply>

namespace pelio {

void postToSandbox(const QString& address, const QJsonObject& call, std::function<void(bool)> completion) {
    constexpr int kTimeoutMs = 10'000;
    if (address.isEmpty())
        return complete(completion, false);
    QNetworkRequest request{QUrl(address)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    request.setTransferTimeout(kTimeoutMs);
    QNetworkReply* reply = startHttp(request, "POST", QJsonDocument(call).toJson(QJsonDocument::Compact));
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, completion = std::move(completion)] {
        reply->deleteLater();
        complete(completion, reply->error() == QNetworkReply::NoError);
    });
}

} // namespace pelio
