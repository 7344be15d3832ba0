/*
 * Runs transfers through one shared network manager and gives refusals the same form as transfers:
 * a request with another scheme, or made without a network, gets a reply that fails through the
 * usual signals. A reply that is really sent is watched: it holds an Activity until it finishes
 * and is aborted when the network goes away. The cookie functions work on the jar of that same
 * manager, so they affect the transfers that follow.
 */
#include "Platform/System/Http.h"

#include "Platform/System/Queues.h"
#include "Platform/System/Reachability.h"
#include "Platform/System/Resources.h"

#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>

namespace pelio {
namespace {

// A reply to a request that is never sent.
class RefusedReply : public QNetworkReply {
public:
    RefusedReply(const QNetworkRequest& request, NetworkError code, const QString& reason) {
        setRequest(request);
        setUrl(request.url());
        setError(code, reason);
        open(ReadOnly);
        // The caller can connect to the signals only once it has the reply, so emitting them
        // inside the constructor would reach nobody.
        onMain(this, [this] { abort(); });
    }

    void abort() override {
        // The caller may abort before the queued call runs; whichever comes first ends the reply,
        // and the signals go out once.
        if (isFinished())
            return;
        setFinished(true);
        emit errorOccurred(error());
        emit finished();
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
};

QNetworkAccessManager& client() {
    // Belongs to the thread of the first call and is never deleted.
    static auto* manager = new QNetworkAccessManager;
    return *manager;
}

void watch(QNetworkReply* reply) {
    // Held in an optional so that it can end at `finished`, though the handler lives as long as
    // the reply. A reply deleted earlier takes the handler, and with it the Activity, along.
    auto activity = std::make_shared<std::optional<Activity>>(std::in_place);
    QObject::connect(reply, &QNetworkReply::finished, reply, [activity] { activity->reset(); });
    Reachability::kChanged.observe(reply, [reply](NetworkKind kind) {
        // A finished reply may still await deletion, hence the check. abort() emits signals at
        // once, so it is put off rather than run amid the notification.
        if (kind == NetworkKind::None && reply->isRunning())
            onMain(reply, [reply] { reply->abort(); });
    });
}

} // namespace

QNetworkReply* startHttp(const QNetworkRequest& request, const QByteArray& method, const QByteArray& body) {
    const QUrl url = request.url();
    if (url.scheme() != "http" && url.scheme() != "https")
        return new RefusedReply(request, QNetworkReply::ProtocolUnknownError, "Not an http or https address");
    if (Reachability::current() == NetworkKind::None)
        return new RefusedReply(request, QNetworkReply::TemporaryNetworkFailureError, "No network");

    // The servers answer their own texts (notices, offers, book blurbs) in the app's language, as they do for its web
    // pages; left to itself the client would name the system's.
    QNetworkRequest sent = request;
    // A language that the caller has set itself is kept.
    if (!sent.hasRawHeader("Accept-Language"))
        sent.setRawHeader("Accept-Language", language() == Language::Chinese ? "zh-CN" : "en");
    QNetworkReply* reply = method == "GET"    ? client().get(sent)
                           : method == "POST" ? client().post(sent, body)
                                              : client().sendCustomRequest(sent, method, body);
    watch(reply);
    return reply;
}

QNetworkReply* startHttpGet(const QNetworkRequest& request) {
    return startHttp(request, "GET", {});
}

bool endedShort(const QNetworkReply& reply, qint64 received) {
    const QVariant announced = reply.header(QNetworkRequest::ContentLengthHeader);
    // Without an announced length there is nothing to compare, and a HEAD reply announces a body
    // that it does not carry.
    if (!announced.isValid() || reply.operation() == QNetworkAccessManager::HeadOperation)
        return false;
    // The client unpacks a compressed body, whose announced length is that of the packed bytes.
    const QByteArray encoding = reply.rawHeader("Content-Encoding").trimmed().toLower();
    if (!encoding.isEmpty() && encoding != "identity")
        return false;
    // With 1000 bytes announced, 600 received is short and 1000 is whole.
    return received < announced.toLongLong();
}

void limitHttpDuration(QNetworkReply* reply, Duration longest) {
    // The reply owns the timer, so deleting the reply early also drops the step that would touch
    // it.
    after(longest, reply, [reply] {
        if (reply->isRunning())
            reply->abort();
    });
}

void clearHttpCookies() {
    // The manager takes ownership of the new jar and deletes its old one.
    client().setCookieJar(new QNetworkCookieJar);
}

void clearHttpCookiesFor(const QUrl& url) {
    QNetworkCookieJar* jar = client().cookieJar();
    for (const QNetworkCookie& cookie : jar->cookiesForUrl(url))
        jar->deleteCookie(cookie);
}

} // namespace pelio
