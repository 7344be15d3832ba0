#include "server/Connection.h"

#include "server/LocalServer.h"
#include "server/Workers.h"

#include "Platform/System/Clock.h"

#include <QUrl>

#include <arpa/inet.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <optional>

namespace pelio::server {

namespace {

// The largest body of any honest request (a shelf of thousands of books, a usage log) is well below a megabyte.
constexpr qsizetype kLargestBody = 8 * 1024 * 1024;
// All bodies being received at one moment together, so that many large uploads at once cannot exhaust memory.
constexpr qsizetype kBodiesInFlight = 64 * 1024 * 1024;
std::atomic<qsizetype> bytesInFlight{0};

QString peerOf(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (!info || !info->client_addr || info->client_addr->sa_family != AF_INET)
        return {};
    char text[INET_ADDRSTRLEN] = {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(info->client_addr);
    return QString::fromLatin1(inet_ntop(AF_INET, &address->sin_addr, text, sizeof text));
}

// The body's announced length; -1 when it has none.
qsizetype announcedLength(const Fields& headers) {
    bool isNumber = false;
    const qsizetype length = headers.value("content-length").toLongLong(&isNumber);
    return isNumber ? length : -1;
}

Fields valuesOf(MHD_Connection* connection, MHD_ValueKind kind) {
    const auto collect = [](void* fields, MHD_ValueKind valueKind, const char* key, const char* value) {
        const QString name = QString::fromUtf8(key);
        static_cast<Fields*>(fields)->insert(valueKind == MHD_HEADER_KIND ? name.toLower() : name,
                                             QString::fromUtf8(value));
        return MHD_YES;
    };

    Fields fields;
    MHD_get_connection_values(connection, kind, collect, &fields);
    return fields;
}

Fields decodeForm(QByteArray body) {
    Fields fields;
    for (const QByteArray& pair : body.replace('+', ' ').split('&')) {
        if (const qsizetype equals = pair.indexOf('='); equals > 0)
            fields.insert(QUrl::fromPercentEncoding(pair.first(equals)),
                          QUrl::fromPercentEncoding(pair.mid(equals + 1)));
    }
    return fields;
}

// Announces a body longer than `sent`, and breaks the connection when `sent` has gone out.
MHD_Response* brokenBody(const QByteArray& sent, qsizetype announcedSize) {
    constexpr size_t kBlockSize = 16 * 1024;
    const auto read = [](void* source, uint64_t position, char* buffer, size_t capacity) -> ssize_t {
        const QByteArray block = static_cast<QByteArray*>(source)->mid(position, capacity);
        std::memcpy(buffer, block.constData(), block.size());
        return block.isEmpty() ? MHD_CONTENT_READER_END_WITH_ERROR : block.size();
    };
    return MHD_create_response_from_callback(std::max(announcedSize, sent.size() + 1), kBlockSize, read,
                                             new QByteArray(sent),
                                             [](void* source) { delete static_cast<QByteArray*>(source); });
}

// Has a worker do `job` while the connection rests, and takes the connection up again after it. False, and the
// connection never rests, once the workers are closed.
bool restWhile(MHD_Connection* connection, Workers& workers, std::function<void()> job) {
    return workers.post(
        [connection, job = std::move(job)] {
            job();
            MHD_resume_connection(connection);
        },
        [connection] { MHD_suspend_connection(connection); });
}

// For a body that must wait now and then, on the connection's own terms: the connection rests while a worker waits,
// and takes up again when the wait is over, so that the thread serving the other connections never waits.
class Waits {
public:
    Waits(MHD_Connection* connection, Workers& workers) : m_connection(connection), m_workers(workers) {}

    // From a body's reader. True once `wait` has run on a worker and succeeded, false when it failed or the server is
    // stopping; nothing while it runs, and the reader then gives 0 bytes.
    std::optional<bool> after(std::function<bool()> wait) {
        switch (m_state.load()) {
        case State::kDone:
            m_state = State::kNone;
            return true;
        case State::kFailed:
            return false;
        case State::kWaiting:
            return std::nullopt;
        case State::kNone:
            break;
        }
        m_state = State::kWaiting;
        if (!restWhile(m_connection, m_workers,
                       [this, wait = std::move(wait)] { m_state = wait() ? State::kDone : State::kFailed; }))
            return false;
        return std::nullopt;
    }

private:
    enum class State { kNone, kWaiting, kDone, kFailed };

    MHD_Connection* m_connection;
    Workers& m_workers;
    std::atomic<State> m_state{State::kNone};
};

// What a reader gives for a wait that is not over, or that failed.
ssize_t whileWaiting(const std::optional<bool>& go) {
    return go ? MHD_CONTENT_READER_END_WITH_ERROR : 0;
}

// Sends the first `sentFirst` bytes of the body, then waits until the stage lets the rest of it go.
MHD_Response* heldBody(const QByteArray& body, qint64 sentFirst, Stage& stage, const QString& path,
                       MHD_Connection* connection, Workers& workers) {
    struct Source {
        QByteArray body;
        qint64 sentFirst;
        Stage& stage;
        QString path;
        Waits waits;
        bool isReleased = false;
    };
    constexpr size_t kBlockSize = 16 * 1024;
    const auto read = [](void* context, uint64_t position, char* buffer, size_t capacity) -> ssize_t {
        auto* source = static_cast<Source*>(context);
        const auto start = static_cast<qint64>(position);
        qint64 end = std::min<qint64>(source->body.size(), start + static_cast<qint64>(capacity));
        if (!source->isReleased) {
            if (start >= source->sentFirst) {
                const auto go = source->waits.after([source] { return source->stage.waitForRestOfBody(source->path); });
                if (!go.value_or(false))
                    return whileWaiting(go);
                source->isReleased = true;
            } else {
                end = std::min(end, source->sentFirst);
            }
        }
        if (start >= source->body.size())
            return MHD_CONTENT_READER_END_OF_STREAM;
        std::memcpy(buffer, source->body.constData() + start, end - start);
        return end - start;
    };
    return MHD_create_response_from_callback(
        body.size(), kBlockSize, read,
        new Source{body, std::min<qint64>(sentFirst, body.size()), stage, path, Waits(connection, workers)},
        [](void* source) { delete static_cast<Source*>(source); });
}

// Sends the body a byte at a time, `interval` apart, for as long as the client stays.
MHD_Response* tricklingBody(const QByteArray& body, std::chrono::milliseconds interval, Stage& stage,
                            MHD_Connection* connection, Workers& workers) {
    struct Source {
        QByteArray body;
        std::chrono::milliseconds interval;
        Stage& stage;
        Waits waits;
    };
    const auto read = [](void* context, uint64_t position, char* buffer, size_t) -> ssize_t {
        auto* source = static_cast<Source*>(context);
        if (position >= static_cast<uint64_t>(source->body.size()))
            return MHD_CONTENT_READER_END_OF_STREAM;
        if (position > 0) {
            const auto go = source->waits.after([source] { return source->stage.pause(source->interval); });
            if (!go.value_or(false))
                return whileWaiting(go);
        }
        *buffer = source->body.at(static_cast<qsizetype>(position));
        return 1;
    };
    return MHD_create_response_from_callback(body.size(), 1, read,
                                             new Source{body, interval, stage, Waits(connection, workers)},
                                             [](void* source) { delete static_cast<Source*>(source); });
}

// The reply to queue for the response: its body goes out whole unless a reply is given for it.
MHD_Response* replyFor(const Response& response, MHD_Response* reply = nullptr) {
    if (!reply)
        reply = MHD_create_response_from_buffer(response.body.size(), const_cast<char*>(response.body.constData()),
                                                MHD_RESPMEM_MUST_COPY); // copied at once
    if (!reply)
        return nullptr;

    if (!response.contentType.isEmpty())
        MHD_add_response_header(reply, MHD_HTTP_HEADER_CONTENT_TYPE, response.contentType.constData());
    for (const auto& [name, value] : response.headers.asKeyValueRange())
        MHD_add_response_header(reply, name.toUtf8().constData(), value.toUtf8().constData());
    return reply;
}

MHD_Result queue(MHD_Connection* connection, int status, MHD_Response* reply) {
    if (!reply)
        return MHD_NO;
    const MHD_Result result = MHD_queue_response(connection, status, reply);
    MHD_destroy_response(reply);
    return result;
}

MHD_Result send(MHD_Connection* connection, const Response& response) {
    return queue(connection, response.status, replyFor(response));
}

} // namespace

MHD_Result Connection::handle(void* server, MHD_Connection* connection, const char* path, const char* method,
                              const char*, const char* upload, size_t* uploadSize, void** state) {
    // The library calls once for the headers, once for each piece of the body, and once more at the end; and, when a
    // worker has made the answer, once again to have it sent.
    auto* self = static_cast<Connection*>(*state);
    if (!self) {
        self = new Connection(*static_cast<LocalServer*>(server), connection, path, method);
        *state = self;
        // Refused before a byte of it is read.
        if (announcedLength(self->m_request.headers) > kLargestBody)
            return send(connection, Response::error(MHD_HTTP_CONTENT_TOO_LARGE));
        return MHD_YES;
    }
    if (*uploadSize == 0)
        return self->m_isWhole ? self->sendAnswer() : self->answerLater();

    const auto size = static_cast<qsizetype>(std::exchange(*uploadSize, 0));
    if (self->m_request.body.size() + size > kLargestBody || !self->reserve(size))
        return MHD_NO; // the connection is closed, and its body dropped
    self->m_request.body.append(upload, size);
    return MHD_YES;
}

void Connection::completed(void* server, MHD_Connection* connection, void** state, MHD_RequestTerminationCode) {
    delete static_cast<Connection*>(std::exchange(*state, nullptr));
    static_cast<LocalServer*>(server)->m_connections.answered(connection);
}

Connection::~Connection() {
    bytesInFlight -= m_reserved;
    if (m_reply)
        MHD_destroy_response(m_reply);
}

bool Connection::reserve(qsizetype size) {
    if (bytesInFlight.fetch_add(size) + size > kBodiesInFlight) {
        bytesInFlight -= size;
        return false;
    }
    m_reserved += size;
    return true;
}

Connection::Connection(LocalServer& server, MHD_Connection* connection, const char* path, const char* method)
    : m_server(server), m_connection(connection), m_request{.method = QString::fromUtf8(method),
                                                            .path = QString::fromUtf8(path),
                                                            .headers = valuesOf(connection, MHD_HEADER_KIND),
                                                            .query = valuesOf(connection, MHD_GET_ARGUMENT_KIND),
                                                            .peer = peerOf(connection),
                                                            .receivedAt = Clock::secondsSinceEpoch()} {}

MHD_Result Connection::answerLater() {
    m_isWhole = true;
    // Past its deadline, or closed to make room, a moment before it was whole.
    if (!m_server.m_connections.requestArrived(m_connection))
        return MHD_NO;
    if (!restWhile(m_connection, m_server.m_workers, [this] { makeAnswer(); })) {
        m_status = MHD_HTTP_SERVICE_UNAVAILABLE;
        m_reply = replyFor(Response::error(m_status));
        return sendAnswer();
    }
    return MHD_YES;
}

MHD_Result Connection::sendAnswer() {
    if (!m_reply && m_status == 0)
        return MHD_YES; // still being made
    return queue(m_connection, std::exchange(m_status, 0), std::exchange(m_reply, nullptr));
}

void Connection::makeAnswer() {
    Response response = answer();
    m_status = response.status;
    m_reply =
        replyFor(response, m_script.cutAfter  ? brokenBody(response.body.left(*m_script.cutAfter), response.body.size())
                           : m_script.trickle ? tricklingBody(response.body, *m_script.trickle, m_server.stage(),
                                                              m_connection, m_server.m_workers)
                           : m_script.holdAfter ? heldBody(response.body, *m_script.holdAfter, m_server.stage(),
                                                           m_request.path, m_connection, m_server.m_workers)
                                                : nullptr);
}

Response Connection::answer() {
    if (!isAddressedToLoopback())
        return Response::error(MHD_HTTP_FORBIDDEN);

    const bool isReadable = decodeParams();
    m_script = m_server.stage().admit(m_request);
    if (!m_script.response) {
        // Taken first: the server is started, and the partner's daemon known, once the site is free.
        const LockedSite site = m_server.site();
        const MHD_ConnectionInfo* info = MHD_get_connection_info(m_connection, MHD_CONNECTION_INFO_DAEMON);
        const bool isPartner = info && m_server.m_partnerDaemon && info->daemon == m_server.m_partnerDaemon;
        m_script.response = !isReadable ? Response::error(MHD_HTTP_BAD_REQUEST)
                            : isPartner ? site->handlePartner(m_request)
                                        : site->handle(m_request);
    }
    m_server.stage().handled(m_request);
    return *std::move(m_script.response);
}

// A web page could otherwise read the library by making a name of its own resolve to this machine.
bool Connection::isAddressedToLoopback() const {
    const QString host = m_request.headers.value("host").section(u':', 0, 0);
    return host == "127.0.0.1" || host == "localhost";
}

bool Connection::decodeParams() {
    if (m_request.headers.value("content-type").startsWith("application/x-www-form-urlencoded"))
        m_request.form = decodeForm(m_request.body);
    m_request.params = m_request.query;
    m_request.params.insert(m_request.form);

    for (const QString& name : m_request.param("reqEncryptParam").split(u':', Qt::SkipEmptyParts)) {
        const auto clear = m_server.site()->protocol().unscramble(m_request.param(name));
        if (!clear)
            return false;
        m_request.params[name] = *clear;
    }
    return true;
}

} // namespace pelio::server
