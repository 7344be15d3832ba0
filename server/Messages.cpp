/*
 * Builds the replies that the server sends and reads the language a request prefers. The makers of
 * JSON, XML, HTML, files and downloads all pass their content through bytes(), which leaves the
 * status at 200; only a download's range and error() set another. Everything is built whole in
 * memory, files included.
 */
#include "server/Messages.h"

#include "Platform/System/Files.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QXmlStreamWriter>

namespace pelio::server {

namespace {

constexpr const char* kHtmlType = "text/html; charset=utf-8";
constexpr const char* kJsonType = "application/json; charset=utf-8";

QByteArray contentTypeOf(const QString& path) {
    static const QHash<QString, QByteArray> types{
        {"html", kHtmlType},   {"css", "text/css; charset=utf-8"}, {"js", "text/javascript; charset=utf-8"},
        {"json", kJsonType},   {"svg", "image/svg+xml"},           {"png", "image/png"},
        {"jpg", "image/jpeg"},
    };
    // The suffix is what follows the last dot, in any case, so "A.PNG" is image/png; unknown or
    // missing ones are sent as plain bytes.
    return types.value(QFileInfo(path).suffix().toLower(), "application/octet-stream");
}

} // namespace

bool Request::readsEnglish() const {
    // "en-GB,en;q=0.9,zh;q=0.8": the first range names the language wanted most.
    const QString first = headers.value("accept-language").section(u',', 0, 0).section(u';', 0, 0).trimmed();
    // The hyphen keeps out other codes that begin with the same letters. Without the header the
    // text is empty and the answer false.
    return first.compare("en", Qt::CaseInsensitive) == 0 || first.startsWith("en-", Qt::CaseInsensitive);
}

Response Response::json(const QJsonObject& object) {
    return bytes(QJsonDocument(object).toJson(QJsonDocument::Compact), kJsonType);
}

Response Response::xml(const QList<XmlElement>& elements) {
    QByteArray document;
    QXmlStreamWriter writer(&document);
    writer.writeStartDocument();
    writer.writeStartElement("response");
    for (const XmlElement& element : elements) {
        writer.writeStartElement(element.name);
        // Attributes have to be written before the text, while the start tag is still open.
        for (const auto& [name, value] : element.attributes.asKeyValueRange())
            writer.writeAttribute(name, value);
        if (!element.text.isEmpty())
            writer.writeCharacters(element.text);
        writer.writeEndElement();
    }
    // Also closes the root element, which is still open here.
    writer.writeEndDocument();
    return bytes(document, "text/xml; charset=utf-8");
}

Response Response::html(const QString& page) {
    return bytes(page.toUtf8(), kHtmlType);
}

Response Response::bytes(const QByteArray& body, const QByteArray& contentType) {
    return {.contentType = contentType, .body = body};
}

Response Response::download(const Request& request, const QByteArray& body, const QByteArray& contentType) {
    // Takes one range with a given start; other forms, such as "bytes=-500" or several ranges, get
    // the whole body with status 200. Eighteen digits always fit into a qint64.
    static const QRegularExpression rangeHeader(R"(^bytes=(\d{1,18})-(\d{1,18})?$)");

    Response response = bytes(body, contentType);
    response.headers["Accept-Ranges"] = "bytes";
    const QRegularExpressionMatch range = rangeHeader.match(request.headers.value("range"));
    if (!range.hasMatch())
        return response;

    const qint64 size = body.size();
    const qint64 first = range.captured(1).toLongLong();
    // An end past the body is cut to its last byte: of 1000 bytes, "bytes=900-2000" gives 900 to
    // 999.
    const qint64 last = range.hasCaptured(2) ? std::min(range.captured(2).toLongLong(), size - 1) : size - 1;
    // True for a start at or past the size, for a reversed range, and for any range of an empty
    // body, whose last is -1.
    if (first > last)
        return {.status = 416, .headers = {{"Content-Range", QString("bytes */%1").arg(size)}}};

    response.status = 206;
    // Both ends are included, hence the 1: 900 to 999 are 100 bytes.
    response.body = body.sliced(first, last - first + 1);
    response.headers["Content-Range"] = QString("bytes %1-%2/%3").arg(first).arg(last).arg(size);
    return response;
}

Response Response::file(const QString& path) {
    // A directory or a missing path is not read at all, and ends in the same 404 as a file that
    // cannot be read.
    const auto content = QFileInfo(path).isFile() ? readFile(path) : std::nullopt;
    return content ? bytes(*content, contentTypeOf(path)) : error(404);
}

Response Response::error(int status) {
    return {.status = status, .contentType = "text/plain", .body = "Error " + QByteArray::number(status) + '\n'};
}

} // namespace pelio::server
