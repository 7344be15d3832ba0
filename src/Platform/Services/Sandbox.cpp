#include "Platform/Services/Sandbox.h"

#include "Platform/System/Http.h"
#include "Platform/System/Result.h"

#include <QJsonDocument>
#include <QNetworkReply>

namespace pelio {

namespace {

// The finished reply, or none when there is no address to send to.
void post(const QString& address, const QJsonObject& call, std::function<void(QNetworkReply*)> finished) {
    constexpr Duration kTimeout = 10s;
    if (address.isEmpty())
        return finished(nullptr);
    QNetworkRequest request{QUrl(address)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    request.setTransferTimeout(static_cast<int>(kTimeout.count()));
    QNetworkReply* reply = startHttp(request, "POST", QJsonDocument(call).toJson(QJsonDocument::Compact));
    limitHttpDuration(reply, kTimeout);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, finished = std::move(finished)] {
        reply->deleteLater();
        finished(reply);
    });
}

bool isAccepted(const QNetworkReply* reply) {
    return reply && reply->error() == QNetworkReply::NoError;
}

} // namespace

void postToSandbox(const QString& address, const QJsonObject& call, std::function<void(bool)> completion) {
    post(address, call,
         [completion = std::move(completion)](QNetworkReply* reply) { complete(completion, isAccepted(reply)); });
}

void askSandbox(const QString& address, const QJsonObject& call,
                std::function<void(const std::optional<QJsonObject>&)> completion) {
    post(address, call, [completion = std::move(completion)](QNetworkReply* reply) {
        // A timed-out transfer is closed and has nothing to read; an answer that is no object counts as none.
        const QJsonDocument answer =
            QJsonDocument::fromJson(isAccepted(reply) && reply->isOpen() ? reply->readAll() : QByteArray());
        complete(completion, answer.isObject() ? std::optional(answer.object()) : std::nullopt);
    });
}

} // namespace pelio
