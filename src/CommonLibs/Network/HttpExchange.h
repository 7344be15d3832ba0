#pragma once

#include "Platform/System/Clock.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkReply;

namespace pelio {

struct HttpCall {
    QString url;
    QByteArray method = "GET";
    // An encoded form, or nothing.
    QByteArray form;
    // How long the server may stay silent.
    Duration timeout = 30s;
};

struct HttpReply {
    // 0 when no status arrived.
    int status = 0;
    QByteArray body;
    // Why the transfer failed or was cut short; empty when it did not. Never holds the address.
    QString error;
    // Where the transfer ended after redirects; empty when it never started.
    QUrl finalUrl;

    bool isSuccess() const { return error.isEmpty() && status >= 200 && status <= 299; }
};

// One transfer held in memory. Its completion runs once, on a later turn of the main loop, and then the exchange
// deletes itself. Deleting it earlier cancels the transfer without a word.
class HttpExchange : public QObject {
public:
    using Completion = std::function<void(HttpReply)>;

    HttpExchange(const HttpCall& call, Completion completion, QObject* parent = nullptr);
    ~HttpExchange() override;

private:
    void restartTimeout();
    void transferDidFinish();
    void finish(HttpReply reply);
    void dropTransfer();

    Completion m_completion;
    QPointer<QNetworkReply> m_transfer;
    Duration m_silenceLimit;
    Timer m_timeout;
};

} // namespace pelio
