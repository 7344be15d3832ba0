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
    // How long the whole reply may take, from the start to its last byte. A server that trickles its answer byte by
    // byte is cut off there like one that says nothing.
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

    // The error of a reply that did not end before the call's time-out.
    static inline const QString kTimedOut = QStringLiteral("timed out");
    // The error of a reply whose connection closed before the body that the server announced had come.
    static inline const QString kCutShort = QStringLiteral("cut short");

    bool isSuccess() const { return error.isEmpty() && isSuccessStatus(); }
    bool isTimedOut() const { return error == kTimedOut; }
    // The server was reached and answered that it failed: the network is not to blame.
    bool isServerFailure() const { return status != 0 && !isSuccessStatus(); }

private:
    bool isSuccessStatus() const { return status >= 200 && status <= 299; }
};

// One transfer held in memory. Its completion runs once, on a later turn of the main loop, by the call's time-out at
// the latest, and then the exchange deletes itself. Deleting it earlier cancels the transfer without a word.
class HttpExchange : public QObject {
public:
    using Completion = std::function<void(HttpReply)>;

    HttpExchange(const HttpCall& call, Completion completion, QObject* parent = nullptr);
    ~HttpExchange() override;

private:
    void transferDidFinish();
    void finish(HttpReply reply);
    void dropTransfer();

    Completion m_completion;
    QPointer<QNetworkReply> m_transfer;
    Timer m_deadline;
};

} // namespace pelio
