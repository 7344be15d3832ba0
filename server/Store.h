#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>

namespace pelio::server {

// What the server keeps across restarts: JSON objects by collection and id, one file per collection.
// Collections are named by the code, never by a request.
class Store {
public:
    explicit Store(const QString& directory);

    // Empty when there is none.
    QJsonObject get(const QString& collection, const QString& id);
    // Every object of the collection under its id.
    QJsonObject all(const QString& collection);
    // On disk when the call returns.
    void put(const QString& collection, const QString& id, const QJsonObject& object);
    void remove(const QString& collection, const QString& id);

private:
    QJsonObject& loaded(const QString& collection);
    void write(const QString& collection);
    QString pathOf(const QString& collection) const;

    QString m_directory;
    QHash<QString, QJsonObject> m_collections;
};

} // namespace pelio::server
