#pragma once

#include <QStringList>

// Where this process keeps its files. The directories exist when they are returned, and are the app's own.
namespace pelio::AppPaths {

// Puts all data below `directory` in place of the XDG directories. Call before anything reads a path.
void setDataRoot(const QString& directory);
bool hasCustomDataRoot();

QString documents();
QString caches();
// User defaults, secrets and what else the platform layer keeps.
QString preferences();

// Property lists whose entries replace those of the shipped configuration, a later one winning.
QStringList configFiles();
void setConfigFiles(const QStringList& paths);

} // namespace pelio::AppPaths
