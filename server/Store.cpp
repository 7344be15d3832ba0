#include "server/Store.h"

#include "CommonLibs/Database/Salvage.h"
#include "CommonLibs/Database/SqliteConnection.h"
#include "CommonLibs/Utilities/Json.h"
#include "Platform/System/Files.h"
#include "Platform/System/Log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <stdexcept>

namespace pelio::server {

namespace {

constexpr const char* kTable = "records";
const QString kDefinition = "CREATE TABLE IF NOT EXISTS records (collection TEXT NOT NULL, id TEXT NOT NULL, "
                            "body TEXT NOT NULL, PRIMARY KEY (collection, id))";
// Where the collection files of the server before the database are kept once their rows are in it, and those found
// beside a database that held data already.
constexpr const char* kFormerFiles = "collections-before-database";
// The collection files taken in, by name, with the digest of what they held.
constexpr const char* kTakenInFiles = "takenInFiles";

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

// A row whose body does not parse is an error of the request that reads it, never an empty object: an empty wallet
// would read as a new reader's balance.
QJsonObject objectOf(const QString& collection, const QString& id, const QString& body) {
    if (std::optional<QJsonObject> object = parseJsonObject(body.toUtf8()))
        return *std::move(object);
    const QString failure = QString("The record %1 of %2 cannot be read").arg(id, collection);
    Log::error("Server", failure);
    throw std::runtime_error(failure.toStdString());
}

QList<Store::Entry> entriesOf(const QString& collection, const SqliteConnection::Rows& rows) {
    QList<Store::Entry> entries;
    entries.reserve(rows.size());
    for (const QStringList& row : rows)
        entries.append({row[0], objectOf(collection, row[0], row[1])});
    return entries;
}

QString digestOf(const QByteArray& content) {
    return QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
}

// A name in `directory` that no file has yet: the file's own, or one numbered after it.
QString freeNameIn(const QString& directory, const QFileInfo& file) {
    QString name = file.fileName();
    for (int number = 2; QFileInfo::exists(directory + u'/' + name); ++number)
        name = QString("%1-%2.%3").arg(file.completeBaseName()).arg(number).arg(file.suffix());
    return directory + u'/' + name;
}

} // namespace

Store::Store(const QString& directory) : m_directory(directory), m_path(directory + u'/' + kFileName) {
    // The refusal is for whoever started the server to print.
    m_refusal = start();
    if (!m_refusal.isEmpty())
        m_connection.reset();
}

Store::~Store() {
    if (m_isInTransaction)
        rollback();
}

bool Store::isUsable() const {
    return m_connection != nullptr;
}

QString Store::start() {
    // Whatever stands in the database's place is kept aside, and the server keeps its data in a new file.
    if (QFileInfo(m_path).isDir())
        setAsideDamagedFile(m_path);
    QDir().mkpath(m_directory);
    if (!finishDatabaseReplacement(m_path))
        return QString("The salvaged copy of %1 could not take its place").arg(m_path);
    // An empty database in the place of one that was set aside would serve every reader as new.
    if (!QFileInfo::exists(m_path) && hasSetAsideDatabase(m_path))
        return QString("%1 is missing, and a damaged one was set aside beside it. To start afresh, move %1.damaged "
                       "away")
            .arg(m_path);
    if (QString refusal = open(); !refusal.isEmpty())
        return refusal;
    return takeInCollectionFiles();
}

void Store::connect() {
    m_connection = std::make_unique<SqliteConnection>(m_path);
    // A commit reaches the disk before the reply that tells of it, and survives a power cut.
    m_connection->run("PRAGMA journal_mode = WAL");
    m_connection->run("PRAGMA synchronous = FULL");
}

QString Store::open() {
    connect();
    const auto checked = m_connection->run("PRAGMA quick_check");
    if (m_connection->isDamaged() || (checked && checked != SqliteConnection::Rows{{"ok"}}) ||
        endsInPartOfAPage(m_path)) {
        Log::error("Server", QString("%1 is damaged. It is set aside, and what can be read is kept.").arg(m_path));
        m_connection->keepFilesAsFound();
        m_connection.reset();
        const SalvagePlan plan{
            .table = [](const QString& table) -> std::optional<SalvagedTable> {
                if (table != kTable)
                    return std::nullopt;
                return SalvagedTable{.definition = kDefinition};
            },
            .ownTable = kTable,
            // An empty ledger would serve every reader as new.
            .isEnough = [](const SalvageCount& count) { return count.keptRows > 0 && keepsEnough(count); },
        };
        SalvageCount count;
        switch (replaceDamagedDatabase(m_path, plan, &count)) {
        case Replacement::Replaced:
            break;
        case Replacement::KeptTooLittle:
            if (count.shownRows == 0 && count.foundPages >= count.toldPages)
                return QString("%1 is damaged, and nothing of it can be read. It is left as it is. Put a sound copy of "
                               "it in its place, or move it away to start with no data")
                    .arg(m_path);
            return QString("%1 is damaged, and too little of it can be read to take its place: %2 of the %3 records "
                           "that it shows, from %4 of the %5 pages that it counts. It is left as it is. Put a sound "
                           "copy of it in its place, or move it away to start with no data")
                .arg(m_path)
                .arg(count.keptRows)
                .arg(count.shownRows)
                .arg(count.foundPages)
                .arg(count.toldPages);
        case Replacement::NotWritten:
            return QString("What can be read of the damaged database %1 could not be kept; it is left as it is")
                .arg(m_path);
        }
        connect();
        // Beside the row ids that the salvage could not read, what each collection still holds.
        QStringList kept;
        for (const QStringList& row : m_connection->run("SELECT collection, count(*) FROM records GROUP BY collection")
                                          .value_or(SqliteConnection::Rows()))
            kept.append(row.join(u' '));
        Log::warning("Server",
                     "Kept of the damaged database: " + (kept.isEmpty() ? QString("nothing") : kept.join(", ")));
    }
    if (!m_connection->run(kDefinition))
        return QString("%1 cannot be read or written").arg(m_path);
    // In write-ahead mode a file that can be read but not written is granted the lock for writing all the same; only
    // a write that is committed proves that the requests' writes will be kept.
    const auto version = m_connection->run("PRAGMA user_version");
    if (!version || version->isEmpty() ||
        !m_connection->run(QString("PRAGMA user_version = %1").arg(version->first().first().toInt())))
        return QString("%1 can be read but not written").arg(m_path);
    // It holds accounts, passwords' hashes and sessions.
    for (const QString& file : {m_path, m_path + "-wal", m_path + "-shm"}) {
        if (QFileInfo(file).isFile())
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    }
    return {};
}

// The server kept each collection in a JSON file of its own before. Their rows come over in one transaction into a
// database that has never held data, or not at all; the files are then moved aside, so that they are read once.
QString Store::takeInCollectionFiles() {
    const QFileInfoList files = QDir(m_directory).entryInfoList({"*.json"}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        return {};
    const auto held = m_connection->run("SELECT 1 FROM records LIMIT 1");
    if (!held)
        return QString("%1 cannot be read").arg(m_path);
    if (!held->isEmpty()) {
        setAsideCollectionFiles(files);
        return {};
    }

    // Every file is read before any is taken in: without one of them, an account would lose its beans, or its phone
    // number could be registered again by someone else.
    QList<std::pair<QFileInfo, QByteArray>> contents;
    for (const QFileInfo& file : files) {
        const auto content = readFile(file.filePath());
        if (!content || !parseJsonObject(*content))
            return QString("%1 cannot be read, so none of the collection files were taken into the database. Mend "
                           "it, or move it out of %2 to start without it")
                .arg(file.filePath(), m_directory);
        contents.append({file, *content});
    }
    begin();
    for (const auto& [file, content] : std::as_const(contents)) {
        const QJsonObject objects = *parseJsonObject(content);
        for (auto it = objects.begin(); it != objects.end(); ++it)
            put(file.completeBaseName(), it.key(), it.value().toObject());
        put(kTakenInFiles, file.fileName(), {{"sha256", digestOf(content)}});
    }
    if (!commit())
        return QString("The collection files in %1 could not be taken into the database (is the disk full?). "
                       "Nothing was taken in; they are read again at the next start")
            .arg(m_directory);

    for (const QFileInfo& file : files)
        moveAside(file);
    Log::info("Server", QString("%1 collection files were taken into the database").arg(files.size()));
    return {};
}

// Beside a database that holds data, a collection file is one that was taken in and not yet moved, or one put back,
// by a restored backup or an older server: read in, that would undo every change made since.
void Store::setAsideCollectionFiles(const QFileInfoList& files) {
    for (const QFileInfo& file : files) {
        const auto taken = m_connection->run("SELECT body FROM records WHERE collection = ? AND id = ?",
                                             {kTakenInFiles, file.fileName()});
        const QString digest = digestOf(readFile(file.filePath()).value_or(QByteArray()));
        const bool isUnmoved =
            taken && !taken->isEmpty() &&
            parseJsonObject(taken->first().first().toUtf8()).value_or(QJsonObject())["sha256"] == digest &&
            !QFileInfo::exists(QString("%1/%2/%3").arg(m_directory, kFormerFiles, file.fileName()));
        const QString kept = moveAside(file);
        if (!isUnmoved)
            Log::warning("Server", QString("%1 lay beside a database that holds data already. It was not read into it, "
                                           "and is kept as %2")
                                       .arg(file.filePath(), kept.isEmpty() ? QString("it was") : kept));
    }
}

QString Store::moveAside(const QFileInfo& file) {
    const QString aside = m_directory + u'/' + kFormerFiles;
    QDir().mkpath(aside);
    const QString kept = freeNameIn(aside, file);
    if (!QFile::rename(file.filePath(), kept)) {
        Log::error("Server", QString("%1 could not be moved to %2").arg(file.filePath(), aside));
        return {};
    }
    return kept;
}

QJsonObject Store::get(const QString& collection, const QString& id) {
    if (!m_connection)
        return {};
    const SqliteConnection::Rows rows =
        read("SELECT body FROM records WHERE collection = ? AND id = ?", {collection, id});
    return rows.isEmpty() ? QJsonObject() : objectOf(collection, id, rows.first().first());
}

QList<QStringList> Store::read(const QString& sql, const QStringList& values) {
    std::optional<SqliteConnection::Rows> rows = m_connection->run(sql, values);
    if (!rows) {
        const QString failure = QString("%1 cannot be read").arg(m_path);
        Log::error("Server", failure);
        throw std::runtime_error(failure.toStdString());
    }
    return *std::move(rows);
}

QJsonObject Store::all(const QString& collection) {
    QJsonObject objects;
    if (!m_connection)
        return objects;
    for (const auto& [id, object] :
         entriesOf(collection, read("SELECT id, body FROM records WHERE collection = ?", {collection})))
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
    return entriesOf(collection, read(sql, {collection, prefix}));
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
    return entriesOf(collection, read(sql, {value}));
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
