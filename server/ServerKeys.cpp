/*
 * Looks up one named setting in a property list and hands it back trimmed, as UTF-8 bytes.
 */
#include "server/ServerKeys.h"

#include "Platform/System/PropertyList.h"
#include "Platform/System/Resources.h"

#include <QVariantMap>

namespace pelio::server {

QByteArray serverKey(const QString& name) {
    // Read once per process: a changed file counts only after a restart.
    static const QVariantMap settings = PropertyList::read(resourcePath("server/Sandboxes.plist")).toMap();
    const QByteArray key = settings.value(name).toString().trimmed().toUtf8();
    if (key.isEmpty())
        reportMissingResource("setting", name);
    return key;
}

} // namespace pelio::server
