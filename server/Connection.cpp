#include "server/Connection.h"

#include "server/LocalServer.h"

#include "Platform/System/Clock.h"

#include <QUrl>

#include <arpa/inet.h>

#include <atomic>
#include <cstring>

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

// Sends the first `sentFirst` bytes of the body, then waits until the stage lets the rest of it go.
MHD_Response* heldBody(const QByteArray& body, qint64 sentFirst, Stage& stage, const QString& path) {
    struct Source {
        QByteArray body;
        qint64 sentFirst;
        Stage& stage;
        QString path;
        bool isReleased = false;
    };
    constexpr size_t kBlockSize = 16 * 1024;
    const auto read = [](void* context, uint64_t position, char* buffer, size_t capacity) -> ssize_t {
        auto* source = static_cast<Source*>(context);
        const auto start = static_cast<qint64>(position);
        qint64 end = std::min<qint64>(source->body.size(), start + static_cast<qint64>(capacity));
        if (!source->isReleased) {
            if (start >= source->sentFirst) {
                if (!source->stage.waitForRestOfBody(source->path))
                    return MHD_CONTENT_READER_END_WITH_ERROR;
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
    return MHD_create_response_from_callback(body.size(), kBlockSize, read,
                                             new Source{body, std::min<qint64>(sentFirst, body.size()), stage, path},
                                             [](void* source) { delete static_cast<Source*>(source); });
}

// Sends the body a byte at a time, `interval` apart, for as long as the client stays.
MHD_Response* tricklingBody(const QByteArray& body, std::chrono::milliseconds interval, Stage& stage) {
    struct Source {
        QByteArray body;
        std::chrono::milliseconds interval;
        Stage& stage;
    };
    const auto read = [](void* context, uint64_t position, char* buffer, size_t) -> ssize_t {
        auto* source = static_cast<Source*>(context);
        if (position >= static_cast<uint64_t>(source->body.size()))
            return MHD_CONTENT_READER_END_OF_STREAM;
        if (position > 0 && !source->stage.pause(source->interval))
            return MHD_CONTENT_READER_END_WITH_ERROR;
        *buffer = source->body.at(static_cast<qsizetype>(position));
        return 1;
    };
    return MHD_create_response_from_callback(body.size(), 1, read, new Source{body, interval, stage},
                                             [](void* source) { delete static_cast<Source*>(source); });
}

// The body goes out whole unless a reply is given for it.
MHD_Result send(MHD_Connection* connection, Response response, MHD_Response* reply = nullptr) {
    if (!reply)
        reply = MHD_create_response_from_buffer(response.body.size(), response.body.data(), MHD_RESPMEM_MUST_COPY);
    if (!reply)
        return MHD_NO;

    if (!response.contentType.isEmpty())
        MHD_add_response_header(reply, MHD_HTTP_HEADER_CONTENT_TYPE, response.contentType.constData());
    for (const auto& [name, value] : response.headers.asKeyValueRange())
        MHD_add_response_header(reply, name.toUtf8().constData(), value.toUtf8().constData());

    const MHD_Result result = MHD_queue_response(connection, response.status, reply);
    MHD_destroy_response(reply);
    return result;
}

} // namespace

MHD_Result Connection::handle(void* server, MHD_Connection* connection, const char* path, const char* method,
                              const char*, const char* upload, size_t* uploadSize, void** state) {
    // The library calls once for the headers, once for each piece of the body, and once more at the end.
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
        return self->answer();

    const auto size = static_cast<qsizetype>(std::exchange(*uploadSize, 0));
    if (self->m_request.body.size() + size > kLargestBody || !self->reserve(size))
        return MHD_NO; // the connection is closed, and its body dropped
    self->m_request.body.append(upload, size);
    return MHD_YES;
}

void Connection::completed(void*, MHD_Connection*, void** state, MHD_RequestTerminationCode) {
    delete static_cast<Connection*>(std::exchange(*state, nullptr));
}

Connection::~Connection() {
    bytesInFlight -= m_reserved;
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

MHD_Result Connection::answer() {
    if (!isAddressedToLoopback())
        return send(m_connection, Response::error(MHD_HTTP_FORBIDDEN));

    const bool isReadable = decodeParams();
    Script script = m_server.stage().admit(m_request);
    if (!script.response) {
        // Taken first: the server is started, and the partner's daemon known, once the site is free.
        const LockedSite site = m_server.site();
        const MHD_ConnectionInfo* info = MHD_get_connection_info(m_connection, MHD_CONNECTION_INFO_DAEMON);
        const bool isPartner = info && m_server.m_partnerDaemon && info->daemon == m_server.m_partnerDaemon;
        script.response = !isReadable ? Response::error(MHD_HTTP_BAD_REQUEST)
                          : isPartner ? site->handlePartner(m_request)
                                      : site->handle(m_request);
    }
    m_server.stage().handled(m_request);
    const Response& response = *script.response;
    MHD_Response* reply = script.cutAfter  ? brokenBody(response.body.left(*script.cutAfter), response.body.size())
                          : script.trickle ? tricklingBody(response.body, *script.trickle, m_server.stage())
                          : script.holdAfter
                              ? heldBody(response.body, *script.holdAfter, m_server.stage(), m_request.path)
                              : nullptr;
    return send(m_connection, *std::move(script.response), reply);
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
