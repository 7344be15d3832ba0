#include "server/Store.h"

#include "CommonLibs/Database/Salvage.h"
#include "CommonLibs/Database/SqliteConnection.h"
#include "CommonLibs/Utilities/Json.h"
#include "Platform/System/Files.h"
#include "Platform/System/Log.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace pelio::server {

namespace {

constexpr const char* kTable = "records";
const QString kDefinition = "CREATE TABLE IF NOT EXISTS records (collection TEXT NOT NULL, id TEXT NOT NULL, "
                            "body TEXT NOT NULL, PRIMARY KEY (collection, id))";
// Where the collection files of the server before the database are kept once their rows are in it.
constexpr const char* kFormerFiles = "collections-before-database";

// A member path of the code's own, such as "outsideIds.3": letters, digits and dots.
bool isPlainPath(const QString& path) {
    static const QRegularExpression plain("^[A-Za-z0-9_]+(\\.[A-Za-z0-9_]+)*$");
    return plain.match(path).hasMatch();
}

QString jsonPathOf(const QString& path) {
    QString jsonPath = "$";
    for (const QString& member : path.split(u'.'))
        jsonPath += QString(".\"%1\"").arg(member);
    return jsonPath;
}

QString memberExpression(const QString& path, bool folded) {
    const QString member = QString("json_extract(body, '%1')").arg(jsonPathOf(path));
    return folded ? "lower(" + member + ")" : member;
}

QList<Store::Entry> entriesOf(const SqliteConnection::Rows& rows) {
    QList<Store::Entry> entries;
    entries.reserve(rows.size());
    for (const QStringList& row : rows)
        entries.append({row[0], parseJsonObject(row[1].toUtf8()).value_or(QJsonObject())});
    return entries;
}

} // namespace

Store::Store(const QString& directory) : m_directory(directory), m_path(directory + u'/' + kFileName) {
    open();
    if (!isUsable())
        return;
    takeInCollectionFiles();
}

Store::~Store() {
    if (m_isInTransaction)
        rollback();
}

bool Store::isUsable() const {
    return m_connection != nullptr;
}

void Store::open() {
    // Whatever stands in the database's place is kept aside, and the server keeps its data in a new file.
    if (QFileInfo(m_path).isDir())
        setAsideDamagedFile(m_path);
    QDir().mkpath(m_directory);

    m_connection = std::make_unique<SqliteConnection>(m_path);
    // A commit reaches the disk before the reply that tells of it, and survives a power cut.
    m_connection->run("PRAGMA journal_mode = WAL");
    m_connection->run("PRAGMA synchronous = FULL");
    const auto checked = m_connection->run("PRAGMA quick_check");
    if (m_connection->isDamaged() || (checked && checked != SqliteConnection::Rows{{"ok"}})) {
        Log::error("Server", QString("%1 is damaged. It is set aside, and what can be read is kept.").arg(m_path));
        m_connection.reset();
        const QString freshPath = m_path + ".salvaged";
        for (const QString& suffix : {"", "-wal", "-shm"})
            removePath(freshPath + suffix);
        salvageDatabase(m_path, freshPath, [](const QString& table) -> std::optional<SalvagedTable> {
            if (table != kTable)
                return std::nullopt;
            return SalvagedTable{.definition = kDefinition, .columns = "collection, id, body"};
        });
        setAsideDamagedFile(m_path);
        if (QFile::exists(m_path + "-wal"))
            setAsideDamagedFile(m_path + "-wal");
        removePath(m_path + "-shm");
        if (QFile::exists(freshPath) && !QFile::rename(freshPath, m_path))
            Log::error("Server", QString("%1 could not take the place of the damaged database").arg(freshPath));
        m_connection = std::make_unique<SqliteConnection>(m_path);
        m_connection->run("PRAGMA journal_mode = WAL");
        m_connection->run("PRAGMA synchronous = FULL");
        // Beside the row ids that the salvage could not read, what each collection still holds.
        QStringList kept;
        for (const QStringList& row : m_connection->run("SELECT collection, count(*) FROM records GROUP BY collection")
                                          .value_or(SqliteConnection::Rows()))
            kept.append(row.join(u' '));
        Log::warning("Server",
                     "Kept of the damaged database: " + (kept.isEmpty() ? QString("nothing") : kept.join(", ")));
    }
    // A file that cannot be read or written is left as it is, and nothing is kept.
    if (!m_connection->run(kDefinition) || !m_connection->run("BEGIN IMMEDIATE") || !m_connection->run("ROLLBACK")) {
        Log::error("Server", QString("%1 can be neither read nor written; nothing will be kept").arg(m_path));
        m_connection.reset();
        return;
    }
    // It holds accounts, passwords' hashes and sessions.
    for (const QString& file : {m_path, m_path + "-wal", m_path + "-shm"}) {
        if (QFileInfo(file).isFile())
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    }
}

