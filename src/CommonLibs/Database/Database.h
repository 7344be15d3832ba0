#pragma once

#include "CommonLibs/Database/SqliteConnection.h"
#include "Platform/System/Notification.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace pelio {

// Posted on the main thread when the database can be neither opened nor written, so that the user learns that the
// shelf and reading places will not be kept.
inline constexpr Notification<> kDatabaseUnavailable{"Database.Unavailable"};

// The database file behind the key-value stores. It lets one thread in at a time, keeps background writes in order
// with everything else, and replaces a damaged file by what can still be read from it, row by row.
class Database {
public:
    explicit Database(QString path);

    std::optional<SqliteConnection::Rows> run(const QString& sql, const QStringList& values = {});
    bool inTransaction(const std::function<bool()>& body);
    // False when the file could not be written at start-up.
    bool canSave() const { return m_canSave; }
    // Whether too little could be read of a damaged file for a copy to take its place, so that it stays untouched and
    // the shelf lives in memory.
    bool isLeftAsFound() const { return m_isLeftAsFound; }
    // The database must outlive the model queue's work.
    void later(std::function<void()> write);

    // The statement that makes a key-value table. `table` must be a valid name.
    static QString tableDefinition(const QString& table);

private:
    class Access;

    void open();
    bool isWritable();
    // False when no copy could take the damaged file's place, nor the shelf move into memory.
    bool replaceDamagedFile();
    void runWaitingWrites();

    QString m_path;
    std::unique_ptr<SqliteConnection> m_connection;
    std::recursive_mutex m_mutex;
    bool m_canSave = true;
    bool m_isBeyondSalvage = false;
    // A damaged file of which too little could be read stays in its place untouched.
    bool m_isLeftAsFound = false;
    int m_accessDepth = 0;
    int m_transactionDepth = 0;

    std::mutex m_waitingMutex;
    std::deque<std::function<void()>> m_waitingWrites;
};

} // namespace pelio
