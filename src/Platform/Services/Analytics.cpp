/*
 * Turns each analytics call into a small JSON message and posts it to the sandbox service. start
 * must come first, because it stores the address that the other calls post to.
 */
#include "Platform/Services/Analytics.h"

#include "Platform/Services/Sandbox.h"

namespace pelio::Analytics {
namespace {

// Shared by all calls in this file and empty until start has run.
QString serviceAddress;

} // namespace

void start(const QString& address, const QString& appKey, const QString& channel, const QString& appVersion,
           const Options& options) {
    serviceAddress = address;
    postToSandbox(address, {{"call", "start"},
                            {"appKey", appKey},
                            {"channel", channel},
                            {"appVersion", appVersion},
                            {"reportPolicy", options.reportPolicy},
                            {"logEnabled", options.logEnabled},
                            {"crashReportsEnabled", options.crashReportsEnabled},
                            {"encryptEnabled", options.encryptEnabled},
                            {"backgroundTaskEnabled", options.backgroundTaskEnabled}});
}

bool isAvailable() {
    // Tells only that start was given an address, not that the service answers there.
    return !serviceAddress.isEmpty();
}

void event(const QString& eventId, const QString& label) {
    postToSandbox(serviceAddress, {{"call", "event"}, {"id", eventId}, {"label", label}});
}

namespace {

// Keys are unique in the map, so no attribute overwrites another; an empty map gives an empty
// object.
QJsonObject attributesObject(const QMap<QString, QString>& attributes) {
    QJsonObject object;
    for (auto attribute = attributes.begin(); attribute != attributes.end(); ++attribute)
        object.insert(attribute.key(), *attribute);
    return object;
}

} // namespace

void event(const QString& eventId, const QMap<QString, QString>& attributes) {
    postToSandbox(serviceAddress, {{"call", "event"}, {"id", eventId}, {"attributes", attributesObject(attributes)}});
}

void event(const QString& eventId, const QMap<QString, QString>& attributes, quint64 counter) {
    // The counter travels as text because a JSON number is commonly read as a double, which is
    // exact only up to 2^53: 9007199254740993 would arrive as 9007199254740992.
    postToSandbox(serviceAddress, {{"call", "event"},
                                   {"id", eventId},
                                   {"attributes", attributesObject(attributes)},
                                   {"counter", QString::number(counter)}});
}

void beginPageView(const QString& page) {
    // The page name is the only link between begin and end, so both calls need the same one.
    postToSandbox(serviceAddress, {{"call", "beginPageView"}, {"page", page}});
}

void endPageView(const QString& page) {
    postToSandbox(serviceAddress, {{"call", "endPageView"}, {"page", page}});
}

} // namespace pelio::Analytics
