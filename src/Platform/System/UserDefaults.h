#pragma once

#include <QString>
#include <QVariant>

// Small settings that last across runs. Values are what a property list holds. Safe on any thread; every change is on
// disk when the call returns.
namespace pelio::UserDefaults {

QVariant value(const QString& key, const QVariant& fallback = {});
bool contains(const QString& key);
// An invalid value removes the key.
void setValue(const QString& key, const QVariant& value);
void remove(const QString& key);
QStringList keys();

} // namespace pelio::UserDefaults