// The server kept each collection in a JSON file of its own before. Their rows come over in one transaction, and the
// files are then moved aside, so that they are read once.
void Store::takeInCollectionFiles() {
    const QFileInfoList files = QDir(m_directory).entryInfoList({"*.json"}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        return;

    begin();
    QStringList unreadable;
    for (const QFileInfo& file : files) {
        const auto content = readFile(file.filePath());
        const auto objects = content ? parseJsonObject(*content) : std::nullopt;
        if (!objects) {
            unreadable.append(file.fileName());
            continue;
        }
        for (auto it = objects->begin(); it != objects->end(); ++it)
            put(file.completeBaseName(), it.key(), it.value().toObject());
    }
    if (!commit()) {
        Log::error("Server",
                   "The collection files could not be taken into the database; they are read again next time");
        return;
    }

    // The unreadable ones too: they are the server's data all the same, and would otherwise be tried at every start.
    const QString aside = m_directory + u'/' + kFormerFiles;
    QDir().mkpath(aside);
    for (const QFileInfo& file : files) {
        if (!QFile::rename(file.filePath(), aside + u'/' + file.fileName()))
            Log::error("Server", QString("%1 could not be moved to %2").arg(file.filePath(), aside));
    }
    Log::info("Server", QString("%1 collection files were taken into the database and kept in %2")
                            .arg(files.size() - unreadable.size())
                            .arg(aside));
    if (!unreadable.isEmpty())
        Log::error("Server",
                   "These collection files could not be read and were not taken in: " + unreadable.join(", "));
}

QJsonObject Store::get(const QString& collection, const QString& id) {
    if (!m_connection)
        return {};
    const auto rows = m_connection->run("SELECT body FROM records WHERE collection = ? AND id = ?", {collection, id});
    if (!rows || rows->isEmpty())
        return {};
    return parseJsonObject(rows->first().first().toUtf8()).value_or(QJsonObject());
}

QJsonObject Store::all(const QString& collection) {
    QJsonObject objects;
    if (!m_connection)
        return objects;
    const auto rows = m_connection->run("SELECT id, body FROM records WHERE collection = ?", {collection});
    for (const auto& [id, object] : entriesOf(rows.value_or(SqliteConnection::Rows())))
        objects.insert(id, object);
    return objects;
}

QList<Store::Entry> Store::withPrefix(const QString& collection, const QString& prefix, bool latestFirst) {
    if (!m_connection)
        return {};
    // A range of the primary key: every id that begins with the prefix sorts between it and it followed by the last
    // character there is.
    const QString sql = QString("SELECT id, body FROM records WHERE collection = ?1 AND id >= ?2 AND "
                                "id < ?2 || char(1114111) ORDER BY id %1")
                            .arg(latestFirst ? "DESC" : "ASC");
    return entriesOf(m_connection->run(sql, {collection, prefix}).value_or(SqliteConnection::Rows()));
}

bool Store::ensureIndex(const QString& collection, const QString& path, bool folded) {
    const QString name = QString("by_%1_%2%3").arg(collection, path, folded ? "_folded" : "");
    if (m_indexes.contains(name))
        return true;
    const bool made = m_connection
                          ->run(QString(R"(CREATE INDEX IF NOT EXISTS "%1" ON records (%2) WHERE collection = '%3')")
                                    .arg(name, memberExpression(path, folded), collection))
                          .has_value();
    if (made)
        m_indexes.insert(name);
    return made;
}

void Store::index(const QString& collection, const QString& path, bool folded) {
    if (m_connection && isPlainPath(path) && isPlainPath(collection))
        ensureIndex(collection, path, folded);
}

QList<Store::Entry> Store::where(const QString& collection, const QString& path, const QString& value, bool folded) {
    if (!m_connection || !isPlainPath(path) || !isPlainPath(collection) || !ensureIndex(collection, path, folded))
        return {};
    // The collection stands in the statement as it does in the index, so that SQLite finds that it may use it.
    const QString sql = QString("SELECT id, body FROM records WHERE collection = '%1' AND %2 = %3")
                            .arg(collection, memberExpression(path, folded), folded ? "lower(?)" : "?");
    return entriesOf(m_connection->run(sql, {value}).value_or(SqliteConnection::Rows()));
}

void Store::put(const QString& collection, const QString& id, const QJsonObject& object) {
    // An update keeps the row where it was, so that a salvage can read the rows in the order they were made.
    write("INSERT INTO records (collection, id, body) VALUES (?, ?, ?) "
          "ON CONFLICT (collection, id) DO UPDATE SET body = excluded.body",
          {collection, id, toJsonText(object)});
}

void Store::remove(const QString& collection, const QString& id) {
    write("DELETE FROM records WHERE collection = ? AND id = ?", {collection, id});
}

bool Store::write(const QString& sql, const QStringList& values) {
    // A transaction that could not begin, or that SQLite has undone by itself (on a full disk for instance), takes no
    // more writes: each would be kept on its own, without the rest of its request.
    const bool isOrphaned = m_isInTransaction && (!m_connection || !m_connection->isInTransaction());
    const bool written = !isOrphaned && m_connection && m_connection->run(sql, values).has_value();
    if (!written) {
        m_hasFailedWrite = true;
        Log::error("Server", QString("A write to %1 failed").arg(m_path));
    }
    return written;
}

void Store::begin() {
    Q_ASSERT(!m_isInTransaction);
    m_hasFailedWrite = !m_connection || !m_connection->run("BEGIN IMMEDIATE");
    m_isInTransaction = true;
}

bool Store::commit() {
    Q_ASSERT(m_isInTransaction);
    // SQLite may have undone the transaction by itself, on a full disk for instance; what came after must go too.
    const bool committed = !m_hasFailedWrite && m_connection->isInTransaction() && m_connection->run("COMMIT");
    if (!committed)
        rollback();
    m_isInTransaction = false;
    m_hasFailedWrite = false;
    return committed;
}

void Store::rollback() {
    if (m_connection && m_connection->isInTransaction())
        m_connection->run("ROLLBACK");
    m_isInTransaction = false;
    m_hasFailedWrite = false;
}

} // namespace pelio::server
