#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <functional>

namespace pelio {

class Database;

struct PLVKeyValueItem {
    QString itemId;
    QString userId;
    QJsonValue itemObject; // null when the stored text is not JSON
    QDateTime updateTime;

    // The text of a row written by putString; empty for any other row.
    QString string() const;
};

// One user's rows in the tables of the local database. A store is a small value that stays with its user, so a copy
// taken before queuing work can never touch the next user's data. Every operation is safe on any thread.
//
// A missing table reads as empty and is made by the first write. Rows keep the order in which they were first stored.
// A table name that fails isValidTableName is refused everywhere.
class PLVKeyValueStore {
public:
    PLVKeyValueStore(Database& database, QString userId);

    const QString& userId() const { return m_userId; }

    // Not empty, and only ASCII letters, digits and underscores.
    static bool isValidTableName(const QString& table);

    bool isTableExists(const QString& table) const;
    bool createTableWithName(const QString& table) const;
    // Takes the rows of all users with it. True when no such table is left.
    bool dropTable(const QString& table) const;

    QList<PLVKeyValueItem> getAllItemsFromTable(const QString& table) const;
    QList<PLVKeyValueItem> getAllItemsByIdPrefix(const QString& prefix, const QString& table) const;
    // Undefined when there is no such row.
    QJsonValue getObjectById(const QString& id, const QString& table) const;
    QJsonValue getFirstObjectfromTable(const QString& table) const;
    // What putString stored; empty when there is none.
    QString getStringById(const QString& id, const QString& table) const;

    // `object` is a JSON object or array.
    bool putObject(const QJsonValue& object, const QString& id, const QString& table) const;
    // Stores the text as an array of one element.
    bool putString(const QString& text, const QString& id, const QString& table) const;
    // Stores the text as it is.
    bool putJSONString(const QString& json, const QString& id, const QString& table) const;
    bool deleteObjectById(const QString& id, const QString& table) const;

    // Makes all that `body` writes one step, which is undone when it answers false. May be nested.
    bool inTransaction(const std::function<bool()>& body) const;

    // Runs `write` in the background. Such writes keep their order, and every operation started after this call sees
    // their effect, on whichever thread it runs. Prefer it to dispatchOnModelQueue for anything that writes rows.
    void later(std::function<void(const PLVKeyValueStore&)> write) const;

private:
    Database* m_database;
    QString m_userId;
};

} // namespace pelio
