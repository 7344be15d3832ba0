#include "Platform/System/PropertyList.h"
#include "server/Coupons.h"
#include "server/LocalServer.h"
#include "server/Site.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QLockFile>
#include <QStandardPaths>

#include <cmath>
#include <csignal>
#include <cstdio>

namespace {

void say(const QString& line) {
    std::puts(line.toUtf8().constData());
    std::fflush(stdout);
}

// Coupons waiting for every reader at launch, one batch on the shelf and one in the store, unless the server's data
// already holds a delivery of its own. Each batch can be claimed once per reader.
void offerCoupons(pelio::server::Site& site) {
    pelio::server::Coupons coupons(site.store());
    if (!coupons.deliveryFor("all").isEmpty())
        return;
    const auto batch = [](qint64 id, double price) { return QJsonObject{{"batchId", id}, {"price", price}}; };
    coupons.setDelivery("all", {QJsonObject{{"type", 1},
                                            {"bookShelfInfo", QJsonArray{batch(501, 10)}},
                                            {"bookStoreInfo", QJsonArray{batch(502, 5)}}}});
}

int fail(const QString& reason) {
    std::fprintf(stderr, "pelio-server: %s\n", reason.toUtf8().constData());
    return 1;
}

// Must come before the first thread starts, so that all of them leave these signals to sigwait().
sigset_t blockStopSignals() {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    for (const int number : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&stopSignals, number);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    return stopSignals;
}

} // namespace

int main(int argc, char** argv) {
    const sigset_t stopSignals = blockStopSignals();
    std::signal(SIGPIPE, SIG_IGN);

    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName("pelio-server");

    QCommandLineParser options;
    options.setApplicationDescription("Serves Pelio's accounts, store and books on this machine only.");
    options.addHelpOption();
    options.addOptions({
        {"port", "Listen on this port. 0 means the one used last time, or else any free one.", "N", "0"},
        {"data-dir", "Keep users and shelves here.", "DIR",
         QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)},
        {"library", "Offer each .txt file of this directory as a free book.", "DIR"},
        {"write-config", "Once listening, write the settings for `pelio --config FILE`.", "FILE"},
        {"released", "Answer as a released app: WeChat Pay and Tolvex are offered, and no new accounts are made."},
        {"request-deadline", "Close a connection that takes longer than this to send a whole request.", "SECONDS",
         "10"},
    });
    options.process(application);

    bool isPort = false;
    const quint16 port = options.value("port").toUShort(&isPort);
    if (!isPort)
        return fail(QString("\"%1\" is not a port").arg(options.value("port")));
    if (options.isSet("library") && !QDir(options.value("library")).exists())
        return fail(QString("%1 is not a directory").arg(options.value("library")));

    bool isDeadline = false;
    const double deadline = options.value("request-deadline").toDouble(&isDeadline);
    if (!isDeadline || deadline <= 0 || deadline > 3600)
        return fail(QString("\"%1\" is not a number of seconds").arg(options.value("request-deadline")));

    const QString dataDirectory = options.value("data-dir");
    if (!QDir().mkpath(dataDirectory))
        return fail(QString("cannot make %1").arg(dataDirectory));

    // Two servers would overwrite each other's files. The lock of one that was killed is taken over.
    QLockFile lock(dataDirectory + "/server.lock");
    lock.setStaleLockTime(0);
    if (!lock.tryLock(std::chrono::seconds(2)))
        return fail(QString("%1 is in use by another server, or cannot be written").arg(dataDirectory));

    pelio::server::LocalServer server(dataDirectory);
    // A database that cannot be read is left as it is, for whoever can mend it.
    if (!server.site()->store().isUsable())
        return fail(QString("cannot read or write the database in %1").arg(dataDirectory));
    server.site()->setConsole(say);
    offerCoupons(*server.site());
    if (options.isSet("library"))
        say(QString("Books found: %1").arg(server.site()->library().loadTextFiles(options.value("library"))));
    server.setConnectionLimits({.requestDeadline = std::chrono::milliseconds(std::llround(deadline * 1000))});
    if (!server.start(port))
        return fail(QString("cannot listen on port %1").arg(port));

    // Starting publishes the switches of the tests' servers, which have neither memberships nor the daily sign-in;
    // someone trying the app here has both. Partner books are on too, and their chapters come from the partner itself.
    for (const char* name : {"monthly", "isSpportSignIn", "enableMiguBook", "miguServerLink"})
        server.site()->setAppInfo("configinfo", name, true);
    // The background update check asks the partner about its books on the shelf too.
    server.site()->setAppInfo("pushConf", "backgroundFetchMigu", true);
    if (options.isSet("released"))
        server.site()->setAppInfo("configinfo", "isRelease", true);
    if (options.isSet("write-config") &&
        !pelio::PropertyList::write(options.value("write-config"), server.site()->appSettings()))
        return fail(QString("cannot write %1").arg(options.value("write-config")));
    say("Listening on " + server.site()->url());

    int received = 0;
    sigwait(&stopSignals, &received);
    return 0;
}
