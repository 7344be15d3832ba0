#include "CommonLibs/Database/Database.h"

#include "CommonLibs/Database/ModelQueue.h"
#include "Platform/System/Log.h"
#include "Platform/System/Queues.h"

namespace pelio {

// Whoever comes in first finishes the writes that were queued before, so nothing ever reads or overwrites stale rows.
class Database::Access {
public:
    explicit Access(Database& database) : m_database(database), m_lock(database.m_mutex) {
        if (m_database.m_accessDepth++ == 0)
            m_database.runWaitingWrites();
    }
    ~Access() { --m_database.m_accessDepth; }

private:
    Database& m_database;
    std::lock_guard<std::recursive_mutex> m_lock;
};

Database::Database(QString path, Repair repair) : m_path(std::move(path)), m_repair(std::move(repair)) {
    open();
    if (m_connection->isDamaged())
        replaceDamagedFile();
    m_canSave = isWritable();
    if (!m_canSave) {
        Log::error("Database", "The database cannot be written; nothing on the shelf will be saved");
        onMain(processOwner(), [] { kDatabaseUnavailable.post(); });
    }
}

bool Database::isWritable() {
    const Access access(*this);
    // A new file has taken its version number. In write-ahead mode a file that can be read but not written is granted
    // the lock for writing all the same, so only a write that is committed proves that the shelf will be kept.
    return m_connection->run("PRAGMA user_version") == SqliteConnection::Rows{{"1"}} &&
           m_connection->run("PRAGMA user_version = 1").has_value();
}

QString Database::tableDefinition(const QString& table) {
    return QString(R"(CREATE TABLE IF NOT EXISTS main."%1" (id TEXT NOT NULL, userId TEXT NOT NULL, )"
                   "json TEXT NOT NULL, updateTime INTEGER NOT NULL, PRIMARY KEY (id, userId))")
        .arg(table);
}

std::optional<SqliteConnection::Rows> Database::run(const QString& sql, const QStringList& values) {
    const Access access(*this);
    // Once SQLite has undone a transaction by itself, the rest of its writes must not be kept on their own.
    if (m_transactionDepth > 0 && !m_connection->isInTransaction())
        return std::nullopt;
    auto rows = m_connection->run(sql, values);
    if (m_connection->isDamaged() && m_transactionDepth == 0 && replaceDamagedFile())
        rows = m_connection->run(sql, values);
    return rows;
}

bool Database::inTransaction(const std::function<bool()>& body) {
    const Access access(*this);
    if (!run("SAVEPOINT step"))
        return false;

    ++m_transactionDepth;
    const bool committed = body() && m_connection->isInTransaction() && m_connection->run("RELEASE step");
    --m_transactionDepth;

    if (!committed && m_connection->isInTransaction()) {
        m_connection->run("ROLLBACK TO step");
        m_connection->run("RELEASE step");
    }
    if (m_connection->isDamaged() && m_transactionDepth == 0)
        replaceDamagedFile();
    return committed;
}

void Database::later(std::function<void()> write) {
    {
        const std::lock_guard lock(m_waitingMutex);
        m_waitingWrites.push_back(std::move(write));
    }
    dispatchOnModelQueue([this] { const Access access(*this); });
}

void Database::runWaitingWrites() {
    std::deque<std::function<void()>> writes;
    {
        const std::lock_guard lock(m_waitingMutex);
        writes.swap(m_waitingWrites);
    }
    for (const auto& write : writes)
        write();
}

void Database::open() {
    m_connection = std::make_unique<SqliteConnection>(m_path);
    // With a write-ahead log a commit survives the death of the process without waiting for the disk.
    m_connection->run("PRAGMA journal_mode = WAL");
    m_connection->run("PRAGMA synchronous = NORMAL");
    if (m_connection->run("PRAGMA user_version") == SqliteConnection::Rows{{"0"}})
        m_connection->run("PRAGMA user_version = 1");
    m_connection->run("SELECT count(*) FROM sqlite_master");
}

bool Database::replaceDamagedFile() {
    // One that failed, on a full disk for instance, is tried again at the next launch rather than at every statement.
    if (m_isBeyondRepair || !m_repair)
        return false;
    Log::error("Database", "The database is damaged");
    m_connection.reset();
    m_isBeyondRepair = !m_repair(m_path);
    open();
    return !m_isBeyondRepair;
}

} // namespace pelio
