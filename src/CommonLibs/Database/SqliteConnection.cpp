#include "CommonLibs/Database/SqliteConnection.h"

#include "Platform/System/Files.h"
#include "Platform/System/Log.h"

#include <QFileInfo>
#include <QUrl>
#include <QVarLengthArray>

#include <sqlite3.h>

namespace pelio {
namespace {

constexpr int kBusyTimeoutMilliseconds = 2000;
// Every book has a table of its own, so the number of different statements has no bound.
constexpr qsizetype kKeptStatements = 64;

// Connections on threads of their own would otherwise wait for one another at every allocation, to keep SQLite's count
// of the memory in use, which nothing here reads. Set before SQLite's first use.
void leaveMemoryUncounted() {
    static const int configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    Q_UNUSED(configured);
}

QStringList currentRow(sqlite3_stmt* statement) {
    const int columns = sqlite3_column_count(statement);
    QStringList row;
    row.reserve(columns);
    for (int column = 0; column < columns; ++column) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        row.append(QString::fromUtf8(text, sqlite3_column_bytes(statement, column)));
    }
    return row;
}

void callDigest(sqlite3_context* context, int count, sqlite3_value** arguments) {
    QVarLengthArray<std::optional<QByteArrayView>, 8> values;
    for (int index = 0; index < count; ++index) {
        sqlite3_value* const value = arguments[index];
        if (sqlite3_value_type(value) == SQLITE_NULL) {
            values.append(std::nullopt);
            continue;
        }
        // A text's bytes as they are stored, even where they are not UTF-8.
        const auto* bytes = static_cast<const char*>(sqlite3_value_blob(value));
        values.append(QByteArrayView(bytes, sqlite3_value_bytes(value)));
    }
    const auto digest = reinterpret_cast<SqliteConnection::Digest>(sqlite3_user_data(context));
    sqlite3_result_int64(context, digest(values));
}

} // namespace

bool SqliteConnection::addDigest(const char* name, int arguments, Digest digest) {
    return m_handle && sqlite3_create_function_v2(m_handle, name, arguments, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                                  reinterpret_cast<void*>(digest), callDigest, nullptr, nullptr,
                                                  nullptr) == SQLITE_OK;
}

SqliteConnection::SqliteConnection(const QString& path, Access access) {
    leaveMemoryUncounted();
    const bool isAsFound = access == Access::ReadAsFound;
    const int flags = SQLITE_OPEN_NOMUTEX | (isAsFound ? SQLITE_OPEN_URI : 0) |
                      (access == Access::ReadWrite ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY);
    const QByteArray name = isAsFound ? "file:" + QUrl::toPercentEncoding(path, "/") + "?immutable=1" : path.toUtf8();
    if (sqlite3_open_v2(name.constData(), &m_handle, flags, nullptr) != SQLITE_OK) {
        noteFailure();
        sqlite3_close(std::exchange(m_handle, nullptr));
        return;
    }
    sqlite3_busy_timeout(m_handle, kBusyTimeoutMilliseconds);
    if (access != Access::ReadWrite)
        return;

    // The tables hold user ids and reading places. SQLite gives its journal files the mode of the database.
    for (const QString& file : {path, path + "-wal", path + "-shm"}) {
        if (QFileInfo(file).isFile())
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    }
}

SqliteConnection::~SqliteConnection() {
    if (m_isDamaged)
        keepFilesAsFound();
    finalizeStatements();
    sqlite3_close(m_handle);
}

void SqliteConnection::keepFilesAsFound() {
    if (m_handle)
        sqlite3_db_config(m_handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
}

bool SqliteConnection::isInTransaction() const {
    return m_handle && sqlite3_get_autocommit(m_handle) == 0;
}

std::optional<SqliteConnection::Rows> SqliteConnection::run(const QString& sql, const QStringList& values) {
    sqlite3_stmt* const prepared = statement(sql);
    if (!prepared)
        return std::nullopt;

    int parameter = 0;
    for (const QString& value : values) {
        const QByteArray utf8 = value.toUtf8();
        sqlite3_bind_text64(prepared, ++parameter, utf8.constData(), utf8.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }

    std::optional<Rows> rows = Rows();
    int status = SQLITE_OK;
    while ((status = sqlite3_step(prepared)) == SQLITE_ROW)
        rows->append(currentRow(prepared));
    if (status != SQLITE_DONE) {
        noteFailure();
        rows.reset();
    }
    sqlite3_reset(prepared);
    sqlite3_clear_bindings(prepared);
    return rows;
}

bool SqliteConnection::each(const QString& sql, const std::function<bool(sqlite3_stmt* row)>& row) {
    sqlite3_stmt* const prepared = statement(sql);
    if (!prepared)
        return false;
    int status = SQLITE_OK;
    while ((status = sqlite3_step(prepared)) == SQLITE_ROW) {
        if (!row(prepared)) {
            status = SQLITE_DONE;
            break;
        }
    }
    if (status != SQLITE_DONE)
        noteFailure();
    sqlite3_reset(prepared);
    return status == SQLITE_DONE;
}

sqlite3_stmt* SqliteConnection::statement(const QString& sql) {
    if (!m_handle)
        return nullptr;
    if (sqlite3_stmt* const known = m_statements.value(sql))
        return known;
    if (m_statements.size() >= kKeptStatements)
        finalizeStatements();

    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v2(m_handle, sql.toUtf8().constData(), -1, &prepared, nullptr) != SQLITE_OK) {
        noteFailure();
        return nullptr;
    }
    m_statements.insert(sql, prepared);
    return prepared;
}

void SqliteConnection::finalizeStatements() {
    for (sqlite3_stmt* prepared : std::as_const(m_statements))
        sqlite3_finalize(prepared);
    m_statements.clear();
}

void SqliteConnection::noteFailure() {
    const int code = sqlite3_errcode(m_handle);
    if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB)
        m_isDamaged = true;
    // The statement is rolled back and the file stays sound; the user only has to make room.
    if (code == SQLITE_FULL || isStorageFullError(sqlite3_system_errno(m_handle)))
        reportStorageFull();

    // Tables are made by their first write, so a missing one is everyday business.
    const QString message = QString::fromUtf8(sqlite3_errmsg(m_handle));
    if (!message.startsWith("no such table"))
        Log::error("Database", message);
}

} // namespace pelio
