/*
 * Finds the handler registered for a request and runs it inside one store transaction, for the
 * main site and the partner site alike. handle() and handlePartner() choose by pattern and pass
 * the handler to inTransaction(), which commits or rolls back before the reply goes out. Lines
 * announced meanwhile wait in m_linesAfterCommit and share the transaction's fate. Settings and
 * app information are held in memory outside the store, so a rollback does not undo them.
 */
#include "server/Site.h"

#include "server/Billing.h"
#include "server/BuyRecords.h"

#include "Platform/System/Files.h"
#include "Platform/System/Log.h"
#include "Platform/System/Resources.h"

#include <exception>

namespace pelio::server {

bool matchesPattern(const QString& pattern, const QString& path) {
    return pattern.endsWith(u'*') ? path.startsWith(pattern.chopped(1)) : path == pattern;
}

Site::Site(const QString& dataDirectory) : m_store(dataDirectory) {
    m_library.loadSamples();
    // The lookups that would otherwise read whole collections are made ready before a request needs them, and data
    // kept before bills, purchase logs and lookups had rows of their own gets them.
    m_store.begin();
    splitOldBills(m_store);
    splitOldBuyLogs(m_store);
    m_accounts.prepare();
    m_comments.prepare();
    m_payments.prepare();
    m_store.commit();
}

void Site::route(const QString& pattern, Handler handler) {
    m_routes.insert(pattern, std::move(handler));
}

void Site::serveFiles(const QString& prefix, const QString& resourceDirectory) {
    route(prefix + u'*', [prefix, root = resourcePath(resourceDirectory)](Site&, const Request& request) {
        const QString relative = request.path.sliced(prefix.size());
        // Every component is checked before the path is joined to the root; a single one that
        // fails turns the request into a 404.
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
    Handler handler;
    if (const QString action = request.query.value("do"); !action.isEmpty())
        handler = m_routes.value(request.path + "?do=" + action);
    // An action without a route of its own falls back to the routes for the bare path.
    if (!handler)
        handler = bestRoute(m_routes, request.path);
    return handler ? inTransaction(handler, request) : Response::error(404);
}

Response Site::inTransaction(const Handler& handler, const Request& request) {
    // A handler that calls handle() again joins the outer transaction: the outer call decides on
    // the commit, and an exception travels up to it.
    if (m_store.isInTransaction())
        return handler(*this, request);

    m_store.begin();
    std::optional<Response> response;
    try {
        response = handler(*this, request);
    } catch (const std::exception& failure) {
        Log::error("Server", QString("%1 failed: %2").arg(request.path, failure.what()));
    } catch (...) {
        Log::error("Server", QString("%1 failed").arg(request.path));
    }
    // A handler that fails leaves nothing behind, whatever it had written before.
    const QStringList lines = std::exchange(m_linesAfterCommit, {});
    // A 5xx answer made by the handler is still sent as it is, while an exception leaves the
    // response empty and becomes a plain 500. The waiting lines were already taken out of the
    // member, so they cannot turn up in the next request.
    if (!response || response->status >= 500) {
        m_store.rollback();
        return response.value_or(Response::error(500));
    }
    if (!m_store.commit()) {
        Log::error("Server", QString("What %1 changed could not be kept").arg(request.path));
        return Response::error(500);
    }
    // The transaction is over by now, so announce() passes these on instead of queueing them
    // again.
    for (const QString& line : lines)
        announce(line);
    return *std::move(response);
}

void Site::partnerRoute(const QString& pattern, Handler handler) {
    m_partnerRoutes.insert(pattern, std::move(handler));
}

Response Site::handlePartner(const Request& request) {
    const Handler handler = bestRoute(m_partnerRoutes, request.path);
    return handler ? inTransaction(handler, request) : Response::error(404);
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
    // toObject() gives a copy, so the changed section has to be inserted again; a section not
    // there yet starts out empty.
    QJsonObject entries = m_appInfo.value(section).toObject();
    entries.insert(key, value);
    m_appInfo.insert(section, entries);
}

void Site::announce(const QString& line) {
    if (m_store.isInTransaction())
        m_linesAfterCommit.append(line);
    else if (m_console)
        m_console(line);
}

} // namespace pelio::server
