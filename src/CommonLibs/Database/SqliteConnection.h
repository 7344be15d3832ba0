#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QStringList>

#include <functional>
#include <optional>
#include <span>

struct sqlite3;
struct sqlite3_stmt;

namespace pelio {

// One open SQLite file, spoken to in texts. Not thread-safe.
class SqliteConnection {
public:
    using Rows = QList<QStringList>;

    enum class Access {
        ReadWrite,
        // Reads the file as it lies, as though nothing could change it: no lock, no log, no file made beside it, and
        // nothing written. For a file that nothing else has open.
        ReadAsFound,
        // Reads the file with its log, and writes nothing but the log's index: closing leaves the file and the log as
        // they are.
        ReadOnly,
    };

    explicit SqliteConnection(const QString& path, Access access = Access::ReadWrite);
    ~SqliteConnection();
    Q_DISABLE_COPY_MOVE(SqliteConnection)

    // Runs one statement with `values` bound to its parameters. Nothing when it fails.
    std::optional<Rows> run(const QString& sql, const QStringList& values = {});
    // Runs one statement and hands each row to `row` as SQLite holds it, in the order that SQLite steps through it,
    // until `row` returns false: for reading many rows without keeping them. False when the statement fails.
    bool each(const QString& sql, const std::function<bool(sqlite3_stmt* row)>& row);

    // A whole number made of values' stored bytes, as they are and whatever their type; a null value is nothing.
    using Digest = qint64 (*)(std::span<const std::optional<QByteArrayView>> values);
    // Lets statements call `name` with `arguments` values (-1: any number), as long as the connection is open.
    bool addDigest(const char* name, int arguments, Digest digest);

    // Whether any statement has found the file corrupt, or not to be a database at all.
    bool isDamaged() const { return m_isDamaged; }
    // False also after SQLite has rolled a transaction back by itself, as it may on a full disk or an I/O error.
    bool isInTransaction() const;
    // Closing will leave the file and its write-ahead log as they are, rather than fold the log into the file: a
    // damaged file is kept as it was found. So it is once a statement has found it damaged.
    void keepFilesAsFound();

private:
    sqlite3_stmt* statement(const QString& sql);
    void finalizeStatements();
    void noteFailure();

    sqlite3* m_handle = nullptr;
    QHash<QString, sqlite3_stmt*> m_statements;
    bool m_isDamaged = false;
};

} // namespace pelio
