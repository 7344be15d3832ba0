#include "Handlers/WifiTransportManager/PLVBookHTTPConnection.h"

#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "CommonLibs/Utilities/PLVCommonUtility.h"
#include "Handlers/WifiTransportManager/TransportNotifications.h"
#include "Handlers/WifiTransportManager/UploadedFile.h"
#include "Platform/System/Files.h"
#include "Platform/System/Queues.h"
#include "Platform/System/Resources.h"
#include "Shared/Toast/PLVToastManager.h"

#include <QMimeDatabase>

#include <microhttpd.h>

#include <cstring>
#include <utility>

namespace pelio {
namespace {

constexpr size_t kPieceSize = 32768;
const QByteArray kFormType = "multipart/form-data;";

bool isWifiStorageOk() {
    if (PLVCommonUtility::avaiableDiskStorage() >= PLVCommonUtility::kLowStorageMegabytes)
        return true;
    PLVToastManager::showNoticeToastWithName("StringWifiStorageNotAvaliable", PLVToastMark::Error, 400ms);
    return false;
}

QByteArray boundaryOf(const QByteArray& contentType) {
    QByteArray boundary;
    for (const QByteArray& parameter : contentType.split(';')) {
        const qsizetype equals = parameter.indexOf('=');
        if (equals >= 0 && parameter.left(equals).trimmed() == "boundary")
            boundary = parameter.mid(equals + 1).trimmed();
    }
    const bool isQuoted = boundary.size() >= 2 && boundary.startsWith('"') && boundary.endsWith('"');
    return isQuoted ? boundary.mid(1).chopped(1) : boundary;
}

// Empty unless the path names a file, or a directory with an index page, inside the document root.
QString documentAt(const QString& path) {
    const QString root = QFileInfo(resourcePath("wifi/PLVTransportBook.bundle")).canonicalFilePath();
    for (const char* index : {"", "/index.html", "/index.htm"}) {
        const QFileInfo file(root + '/' + path + index);
        if (file.isFile() && file.canonicalFilePath().startsWith(root + '/'))
            return file.filePath();
    }
    return {};
}

bool respond(MHD_Connection* connection, unsigned status, QByteArray body, const char* headerName,
             const QByteArray& headerValue) {
    MHD_Response* response = MHD_create_response_from_buffer(body.size(), body.data(), MHD_RESPMEM_MUST_COPY);
    MHD_add_response_header(response, headerName, headerValue);
    const bool queued = MHD_queue_response(connection, status, response) == MHD_YES;
    MHD_destroy_response(response);
    return queued;
}

} // namespace

PLVBookHTTPConnection::PLVBookHTTPConnection(MHD_Connection* connection) : m_connection(connection) {}

PLVBookHTTPConnection::~PLVBookHTTPConnection() {
    if (m_parser)
        MHD_destroy_post_processor(m_parser);
}

QByteArray PLVBookHTTPConnection::header(const char* name) const {
    return MHD_lookup_connection_value(m_connection, MHD_HEADER_KIND, name);
}

bool PLVBookHTTPConnection::begin(const QByteArray& method) {
    const QByteArray contentType = header(MHD_HTTP_HEADER_CONTENT_TYPE);
    const bool isUpload = method == "POST" && contentType.startsWith(kFormType) && isWifiStorageOk() &&
                          !boundaryOf(contentType).isEmpty();
    const QByteArray length = header(MHD_HTTP_HEADER_CONTENT_LENGTH);
    const bool isChunked = !header(MHD_HTTP_HEADER_TRANSFER_ENCODING).isEmpty();
    m_bookLength = isChunked ? 0 : length.toLongLong();

    const bool expectsBody = isUpload || method == "PUT";
    if (expectsBody ? length.isEmpty() && !isChunked : m_bookLength > 0 || isChunked)
        return refuse(MHD_HTTP_BAD_REQUEST);

    if (method == "POST" || method == "OPTIONS") {
        if (PLVBookMarkDataManager::sharedInstance().isBookShelfOverMax()) {
            onMain(processOwner(), [] { kBookshelfOverMax.post(); });
            return refuse(MHD_HTTP_METHOD_NOT_ALLOWED);
        }
    } else if (method != "GET" && method != "HEAD") {
        return refuse(MHD_HTTP_METHOD_NOT_ALLOWED);
    }
    return !isUpload || prepareForBody() || refuse(MHD_HTTP_BAD_REQUEST);
}

bool PLVBookHTTPConnection::prepareForBody() {
    // The parser takes all that follows "boundary=" in the request's own header for the boundary, and cannot be told
    // another. So the header is brought into its plainest form, which is never the longer one, where it lies.
    const char* contentType = MHD_lookup_connection_value(m_connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_TYPE);
    const QByteArray plainest = kFormType + "boundary=" + boundaryOf(contentType);
    std::memcpy(const_cast<char*>(contentType), plainest.constData(), plainest.size() + 1);

    const auto content = [](void* self, MHD_ValueKind, const char* key, const char* fileName, const char*,
                            const char* encoding, const char* data, uint64_t offset, size_t size) {
        static_cast<PLVBookHTTPConnection*>(self)->processContent(QByteArray(key) + '\n' + fileName, fileName, encoding,
                                                                  QByteArrayView(data, size), offset == 0);
        return MHD_YES;
    };
    m_parser = MHD_create_post_processor(m_connection, kPieceSize, content, this);
    return m_parser != nullptr;
}

// After a failure the rest of the body is read and dropped, so that the browser gets to see the status.
void PLVBookHTTPConnection::processBodyData(QByteArrayView piece) {
    if (m_parser && !m_failureStatus && MHD_post_process(m_parser, piece.data(), piece.size()) != MHD_YES)
        m_failureStatus = MHD_HTTP_BAD_REQUEST;
}

void PLVBookHTTPConnection::processContent(const QByteArray& partName, const char* fileName, const char* encoding,
                                           QByteArrayView piece, bool atPartStart) {
    // The parser does not announce parts, and may open one with an empty piece.
    if (atPartStart && (m_partLength != 0 || partName != m_partName)) {
        endPart();
        m_partName = partName;
        m_partLength = 0;
        const QString name = UploadedFile::safeName(QString::fromUtf8(fileName));
        if (!name.isEmpty() && !m_failureStatus)
            m_file = std::make_unique<UploadedFile>(name, encoding);
    }
    m_partLength += piece.size();
    if (!m_file)
        return;

    m_bookWriteLength += piece.size();
    if (!m_file->append(piece, m_bookLength > 0 ? static_cast<double>(m_bookWriteLength) / m_bookLength : 0)) {
        m_file.reset();
        m_failureStatus = MHD_HTTP_INTERNAL_SERVER_ERROR;
    }
}

void PLVBookHTTPConnection::endPart() {
    if (m_file && !m_failureStatus && !m_file->finish())
        m_failureStatus = MHD_HTTP_INTERNAL_SERVER_ERROR;
    m_file.reset();
}

bool PLVBookHTTPConnection::finish(const QString& path) {
    // A form that stops short of its closing boundary has lost the end of its last file.
    if (m_parser && MHD_destroy_post_processor(std::exchange(m_parser, nullptr)) != MHD_YES && !m_failureStatus)
        m_failureStatus = MHD_HTTP_BAD_REQUEST;
    endPart();
    return m_failureStatus ? refuse(m_failureStatus) : serve(path);
}

bool PLVBookHTTPConnection::refuse(unsigned status) {
    return respond(m_connection, status, {}, MHD_HTTP_HEADER_CONNECTION, "close");
}

bool PLVBookHTTPConnection::serve(const QString& path) {
    const QString document = documentAt(path);
    const auto content = readFile(document);
    if (!content)
        return respond(m_connection, MHD_HTTP_NOT_FOUND, {}, MHD_HTTP_HEADER_CONTENT_TYPE, "text/plain");
    const QString type = QMimeDatabase().mimeTypeForFile(document, QMimeDatabase::MatchExtension).name();
    return respond(m_connection, MHD_HTTP_OK, *content, MHD_HTTP_HEADER_CONTENT_TYPE, type.toUtf8());
}

} // namespace pelio
