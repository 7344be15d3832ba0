/*
 * Keeps JSON values in SQLite rows keyed by id and user. Reads go through selectItems, which binds
 * the user id first and turns rows into items; the single-value getters take the first of these.
 * Writes narrow down from putString to putObject to putJSONString, which holds the one upsert.
 * Table names are checked before they enter any SQL, and the Database behind the store does the
 * locking and the queuing.
 */
#include "CommonLibs/Database/PLVKeyValueStore.h"

#include "CommonLibs/Database/Database.h"
#include "Platform/System/Clock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace pelio {
namespace {

QJsonValue parsed(const QString& json) {
    // Text whose top level is neither an array nor an object ends as null, which stays distinct
    // from the Undefined that firstObject gives for no row.
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
    if (document.isArray())
        return document.array();
    return document.isObject() ? QJsonValue(document.object()) : QJsonValue();
}

QString firstText(const QJsonValue& stored) {
    // Indexing anything but an array gives Undefined, and so an empty string; callers need no
    // check for a missing row or an object.
    return stored[0].toString();
}

// `sql` names the table as %1.
std::optional<SqliteConnection::Rows> runOnTable(Database& database, const QString& sql, const QString& table,
                                                 const QStringList& values = {}) {
    if (!PLVKeyValueStore::isValidTableName(table))
        return std::nullopt;
    // SQLite cannot bind a table name as a value, so it becomes part of the statement; the check
    // above keeps quotes out of it.
    return database.run(sql.arg('"' + table + '"'), values);
}

// The first value is the user id; `rest` may narrow the choice, and orders it.
QList<PLVKeyValueItem> selectItems(Database& database, const QString& table, const QString& rest,
                                   const QStringList& values) {
    const auto rows =
        runOnTable(database, "SELECT id, json, updateTime FROM %1 WHERE userId = ?1 " + rest, table, values);
    if (!rows)
        return {};

    QList<PLVKeyValueItem> items;
    items.reserve(rows->size());
    // The indexes follow the column order of the SELECT. The user id is not selected, because the
    // query already fixes it to values[0].
    for (const QStringList& row : *rows)
        items.append({row[0], values[0], parsed(row[1]), QDateTime::fromSecsSinceEpoch(row[2].toLongLong(), Qt::UTC)});
    return items;
}

QJsonValue firstObject(const QList<PLVKeyValueItem>& items) {
    return items.isEmpty() ? QJsonValue(QJsonValue::Undefined) : items.first().itemObject;
}

} // namespace

QString PLVKeyValueItem::string() const {
    return firstText(itemObject);
}

PLVKeyValueStore::PLVKeyValueStore(Database& database, QString userId)
    : m_database(&database), m_userId(std::move(userId)) {}

bool PLVKeyValueStore::isValidTableName(const QString& table) {
    // The ASCII limit is needed because isLetterOrNumber also accepts letters of other scripts,
    // such as é.
    const auto isAllowed = [](QChar c) { return c.unicode() < 0x80 && (c.isLetterOrNumber() || c == '_'); };
    return !table.isEmpty() && std::all_of(table.begin(), table.end(), isAllowed);
}

bool PLVKeyValueStore::isTableExists(const QString& table) const {
    if (!isValidTableName(table))
        return false;
    // SQLite ignores case in table names, but comparing the name column does not by default;
    // without NOCASE, "Books" would seem missing when "books" exists.
    const auto rows =
        m_database->run("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE", {table});
    return rows && !rows->isEmpty();
}

bool PLVKeyValueStore::createTableWithName(const QString& table) const {
    return isValidTableName(table) && m_database->run(Database::tableDefinition(table));
}

bool PLVKeyValueStore::dropTable(const QString& table) const {
    return runOnTable(*m_database, "DROP TABLE IF EXISTS %1", table).has_value();
}

QList<PLVKeyValueItem> PLVKeyValueStore::getAllItemsFromTable(const QString& table) const {
    return selectItems(*m_database, table, "ORDER BY rowid", {m_userId});
}

// The prefix a_1 finds a_12 but not ab12. The parameter is numbered because the condition uses it
// twice while it is bound once.
QList<PLVKeyValueItem> PLVKeyValueStore::getAllItemsByIdPrefix(const QString& prefix, const QString& table) const {
    // LIKE would take the underscores of a prefix for wildcards.
    return selectItems(*m_database, table, "AND substr(id, 1, length(?2)) = ?2 ORDER BY rowid", {m_userId, prefix});
}

QJsonValue PLVKeyValueStore::getObjectById(const QString& id, const QString& table) const {
    // The primary key is (id, userId), so at most one row matches and no order is needed.
    return firstObject(selectItems(*m_database, table, "AND id = ?2", {m_userId, id}));
}

QJsonValue PLVKeyValueStore::getFirstObjectfromTable(const QString& table) const {
    return firstObject(selectItems(*m_database, table, "ORDER BY rowid LIMIT 1", {m_userId}));
}

QString PLVKeyValueStore::getStringById(const QString& id, const QString& table) const {
    return firstText(getObjectById(id, table));
}

bool PLVKeyValueStore::putObject(const QJsonValue& object, const QString& id, const QString& table) const {
    if (!object.isArray() && !object.isObject())
        return false;
    const QJsonDocument document =
        object.isArray() ? QJsonDocument(object.toArray()) : QJsonDocument(object.toObject());
    return putJSONString(QString::fromUtf8(document.toJson(QJsonDocument::Compact)), id, table);
}

bool PLVKeyValueStore::putString(const QString& text, const QString& id, const QString& table) const {
    // The text abc is stored as ["abc"], since putObject refuses a bare string; firstText unwraps
    // it again.
    return putObject(QJsonArray{text}, id, table);
}

bool PLVKeyValueStore::putJSONString(const QString& json, const QString& id, const QString& table) const {
    // An upsert, unlike REPLACE, leaves the row at its place in the stored order.
    static const QString upsert = "INSERT INTO %1 (id, userId, json, updateTime) VALUES (?, ?, ?, ?) "
                                  "ON CONFLICT (id, userId) "
                                  "DO UPDATE SET json = excluded.json, updateTime = excluded.updateTime";
    // The order matches the four placeholders of the upsert. The time is in whole seconds, as
    // selectItems reads it back.
    const QStringList values{id, m_userId, json, QString::number(Clock::secondsSinceEpoch())};
    const auto write = [&] { return runOnTable(*m_database, upsert, table, values).has_value(); };
    // The table is made only after a write has failed, which spares the usual write an extra
    // statement. Whatever the cause of the failure, there is just one more try.
    return write() || (createTableWithName(table) && write());
}

bool PLVKeyValueStore::deleteObjectById(const QString& id, const QString& table) const {
    if (runOnTable(*m_database, "DELETE FROM %1 WHERE id = ? AND userId = ?", table, {id, m_userId}))
        return true;
    // A table that was never made holds no such row, so the delete counts as done. The name is
    // checked first because isTableExists also answers false for a refused name, which would turn
    // into success here.
    return isValidTableName(table) && !isTableExists(table);
}

bool PLVKeyValueStore::inTransaction(const std::function<bool()>& body) const {
    return m_database->inTransaction(body);
}

void PLVKeyValueStore::later(std::function<void(const PLVKeyValueStore&)> write) const {
    // The job holds its own copy of the store, so it keeps this user's id even if the caller's
    // store is gone by the time it runs.
    m_database->later([store = *this, write = std::move(write)] { write(store); });
}

} // namespace pelio
