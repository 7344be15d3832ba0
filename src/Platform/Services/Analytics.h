#pragma once

#include <QMap>
#include <QString>

// The analytics service. Without an address it is not available and contacts nobody; with one (the local server's
// sandbox) each call is posted there as JSON. Main thread only.
namespace pelio::Analytics {

// How the service is asked to run: how often it sends, and what it does besides counting.
struct Options {
    int reportPolicy = 1;
    bool logEnabled = false;
    bool crashReportsEnabled = true;
    bool encryptEnabled = true;
    bool backgroundTaskEnabled = false;
};

void start(const QString& address, const QString& appKey, const QString& channel, const QString& appVersion,
           const Options& options = {});
bool isAvailable();

void event(const QString& eventId, const QString& label = {});
void event(const QString& eventId, const QMap<QString, QString>& attributes);
// An event that also counts an amount, such as money spent in hundredths.
void event(const QString& eventId, const QMap<QString, QString>& attributes, quint64 counter);
void beginPageView(const QString& page);
void endPageView(const QString& page);

} // namespace pelio::Analytics
