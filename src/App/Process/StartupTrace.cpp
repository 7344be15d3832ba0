#include "App/Process/StartupTrace.h"

#include <QFile>
#include <QQuickWindow>

#include <atomic>
#include <ctime>
#include <fstream>
#include <iomanip>

namespace pelio {
namespace {

double monotonicMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// From the process's memory summary, in megabytes. "Pss" counts pages shared with other processes in part, which is
// what a phone's memory accounting charges an app, and so depends on what else runs; "Private_Dirty" is the memory
// that the process has made its own.
double summaryMegabytes(const QByteArray& field) {
    QFile rollup("/proc/self/smaps_rollup");
    if (!rollup.open(QIODevice::ReadOnly))
        return 0;
    // The system's files have no size, so they are read whole.
    for (const QByteArray& line : rollup.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.simplified().split(' ').value(1).toDouble() / 1024;
    }
    return 0;
}

// The most the process has had resident so far, from its status, in megabytes: what a phone's memory killer and a
// person looking at the system monitor see.
double peakResidentMegabytes() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.simplified().split(' ').value(1).toDouble() / 1024;
    }
    return 0;
}

// Every mapping with its resident pages, to tell what the memory at the first page is made of.
void copyMappings(const QString& path) {
    QFile mappings("/proc/self/smaps");
    QFile copy(path);
    if (mappings.open(QIODevice::ReadOnly) && copy.open(QIODevice::WriteOnly | QIODevice::Truncate))
        copy.write(mappings.readAll());
}

struct Trace {
    std::string path;
    std::function<bool()> showsReadingPage;
    std::atomic<bool> hasFrame = false;
    std::atomic<bool> frameHasPage = false;
    std::atomic<bool> hasPage = false;

    void write(const char* name, double value) const {
        std::ofstream(path, std::ios::app) << name << ' ' << std::fixed << std::setprecision(3) << value << '\n';
    }
};

} // namespace

void traceStartup(QQuickWindow& window, std::function<bool()> showsReadingPage) {
    const QByteArray path = qgetenv("PELIO_STARTUP_TRACE");
    if (path.isEmpty())
        return;
    auto* trace = new Trace{.path = path.toStdString(), .showsReadingPage = std::move(showsReadingPage)};
    // The interface thread waits while a frame takes its scene over, so that is when to ask what the frame shows.
    QObject::connect(
        &window, &QQuickWindow::beforeSynchronizing, &window,
        [trace] { trace->frameHasPage = !trace->hasPage && trace->showsReadingPage(); }, Qt::DirectConnection);
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window,
        [trace] {
            const double now = monotonicMilliseconds();
            if (!trace->hasFrame.exchange(true))
                trace->write("first_frame_at", now);
            if (trace->frameHasPage && !trace->hasPage.exchange(true)) {
                trace->write("first_page_at", now);
                trace->write("first_page_dirty_mb", summaryMegabytes("Private_Dirty"));
                trace->write("first_page_pss_mb", summaryMegabytes("Pss"));
                trace->write("first_page_rss_mb", peakResidentMegabytes());
                if (const QString mappings = qEnvironmentVariable("PELIO_STARTUP_TRACE_MAPPINGS"); !mappings.isEmpty())
                    copyMappings(mappings);
            }
        },
        Qt::DirectConnection);
}

} // namespace pelio
