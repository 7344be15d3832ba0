#include "server/Site.h"

#include "Platform/System/Files.h"
#include "Platform/System/Resources.h"

namespace pelio::server {

bool matchesPattern(const QString& pattern, const QString& path) {
    return pattern.endsWith(u'*') ? path.startsWith(pattern.chopped(1)) : path == pattern;
}

Site::Site(const QString& dataDirectory) : m_store(dataDirectory) {
    m_library.loadSamples();
}

void Site::route(const QString& pattern, Handler handler) {
    m_routes.insert(pattern, std::move(handler));
}

void Site::serveFiles(const QString& prefix, const QString& resourceDirectory) {
    route(prefix + u'*', [prefix, root = resourcePath(resourceDirectory)](Site&, const Request& request) {
        const QString relative = request.path.sliced(prefix.size());
        if (!std::ranges::all_of(relative.split(u'/'), isPlainPathComponent))
            return Response::error(404);
        return Response::file(root + u'/' + relative);
    });
}

namespace {

Site::Handler bestRoute(const QMap<QString, Site::Handler>& routes, const QString& path) {
    QString best;
    for (const QString& pattern : routes.keys()) {
        if (pattern.size() > best.size() && matchesPattern(pattern, path))
            best = pattern;
    }
    return routes.value(path, routes.value(best));
}

} // namespace

Response Site::handle(const Request& request) {
    if (const QString action = request.query.value("do"); !action.isEmpty()) {
        if (const Handler handler = m_routes.value(request.path + "?do=" + action))
            return handler(*this, request);
    }
    const Handler handler = bestRoute(m_routes, request.path);
    return handler ? handler(*this, request) : Response::error(404);
}

void Site::partnerRoute(const QString& pattern, Handler handler) {
    m_partnerRoutes.insert(pattern, std::move(handler));
}

Response Site::handlePartner(const Request& request) {
    const Handler handler = bestRoute(m_partnerRoutes, request.path);
    return handler ? handler(*this, request) : Response::error(404);
}

void Site::publishAddress(const QString& settingKey, const QString& path) {
    publishSetting(settingKey, url(path));
}

void Site::publishSetting(const QString& settingKey, const QString& value) {
    m_appSettings.insert(settingKey, value);
}

QString Site::coverUrl(const Book& book) const {
    return book.coverFile.isEmpty() ? QString("") : url("/covers/" + book.id + ".jpg");
}

QString Site::partnerCoverUrl(const PartnerPlatform::Book& book) const {
    return partnerCoverFile(book.id).isEmpty() ? QString("") : partnerUrl("/r/v/" + book.id + "/cover.jpg");
}

void Site::setAppInfo(const QString& section, const QString& key, const QJsonValue& value) {
    QJsonObject entries = m_appInfo.value(section).toObject();
    entries.insert(key, value);
    m_appInfo.insert(section, entries);
}

void Site::announce(const QString& line) const {
    if (m_console)
        m_console(line);
}

} // namespace pelio::server
