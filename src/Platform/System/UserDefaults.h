#pragma once

#include <QString>
#include <QVariant>

// Small settings that last across runs. Values are what a property list holds. Safe on any thread; every change is on
// disk, in a file for the owner alone, when the call returns. Each change rewrites the whole file, so a change that
// would make it larger than a few megabytes is refused, and a file that large is set aside at start-up.
namespace pelio::UserDefaults {

QVariant value(const QString& key, const QVariant& fallback = {});
bool contains(const QString& key);
// An invalid value removes the key.
void setValue(const QString& key, const QVariant& value);
void remove(const QString& key);
QStringList keys();

} // namespace pelio::UserDefaults
