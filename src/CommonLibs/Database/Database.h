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

// The database file behind the key-value stores. It lets one thread in at a time, and keeps background writes in
// order with everything else. What becomes of a file that SQLite finds damaged is its owner's choice.
class Database {
public:
    // Puts a sound file, or none, in the place of the damaged one at `path`, while no connection is open on it. False
    // when the damaged file is still there.
    using Repair = std::function<bool(const QString& path)>;

    Database(QString path, Repair repair);

    std::optional<SqliteConnection::Rows> run(const QString& sql, const QStringList& values = {});
    bool inTransaction(const std::function<bool()>& body);
    // False when the file could not be written at start-up.
    bool canSave() const { return m_canSave; }
    // The database must outlive the model queue's work.
    void later(std::function<void()> write);

    // The statement that makes a key-value table. `table` must be a valid name.
    static QString tableDefinition(const QString& table);

private:
    class Access;

    void open();
    bool isWritable();
    // False when the damaged file is still in its place.
    bool replaceDamagedFile();
    void runWaitingWrites();

    QString m_path;
    Repair m_repair;
    std::unique_ptr<SqliteConnection> m_connection;
    std::recursive_mutex m_mutex;
    bool m_canSave = true;
    bool m_isBeyondRepair = false;
    int m_accessDepth = 0;
    int m_transactionDepth = 0;

    std::mutex m_waitingMutex;
    std::deque<std::function<void()>> m_waitingWrites;
};

} // namespace pelio
