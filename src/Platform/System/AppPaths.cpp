#include "Platform/System/AppPaths.h"

#include <QDir>
#include <QSet>
#include <QStandardPaths>

#include <mutex>

namespace pelio::AppPaths {
namespace {

QString dataRoot;
QStringList configOverlays;

// The app's data holds ids and a user's reading, so its directories are closed to other users of the machine,
// whatever the mode of each file inside.
void makeOwnerOnly(const QString& path) {
    static std::mutex mutex;
    static QSet<QString> done;
    const std::lock_guard lock(mutex);
    if (done.contains(path))
        return;
    constexpr auto kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    if (QFile::permissions(path) != kOwnerOnly && !QFile::setPermissions(path, kOwnerOnly))
        return;
    done.insert(path);
}

QString directory(const QString& belowDataRoot, QStandardPaths::StandardLocation location) {
    const QString path =
        hasCustomDataRoot() ? dataRoot + '/' + belowDataRoot : QStandardPaths::writableLocation(location) + "/pelio";
    QDir().mkpath(path);
    makeOwnerOnly(path);
    return path;
}

} // namespace

void setDataRoot(const QString& directory) {
    dataRoot = QDir(directory).absolutePath();
}

bool hasCustomDataRoot() {
    return !dataRoot.isEmpty();
}

QString documents() {
    return directory("Documents", QStandardPaths::GenericDataLocation);
}

QString caches() {
    return directory("Caches", QStandardPaths::GenericCacheLocation);
}

QString preferences() {
    return directory("Preferences", QStandardPaths::GenericConfigLocation);
}

QStringList configFiles() {
    return configOverlays;
}

void setConfigFiles(const QStringList& paths) {
    configOverlays = paths;
}

} // namespace pelio::AppPaths
