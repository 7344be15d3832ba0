#pragma once

#include "server/Accounts.h"
#include "server/Comments.h"
#include "server/Library.h"
#include "server/LoginThrottle.h"
#include "server/Membership.h"
#include "server/Messages.h"
#include "server/Partner.h"
#include "server/Payments.h"
#include "server/Protocol.h"
#include "server/Purchases.h"
#include "server/Store.h"

#include <QVariantMap>

#include <functional>
#include <optional>

namespace pelio::server {

// Everything that the server knows and offers. Handlers run one at a time, so nothing here needs a lock.
//
// Each request is handled in one transaction of the store: what it changes is kept together, before its reply goes
// out, or not at all when the handler throws or answers with a server error (5xx).
//
// A feature brings its endpoints in one file, server/endpoints/NewsEndpoints.cpp, that defines a function of the same
// name. The build finds the file and calls the function when a server starts:
//
//     void addNewsEndpoints(Site& site) {
//         site.route("/iosapi/news", [](Site& site, const Request& request) {
//             if (!site.protocol().hasValueSignature(request, {"timestamp"}, "signNews"))
//                 return Response::json({{"state", 302}});
//             return Response::json({{"state", 200}, {"data", site.store().all("news")}});
//         });
//     }
class Site {
public:
    using Handler = std::function<Response(Site&, const Request&)>;

    explicit Site(const QString& dataDirectory);

    // A pattern is a path, or a prefix followed by "*". The longest match wins; any method matches. A path followed by
    // "?do=" and an action takes only the requests whose query names that action, ahead of all other patterns.
    void route(const QString& pattern, Handler handler);
    // Serves the files of resources/<resourceDirectory> below a prefix that ends in "/".
    void serveFiles(const QString& prefix, const QString& resourceDirectory);
    // Committed before it returns.
    Response handle(const Request& request);

    // The partner platform's site, served on a port and host name of its own.
    void partnerRoute(const QString& pattern, Handler handler);
    Response handlePartner(const Request& request);
    // "http://localhost:port" and the path.
    QString partnerUrl(const QString& path = {}) const { return m_partnerBaseUrl + path; }
    void setPartnerBaseUrl(const QString& url) { m_partnerBaseUrl = url; }
    PartnerPlatform& partner() { return m_partner; }

    // Makes a setting of the app, such as "innerBSIndex", point at a path of this server.
    void publishAddress(const QString& settingKey, const QString& path = {});
    void publishSetting(const QString& settingKey, const QString& value);
    const QVariantMap& appSettings() const { return m_appSettings; }

    // "http://127.0.0.1:port" and the path.
    QString url(const QString& path = {}) const { return m_baseUrl + path; }
    void setBaseUrl(const QString& url) { m_baseUrl = url; }
    // Empty for a book without a cover.
    QString coverUrl(const Book& book) const;
    // The partner platform's picture of its book, on the partner's site; empty for a book without one.
    QString partnerCoverUrl(const PartnerPlatform::Book& book) const;

    // The "data" of the app-information reply.
    const QJsonObject& appInfo() const { return m_appInfo; }
    // Sets one entry of its "configinfo", "serverlist" or "pushConf".
    void setAppInfo(const QString& section, const QString& key, const QJsonValue& value);

    // Says something on the server's console, in place of a text message for instance. Within a request the line
    // waits for the request's commit, so that it never tells of a change that was not kept.
    void announce(const QString& line);
    void setConsole(std::function<void(const QString&)> console) { m_console = std::move(console); }

    const Protocol& protocol() const { return m_protocol; }
    Store& store() { return m_store; }
    Accounts& accounts() { return m_accounts; }
    Library& library() { return m_library; }
    Payments& payments() { return m_payments; }
    Purchases& purchases() { return m_purchases; }
    Membership& membership() { return m_membership; }
    Comments& comments() { return m_comments; }
    LoginThrottle& loginThrottle() { return m_loginThrottle; }

private:
    Response inTransaction(const Handler& handler, const Request& request);

    Protocol m_protocol;
    Store m_store;
    Accounts m_accounts{m_store};
    Payments m_payments{m_store};
    Membership m_membership{m_store};
    Comments m_comments{m_store};
    Purchases m_purchases{m_store, m_membership};
    Library m_library;
    LoginThrottle m_loginThrottle;
    PartnerPlatform m_partner{m_store, m_protocol.key("partnerAccountKey")};

    QMap<QString, Handler> m_routes;
    QMap<QString, Handler> m_partnerRoutes;
    QString m_baseUrl;
    QString m_partnerBaseUrl;
    QVariantMap m_appSettings;
    QJsonObject m_appInfo;
    std::function<void(const QString&)> m_console;
    QStringList m_linesAfterCommit;
};

// Whether a path is the pattern, or begins with it when the pattern ends in "*".
bool matchesPattern(const QString& pattern, const QString& path);

// Calls every feature's function. Written by the build.
void addAllEndpoints(Site& site);

// The payment module reads the bean balance at the address of the user check, with a key of its own: the answer to
// such a read, nothing for any other request.
std::optional<Response> balanceRead(Site& site, const Request& request);

// Whether the server picks books for its readers, which it does at first.
void setRecommendations(Site& site, bool on);

} // namespace pelio::server
