#include "Platform/System/UserDefaults.h"

#include "Platform/System/AppPaths.h"
#include "Platform/System/Log.h"
#include "Platform/System/PropertyList.h"

#include <QFileInfo>

#include <mutex>

namespace pelio::UserDefaults {
namespace {

std::mutex mutex;

QString path() {
    return AppPaths::preferences() + "/UserDefaults.plist";
}

// Every change rewrites the whole file, so it must stay small: a file beyond this is not taken in, and a change that
// would make it larger is refused.
constexpr qint64 kLargestFile = 4 * 1024 * 1024;

QVariantMap load() {
    const QString file = path();
    if (QFileInfo(file).size() > kLargestFile) {
        Log::error("UserDefaults", "The user defaults are far too large; they are set aside and the app starts afresh");
        setAsideDamagedFile(file);
        return {};
    }
    // Written by an earlier version for anyone to read, perhaps.
    if (QFileInfo(file).isFile())
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    return PropertyList::readOrSetAside(file).toMap();
}

QVariantMap& values() {
    static auto* map = new QVariantMap(load());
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
    const QVariant before = values().value(key);
    if (before == value)
        return;

    QVariantMap changed = values();
    if (value.isValid())
        changed.insert(key, value);
    else
        changed.remove(key);
    const std::optional<QByteArray> data = PropertyList::serialize(changed);
    if (!data)
        return;
    if (data->size() > kLargestFile && value.isValid()) {
        Log::error("UserDefaults", QString("the value for %1 is too large to be stored").arg(key));
        return;
    }
    values() = std::move(changed);
    // The defaults hold ids, such as that of a user whose logout is still to be sent.
    writeFileAtomically(path(), *data, FileAccess::OwnerOnly);
}

void remove(const QString& key) {
    setValue(key, {});
}

QStringList keys() {
    const std::lock_guard lock(mutex);
    return values().keys();
}

} // namespace pelio::UserDefaults
