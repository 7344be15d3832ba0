#include "Platform/System/UserDefaults.h"

#include "Platform/System/AppPaths.h"
#include "Platform/System/Log.h"
#include "Platform/System/PropertyList.h"

#include <mutex>

namespace pelio::UserDefaults {
namespace {

std::mutex mutex;

QString path() {
    return AppPaths::preferences() + "/UserDefaults.plist";
}

QVariantMap& values() {
    static auto* map = new QVariantMap(PropertyList::readOrSetAside(path()).toMap());
    return *map;
}

} // namespace

QVariant value(const QString& key, const QVariant& fallback) {
    const std::lock_guard lock(mutex);
    return values().value(key, fallback);
}

bool contains(const QString& key) {
    return value(key).isValid();
}

void setValue(const QString& key, const QVariant& value) {
    if (value.isValid() && !PropertyList::serialize(value)) {
        Log::error("UserDefaults", QString("the value for %1 cannot be stored").arg(key));
        return;
    }
    const std::lock_guard lock(mutex);
    if (values().value(key) == value)
        return;
    if (value.isValid())
        values().insert(key, value);
    else
        values().remove(key);
    PropertyList::write(path(), values());
}

void remove(const QString& key) {
    setValue(key, {});
}

QStringList keys() {
    const std::lock_guard lock(mutex);
    return values().keys();
}

} // namespace pelio::UserDefaults
