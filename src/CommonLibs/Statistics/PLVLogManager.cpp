#include "CommonLibs/Statistics/PLVLogManager.h"

#include "CommonLibs/Files/PLVFileManager.h"
#include "Platform/System/Log.h"

namespace pelio {
namespace {

constexpr qint64 kLogFileBytes = 1 << 20;
constexpr int kOlderLogFiles = 6; // a week's worth for a day's use each

} // namespace

void PLVLogManager::configLog() {
    static const bool configured = [] {
        Log::setLevel(Log::Level::Debug);
        Log::addRollingFile(currentLogPath(), kLogFileBytes, kOlderLogFiles, Log::LineStyle::Developer);
        return true;
    }();
    Q_UNUSED(configured);
}

QString PLVLogManager::currentLogPath() {
    return PLVFileManager::sharedInstance().getLogsDir() + "/pelio.log";
}

} // namespace pelio
