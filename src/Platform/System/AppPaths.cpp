#include "Platform/System/AppPaths.h"

#include <QDir>
#include <QStandardPaths>

namespace pelio::AppPaths {
namespace {

QString dataRoot;
QStringList configOverlays;

QString directory(const QString& belowDataRoot, QStandardPaths::StandardLocation location) {
    const QString path =
        hasCustomDataRoot() ? dataRoot + '/' + belowDataRoot : QStandardPaths::writableLocation(location) + "/pelio";
    QDir().mkpath(path);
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
