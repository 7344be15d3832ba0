/*
 * Runs one HTTP transfer against a deadline and hands the outcome to a completion. A missing host,
 * the finished signal and the deadline all end in finish(), which shuts down the timer and the
 * transfer before it reports. Destruction drops the transfer too, but without calling the
 * completion.
 */
#include "CommonLibs/Network/HttpExchange.h"

#include "Platform/System/Http.h"
#include "Platform/System/Queues.h"

#include <QMetaEnum>
#include <QNetworkReply>

namespace pelio {

HttpExchange::HttpExchange(const HttpCall& call, Completion completion, QObject* parent)
    : QObject(parent), m_completion(std::move(completion)) {
    const QUrl url(call.url);
    if (url.host().isEmpty()) {
        // Put off to a later turn, because the caller is still inside the constructor and does not
        // hold the exchange yet.
        onMain(this, [this, activity = Activity()] { finish({.error = "no server address"}); });
        return;
    }

    QNetworkRequest request(url);
    if (!call.form.isEmpty() || call.method == "POST")
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded; charset=utf-8");

    m_transfer = startHttp(request, call.method, call.form);
    connect(m_transfer, &QNetworkReply::finished, this, &HttpExchange::transferDidFinish);
    // Not moved by progress: bytes that keep coming one by one must not hold a waiting screen for minutes.
    m_deadline = after(call.timeout, this, [this] { finish({.error = HttpReply::kTimedOut}); });
}

HttpExchange::~HttpExchange() {
    dropTransfer();
}

void HttpExchange::transferDidFinish() {
    HttpReply reply;
    // An absent status attribute converts to 0.
    reply.status = m_transfer->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply.finalUrl = m_transfer->url();
    if (m_transfer->isOpen())
        reply.body = m_transfer->readAll();

    // The reply's own description would quote the address, and with it the user's identifiers.
    if (m_transfer->error() != QNetworkReply::NoError)
        reply.error = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(m_transfer->error());
    else if (endedShort(*m_transfer, reply.body.size()))
        reply.error = HttpReply::kCutShort;
    else if (!reply.isSuccess())
        reply.error = "unexpected status";
    finish(std::move(reply));
}

void HttpExchange::finish(HttpReply reply) {
    m_deadline.cancel();
    dropTransfer();
    deleteLater();
    // Comes last, and with the completion moved out of the member, because the callback may delete
    // this exchange while it runs.
    std::exchange(m_completion, {})(std::move(reply));
}

void HttpExchange::dropTransfer() {
    QNetworkReply* transfer = std::exchange(m_transfer, nullptr);
    if (!transfer)
        return;

    // Must precede abort(), which emits finished() at once and would lead back into
    // transferDidFinish() with m_transfer already null.
    transfer->disconnect(this);
    if (!transfer->isFinished())
        transfer->abort();
    // Not deleted directly, since this may run inside the reply's own signal.
    transfer->deleteLater();
}

} // namespace pelio
