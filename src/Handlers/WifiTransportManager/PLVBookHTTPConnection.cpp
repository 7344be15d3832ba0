#include "Handlers/WifiTransportManager/PLVBookHTTPConnection.h"

#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "CommonLibs/Utilities/PLVCommonUtility.h"
#include "Handlers/WifiTransportManager/ConnectionGuard.h"
#include "Handlers/WifiTransportManager/HttpLibrary.h"
#include "Handlers/WifiTransportManager/ImportQuestions.h"
#include "Handlers/WifiTransportManager/TransportNotifications.h"
#include "Handlers/WifiTransportManager/UploadReply.h"
#include "Handlers/WifiTransportManager/UploadedFile.h"
#include "Platform/System/Files.h"
#include "Platform/System/Queues.h"
#include "Platform/System/Resources.h"
#include "Shared/Toast/PLVToastManager.h"

#include <QMimeDatabase>

#include <cstring>
#include <utility>

namespace pelio {
namespace {

constexpr size_t kPieceSize = 32768;
const QByteArray kFormType = "multipart/form-data;";

// Other writes of the app must not find the disk full because of a book on its way in.
bool isRoomLeft() {
    return PLVCommonUtility::avaiableDiskStorage() >= PLVCommonUtility::kLowStorageMegabytes;
}

void showNoRoomToast() {
    PLVToastManager::showNoticeToastWithName("StringWifiStorageNotAvaliable", PLVToastMark::Error, 400ms);
}

bool isWifiStorageOk() {
    if (isRoomLeft())
        return true;
    showNoRoomToast();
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

MHD_Response* textResponse(QByteArray text) {
    MHD_Response* response = http().createResponse(text.size(), text.data(), MHD_RESPMEM_MUST_COPY);
    http().addHeader(response, MHD_HTTP_HEADER_CONTENT_TYPE, "text/plain; charset=utf-8");
    return response;
}

bool respond(MHD_Connection* connection, unsigned status, QByteArray body, const char* headerName,
             const QByteArray& headerValue) {
    MHD_Response* response = http().createResponse(body.size(), body.data(), MHD_RESPMEM_MUST_COPY);
    http().addHeader(response, headerName, headerValue);
    const bool queued = http().queueResponse(connection, status, response) == MHD_YES;
    http().destroyResponse(response);
    return queued;
}

} // namespace

PLVBookHTTPConnection::PLVBookHTTPConnection(MHD_Connection* connection, std::shared_ptr<ConnectionGuard> guard)
    : m_connection(connection), m_guard(std::move(guard)) {}

PLVBookHTTPConnection::~PLVBookHTTPConnection() {
    if (m_parser)
        http().destroyPostProcessor(m_parser);
}

QByteArray PLVBookHTTPConnection::header(const char* name) const {
    return http().lookupValue(m_connection, MHD_HEADER_KIND, name);
}

bool PLVBookHTTPConnection::isFromTheShownPage() const {
    return m_guard->admits(header(MHD_HTTP_HEADER_HOST), header("Origin"));
}

bool PLVBookHTTPConnection::begin(const QByteArray& method) {
    m_guard->headerArrived(m_connection);
    if (!isFromTheShownPage())
        return refuse(MHD_HTTP_FORBIDDEN, "StringWifiReplyForbidden");

    const QByteArray contentType = header(MHD_HTTP_HEADER_CONTENT_TYPE);
    // Nothing after the ";" can be a boundary, so such a form is refused before the storage is looked at.
    const bool isUpload = method == "POST" && contentType.startsWith(kFormType) &&
                          contentType.size() > kFormType.size() && isWifiStorageOk() &&
                          !boundaryOf(contentType).isEmpty();
    const QByteArray length = header(MHD_HTTP_HEADER_CONTENT_LENGTH);
    const bool isChunked = !header(MHD_HTTP_HEADER_TRANSFER_ENCODING).isEmpty();
    m_bookLength = isChunked ? 0 : length.toLongLong();

    const bool expectsBody = isUpload || method == "PUT";
    // These two refusals come with an empty body: the upload page has its own words for them.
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
    if (!isUpload)
        return true;
    m_reply = std::make_shared<UploadReply>();
    return prepareForBody() || refuse(MHD_HTTP_BAD_REQUEST, "StringWifiReplyBadForm");
}

bool PLVBookHTTPConnection::prepareForBody() {
    // The parser takes all that follows "boundary=" in the request's own header for the boundary, and cannot be told
    // another. So the header is brought into its plainest form, which is never the longer one, where it lies.
    const char* contentType = http().lookupValue(m_connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_TYPE);
    const QByteArray plainest = kFormType + "boundary=" + boundaryOf(contentType);
    std::memcpy(const_cast<char*>(contentType), plainest.constData(), plainest.size() + 1);

    const auto content = [](void* self, MHD_ValueKind, const char* key, const char* fileName, const char*,
                            const char* encoding, const char* data, uint64_t offset, size_t size) {
        static_cast<PLVBookHTTPConnection*>(self)->processContent(QByteArray(key) + '\n' + fileName, fileName, encoding,
                                                                  QByteArrayView(data, size), offset == 0);
        return MHD_YES;
    };
    m_parser = http().createPostProcessor(m_connection, kPieceSize, content, this);
    return m_parser != nullptr;
}

// After a failure the rest of the body is read and dropped, so that the browser gets to see the answer.
void PLVBookHTTPConnection::processBodyData(QByteArrayView piece) {
    m_guard->bodyArrived(m_connection, piece.size());
    if (m_parser && http().postProcess(m_parser, piece.data(), piece.size()) != MHD_YES) {
        dropPart(MHD_HTTP_BAD_REQUEST, "StringWifiReplyBadForm");
        http().destroyPostProcessor(std::exchange(m_parser, nullptr));
        m_takesNoMoreFiles = true;
    }
}

void PLVBookHTTPConnection::processContent(const QByteArray& partName, const char* fileName, const char* encoding,
                                           QByteArrayView piece, bool atPartStart) {
    // The parser does not announce parts, and may open one with an empty piece.
    if (atPartStart && (m_partLength != 0 || partName != m_partName)) {
        endPart();
        m_partName = partName;
        m_partLength = 0;
        startPart(QString::fromUtf8(fileName), encoding);
    }
    m_partLength += piece.size();
    if (!m_file)
        return;

    // What came of a file that the disk has no room for is not kept.
    if (!isRoomLeft()) {
        showNoRoomToast();
        m_takesNoMoreFiles = true;
        m_file->discardPart();
        return dropPart(MHD_HTTP_INSUFFICIENT_STORAGE, "StringWifiReplyNoSpace");
    }
    m_bookWriteLength += piece.size();
    if (!m_file->append(piece, m_bookLength > 0 ? static_cast<double>(m_bookWriteLength) / m_bookLength : 0)) {
        m_file->discardPart();
        dropPart(MHD_HTTP_INTERNAL_SERVER_ERROR, "StringWifiReplyNotStored");
    }
}

void PLVBookHTTPConnection::startPart(const QString& fileName, const char* encoding) {
    m_fileName = UploadedFile::safeName(fileName);
    if (m_fileName.isEmpty() || m_takesNoMoreFiles)
        return;
    if (!isRoomLeft()) {
        showNoRoomToast();
        m_takesNoMoreFiles = true;
        return m_reply->refuse(m_fileName, MHD_HTTP_INSUFFICIENT_STORAGE, "StringWifiReplyNoSpace");
    }
    m_file = std::make_unique<UploadedFile>(m_fileName, encoding);
}

void PLVBookHTTPConnection::endPart() {
    if (!m_file)
        return;
    if (m_file->finish())
        m_file->handOver(m_reply->expect(m_fileName));
    else
        m_reply->refuse(m_fileName, MHD_HTTP_INTERNAL_SERVER_ERROR, "StringWifiReplyNotStored");
    m_file.reset();
}

// The rest of the part's content goes unread; what came of its file is kept as that of an interrupted one.
void PLVBookHTTPConnection::dropPart(unsigned status, const QString& messageKey) {
    m_reply->refuse(m_file ? m_fileName : QString(), status, messageKey);
    m_file.reset();
}

bool PLVBookHTTPConnection::finish(const QString& path) {
    if (!m_reply)
        return path.startsWith(ImportQuestions::kPath) ? answerQuestion(path) : serve(path);
    // A form that stops short of its closing boundary has lost the end of its last file.
    if (m_parser && http().destroyPostProcessor(std::exchange(m_parser, nullptr)) != MHD_YES)
        dropPart(MHD_HTTP_BAD_REQUEST, "StringWifiReplyBadForm");
    endPart();
    if (m_reply->isEmpty())
        m_reply->refuse({}, MHD_HTTP_BAD_REQUEST, "StringWifiReplyNoFile");

    const auto suspend = [this] { return m_guard->suspend(m_connection, [reply = m_reply] { reply->stopWaiting(); }); };
    const auto resume = [guard = m_guard, connection = m_connection] { guard->resume(connection); };
    if (m_reply->waitForTheApp(suspend, resume))
        return true;
    return answer(m_reply->status(), m_reply->message(), m_reply->questions());
}

// Where the browser learns what became of a file that the upload's answer could not wait for.
bool PLVBookHTTPConnection::answerQuestion(const QString& path) {
    QString fileName;
    const std::optional<ImportVerdict> verdict = ImportQuestions::shared().verdictAt(path, &fileName);
    if (!verdict)
        return refuse(MHD_HTTP_NOT_FOUND, "StringWifiReplyNoQuestion");
    return answer(verdict->status, verdict->line(fileName).toUtf8(),
                  verdict->status == MHD_HTTP_ACCEPTED ? QStringList{path} : QStringList());
}

bool PLVBookHTTPConnection::refuse(unsigned status, const QString& messageKey) {
    m_guard->answered(m_connection);
    MHD_Response* response = textResponse(messageKey.isEmpty() ? QByteArray() : localized(messageKey).toUtf8());
    http().addHeader(response, MHD_HTTP_HEADER_CONNECTION, "close");
    const bool queued = http().queueResponse(m_connection, status, response) == MHD_YES;
    http().destroyResponse(response);
    return queued;
}

// A file whose outcome is still to come is named by the address of its question: the first in Location, which is what
// the upload page reads, and all of them in Link.
bool PLVBookHTTPConnection::answer(unsigned status, const QByteArray& message, const QStringList& questions) {
    m_guard->answered(m_connection);
    MHD_Response* response = textResponse(message);
    // A question's answer changes, and must be fetched anew each time.
    http().addHeader(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
    if (!questions.isEmpty()) {
        QStringList links;
        for (const QString& question : questions)
            links << '<' + question + ">; rel=\"monitor\"";
        http().addHeader(response, MHD_HTTP_HEADER_LOCATION, questions.first().toUtf8());
        http().addHeader(response, MHD_HTTP_HEADER_LINK, links.join(", ").toUtf8());
    }
    const bool queued = http().queueResponse(m_connection, status, response) == MHD_YES;
    http().destroyResponse(response);
    return queued;
}

bool PLVBookHTTPConnection::serve(const QString& path) {
    m_guard->answered(m_connection);
    const QString document = documentAt(path);
    const auto content = readFile(document);
    if (!content)
        return respond(m_connection, MHD_HTTP_NOT_FOUND, {}, MHD_HTTP_HEADER_CONTENT_TYPE, "text/plain");
    const QString type = QMimeDatabase().mimeTypeForFile(document, QMimeDatabase::MatchExtension).name();
    return respond(m_connection, MHD_HTTP_OK, *content, MHD_HTTP_HEADER_CONTENT_TYPE, type.toUtf8());
}

} // namespace pelio
