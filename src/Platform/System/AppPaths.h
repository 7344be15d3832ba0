#pragma once

#include <QString>

// Where this process keeps its files. The directories exist when they are returned, and are the app's own.
namespace pelio::AppPaths {

// Puts all data below `directory` in place of the XDG directories. Call before anything reads a path.
void setDataRoot(const QString& directory);
bool hasCustomDataRoot();

QString documents();
QString caches();
// User defaults, secrets and what else the platform layer keeps.
QString preferences();

// A property list whose entries replace those of the shipped configuration; empty when there is none.
QString configFile();
void setConfigFile(const QString& path);

} // namespace pelio::AppPaths
