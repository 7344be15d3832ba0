/*
 * Connects the developer log to its outputs, which share one formatter, and finds the path of its
 * file. `currentLogPath` does not depend on `configLog` having run, since it can fall back on the
 * files in the log directory.
 */
#include "CommonLibs/Statistics/PLVLogManager.h"

#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/Statistics/PLVLogFormatter.h"
#include "Platform/System/Log.h"

#include <QDir>

namespace pelio {
namespace {

constexpr int kKeptLogFiles = 7;
constexpr const char* kInfoColor = "\033[34m"; // blue

QString basePath() {
    return PLVFileManager::sharedInstance().getLogsDir() + "/pelio.log";
}

} // namespace

void PLVLogManager::configLog() {
    // A static's initialiser runs once even when several threads arrive together, so the outputs
    // are not added twice.
    static const bool configured = [] {
        const auto formatter = std::make_shared<PLVLogFormatter>();
        Log::addConsole(formatter);
        Log::addSystemLog(formatter);
        Log::addDailyFile(basePath(), kKeptLogFiles, formatter);
        Log::setConsoleColor(Log::Level::Info, kInfoColor);
        Log::setLevel(Log::Level::Verbose);
        return true;
    }();
    Q_UNUSED(configured);
}

QString PLVLogManager::currentLogPath() {
    if (QString current = Log::currentDailyFile(); !current.isEmpty())
        return current;
    // The day is part of the name, so the newest sorts last.
    const QDir directory(PLVFileManager::sharedInstance().getLogsDir());
    const QStringList earlier = directory.entryList({"pelio_*.log"}, QDir::Files, QDir::Name);
    // With no log at all this is the name a file of today would have, so the path need not exist.
    return earlier.isEmpty() ? Log::dailyFileName(basePath(), std::chrono::system_clock::now())
                             : directory.filePath(earlier.last());
}

} // namespace pelio
