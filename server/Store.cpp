#include "server/Store.h"

#include "CommonLibs/Utilities/Json.h"
#include "Platform/System/Files.h"
#include "Platform/System/Log.h"

#include <QJsonDocument>

namespace pelio::server {

Store::Store(const QString& directory) : m_directory(directory) {}

QJsonObject Store::get(const QString& collection, const QString& id) {
    return loaded(collection).value(id).toObject();
}

QJsonObject Store::all(const QString& collection) {
    return loaded(collection);
}

void Store::put(const QString& collection, const QString& id, const QJsonObject& object) {
    loaded(collection).insert(id, object);
    write(collection);
}

void Store::remove(const QString& collection, const QString& id) {
    loaded(collection).remove(id);
    write(collection);
}

QJsonObject& Store::loaded(const QString& collection) {
    if (!m_collections.contains(collection)) {
        const auto content = readFile(pathOf(collection));
        const auto objects = content ? parseJsonObject(*content) : QJsonObject();
        if (!objects)
            setAsideDamagedFile(pathOf(collection));
        m_collections.insert(collection, objects.value_or(QJsonObject()));
    }
    return m_collections[collection];
}

void Store::write(const QString& collection) {
    if (!writeFileAtomically(pathOf(collection), QJsonDocument(loaded(collection)).toJson(), FileAccess::OwnerOnly))
        Log::error("Server", QString("%1 could not be written").arg(pathOf(collection)));
}

QString Store::pathOf(const QString& collection) const {
    return m_directory + u'/' + collection + ".json";
}

} // namespace pelio::server
