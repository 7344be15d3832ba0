#include "Platform/System/Log.h"
#include "Platform/System/PropertyList.h"
#include "server/Coupons.h"
#include "server/FileChecks.h"
#include "server/LocalServer.h"
#include "server/SalvageCommand.h"
#include "server/Site.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QStandardPaths>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>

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

// The log goes to standard error, where whoever started the server reads why it refused or what it found damaged.
class LogLines : public pelio::Log::Formatter {
public:
    std::string formatLogMessage(const pelio::Log::Message& message) override {
        const char level = message.flag == 1 ? 'E' : message.flag == 2 ? 'W' : message.flag == 4 ? 'I' : 'D';
        const QString time =
            QDateTime::fromMSecsSinceEpoch(
                std::chrono::duration_cast<std::chrono::milliseconds>(message.time.time_since_epoch()).count())
                .toString("yyyy-MM-dd HH:mm:ss.zzz");
        return QString("%1 %2 [%3] %4")
            .arg(time, QChar(level), QString::fromUtf8(message.tag.data(), qsizetype(message.tag.size())),
                 QString::fromUtf8(message.text.data(), qsizetype(message.text.size())))
            .toStdString();
    }
};

int fail(const QString& reason) {
    std::fprintf(stderr, "pelio-server: %s\n", reason.toUtf8().constData());
    return 1;
}

// Two servers would overwrite each other's files. The lock is the kernel's, on a file that stays open for as long as
// the process runs, so it ends with the process however that ends; a file left behind by one that was killed is no
// lock. A server on its way out is given a moment to let go. Gives why the directory cannot be had, or nothing.
std::optional<QString> lockDataDirectory(const QString& directory) {
    constexpr auto kLetGoLimit = std::chrono::seconds(2);
    constexpr auto kRetry = std::chrono::milliseconds(50);
    const QString path = directory + "/server.lock";
    // The lock is the server's own file: a link in its place would have the server make or hold a file elsewhere.
    const int descriptor =
        ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (descriptor < 0 && errno == ELOOP)
        return QString("%1 is a symbolic link, not the server's lock: move it away").arg(path);
    if (descriptor < 0)
        return QString("cannot write %1: %2").arg(path, std::strerror(errno));
    struct stat status = {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return QString("%1 is not a plain file, not the server's lock: move it away").arg(path);
    }
    const QDeadlineTimer deadline(kLetGoLimit);
    while (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK)
            return QString("cannot lock %1: %2").arg(path, std::strerror(errno));
        if (deadline.hasExpired())
            return QString("%1 is in use by another server").arg(directory);
        QThread::msleep(kRetry.count());
    }
    return std::nullopt;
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

// Serves the locked data directory until a stop signal comes.
int serve(const QCommandLineParser& options, const QString& dataDirectory, quint16 port,
          std::chrono::milliseconds requestDeadline, const sigset_t& stopSignals) {
    pelio::server::LocalServer server(dataDirectory);
    // A database that cannot be read, or collection files that cannot be taken in, are left as they are, for whoever
    // can mend them.
    if (!server.site()->store().isUsable())
        return fail(server.site()->store().refusal());
    server.site()->setConsole(say);
    offerCoupons(*server.site());
    if (options.isSet("library"))
        say(QString("Books found: %1").arg(server.site()->library().loadTextFiles(options.value("library"))));
    server.setConnectionLimits({.requestDeadline = requestDeadline});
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

} // namespace

int main(int argc, char** argv) {
    const sigset_t stopSignals = blockStopSignals();
    std::signal(SIGPIPE, SIG_IGN);

    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName("pelio-server");
    pelio::Log::addConsole(std::make_shared<LogLines>());
    pelio::Log::setLevel(pelio::Log::Level::Info);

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
        {"salvage", "Write what can be read of a damaged database beside it, with a report of what was lost, and "
                    "exit. The database itself is only read."},
        {"use-salvaged", "Set the database aside and put the salvaged copy in its place, then exit. Start the server "
                         "again to serve it."},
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
    const bool isOperatorStep = options.isSet("salvage") || options.isSet("use-salvaged");
    // The operator's steps work on data that is there: a directory named wrong is told, never made.
    if (isOperatorStep && !QFileInfo(dataDirectory).isDir())
        return fail(QString("%1 is no data directory: there is no database there to salvage").arg(dataDirectory));
    if (!isOperatorStep && !QDir().mkpath(dataDirectory))
        return fail(QString("cannot make %1").arg(dataDirectory));

    if (options.isSet("salvage") && options.isSet("use-salvaged"))
        return fail("--salvage and --use-salvaged are two steps: read the salvage's report before the second");
    if (const std::optional<QString> irregular =
            isOperatorStep ? pelio::server::irregularFileAmong(dataDirectory + "/server.db") : std::nullopt)
        return fail(*irregular);
    if (const std::optional<QString> refusal = lockDataDirectory(dataDirectory))
        return fail(*refusal);
    if (options.isSet("salvage") || options.isSet("use-salvaged")) {
        const pelio::server::OperatorStep step = options.isSet("salvage")
                                                     ? pelio::server::salvageDatabaseOf(dataDirectory)
                                                     : pelio::server::useSalvagedCopyOf(dataDirectory);
        if (!step.isDone)
            return fail(step.message);
        say(step.message);
        return 0;
    }
    // A row that cannot be read stops the start as it fails a request.
    try {
        return serve(options, dataDirectory, port, std::chrono::milliseconds(std::llround(deadline * 1000)),
                     stopSignals);
    } catch (const std::exception& failure) {
        return fail(failure.what());
    }
}
