#include "server/Store.h"

#include "CommonLibs/Database/Salvage.h"
#include "CommonLibs/Database/SqliteConnection.h"
#include "CommonLibs/Utilities/Json.h"
#include "Platform/System/Clock.h"
#include "Platform/System/Files.h"
#include "Platform/System/Log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <future>
#include <span>
#include <stdexcept>

namespace pelio::server {

namespace {

constexpr const char* kTable = "records";
const QString kDefinition = "CREATE TABLE IF NOT EXISTS records (collection TEXT NOT NULL, id TEXT NOT NULL, "
                            "body TEXT NOT NULL, checksum INTEGER, PRIMARY KEY (collection, id))";
// As the server kept its rows before they had checks.
const QString kDefinitionWithoutChecks = "CREATE TABLE IF NOT EXISTS records (collection TEXT NOT NULL, id TEXT NOT "
                                         "NULL, body TEXT NOT NULL, PRIMARY KEY (collection, id))";
constexpr const char* kKeyIndex = "sqlite_autoindex_records_1";
// The ledger's rows also say when they were added, which keeps them from passing for rows of the records.
const QString kLedgerDefinition = "CREATE TABLE IF NOT EXISTS ledger (collection TEXT NOT NULL, id TEXT NOT NULL, "
                                  "body TEXT NOT NULL, time INTEGER NOT NULL, checksum INTEGER NOT NULL, "
                                  "PRIMARY KEY (collection, id))";
// Rows whose keys were in doubt when the key index was built again, by row id: what the index held for them.
constexpr const char* kDoubtfulKeys = "rowsOfDoubtfulKeys";
// More rows than this that the key index does not hold are more than a mended index explains.
constexpr qsizetype kMostRowsToMend = 1000;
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

// FNV-1a over 64 bits: each step is one-to-one, so that any one changed byte changes the result.
constexpr quint64 kDigestStart = 14695981039346656037ULL;
constexpr quint64 kDigestPrime = 1099511628211ULL;

void mix(quint64& digest, QByteArrayView bytes) {
    for (const char byte : bytes) {
        digest ^= static_cast<uchar>(byte);
        digest *= kDigestPrime;
    }
}

qint64 recordDigest(std::span<const std::optional<QByteArrayView>> values) {
    quint64 digest = kDigestStart;
    for (const std::optional<QByteArrayView>& value : values) {
        // Each value's length comes first, so that no two lists of values read alike.
        const quint32 length = value ? static_cast<quint32>(value->size()) : 0xffffffffU;
        const char lengthBytes[] = {char(length), char(length >> 8), char(length >> 16), char(length >> 24)};
        mix(digest, QByteArrayView(lengthBytes, sizeof lengthBytes));
        if (value)
            mix(digest, *value);
    }
    return static_cast<qint64>(digest);
}

qint64 checkOf(const QByteArray& collection, const QByteArray& id, const QByteArray& body) {
    const std::optional<QByteArrayView> values[] = {QByteArrayView(collection), QByteArrayView(id),
                                                    QByteArrayView(body)};
    return recordDigest(values);
}

// The statement's rows as SQLite gives them, before its texts were taken for UTF-8.
QByteArray bytesOfHex(const QString& hex) {
    return QByteArray::fromHex(hex.toLatin1());
}

// A row whose body does not parse or that fails its check is an error of the request that reads it, never an empty
// object: an empty wallet would read as a new reader's balance.
QJsonObject objectOf(const QString& collection, const QString& id, const QString& body, const QString& isChecked) {
    const bool passes = isChecked == "1";
    if (std::optional<QJsonObject> object = passes ? parseJsonObject(body.toUtf8()) : std::nullopt)
        return *std::move(object);
    const QString failure = QString("The record %1 of %2 cannot be read%3")
                                .arg(id, collection, passes ? QString() : QString(": it fails its check"));
    Log::error("Server", failure);
    throw std::runtime_error(failure.toStdString());
}

QList<Store::Entry> entriesOf(const QString& collection, const SqliteConnection::Rows& rows) {
    QList<Store::Entry> entries;
    entries.reserve(rows.size());
    for (const QStringList& row : rows)
        entries.append({row[0], objectOf(collection, row[0], row[1], row[2])});
    return entries;
}

// What a row of a statement reads as its body, and whether it passes its check.
constexpr const char* kCheckedBody = "body, checksum IS record_digest(collection, id, body)";

// How a row's key reads in a log line: as text where it is text, or as the bytes that it holds.
QString shown(const QByteArray& bytes) {
    const QString text = QString::fromUtf8(bytes);
    return text.toUtf8() == bytes ? '"' + text + '"' : "0x" + QString::fromLatin1(bytes.toHex());
}

// An index that where() made, as its definition stands in the file: the member it holds and the collection.
struct MemberIndex {
    QString name;
    QString member;
    QString collection;
};

std::optional<MemberIndex> memberIndexOf(const QString& name, const QString& definition) {
    static const QRegularExpression made(R"re(^CREATE INDEX "([A-Za-z0-9_.]+)" ON records )re"
                                         R"re(\(((?:lower\()?json_extract\(body, '\$(?:\."[A-Za-z0-9_]+")+'\)\)?)\) )re"
                                         R"re(WHERE collection = '([A-Za-z0-9_]+)'$)re");
    const QRegularExpressionMatch match = made.match(definition);
    if (!match.hasMatch() || match.captured(1) != name)
        return std::nullopt;
    return MemberIndex{.name = name, .member = match.captured(2), .collection = match.captured(3)};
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

QString Store::tableDefinition(bool hasChecks) {
    return hasChecks ? kDefinition : kDefinitionWithoutChecks;
}

QString Store::ledgerDefinition() {
    return kLedgerDefinition;
}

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
    addDigest(*m_connection);
    // A commit reaches the disk before the reply that tells of it, and survives a power cut.
    m_connection->run("PRAGMA journal_mode = WAL");
    m_connection->run("PRAGMA synchronous = FULL");
}

bool Store::addDigest(SqliteConnection& connection) {
    return connection.addDigest("record_digest", -1, recordDigest);
}

QString Store::open() {
    connect();
    // Rows kept before they had checks get them once the file is known to be whole, so that a damaged file is set
    // aside as it was found.
    const auto columns = m_connection->run("SELECT name FROM pragma_table_info('records')");
    // SQLite reads the missing end of a file cut short within its last page as zeros, and takes it for whole.
    bool isSound = columns.has_value() && !endsInPartOfAPage(m_path);
    if (isSound && !columns->isEmpty() && !columns->contains(QStringList{"checksum"})) {
        isSound = isWhole();
        if (QString refusal = isSound ? addChecks() : QString(); !refusal.isEmpty()) {
            if (!m_connection->isDamaged())
                return refusal;
            isSound = false;
        }
    }
    // A file without the table is new, or has nothing else either.
    isSound = isSound && (columns->isEmpty() ? isWhole() : isWholeAndIndexed());
    if (!isSound) {
        if (QString refusal = salvage(); !refusal.isEmpty())
            return refusal;
    }
    if (!m_connection->run(kDefinition) || !m_connection->run(kLedgerDefinition))
        return QString("%1 cannot be read or written").arg(m_path);
    // What was salvaged of a file before the checks gets them now.
    if (QString refusal = addChecks(); !refusal.isEmpty())
        return refusal;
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
    findDamagedRows();
    return {};
}

bool Store::isWhole() {
    return isWhole(*m_connection);
}

bool Store::isWhole(SqliteConnection& connection) {
    const auto checked = connection.run("PRAGMA quick_check");
    return !connection.isDamaged() && checked && checked == SqliteConnection::Rows{{"ok"}};
}

QString Store::salvage() {
    Log::error("Server", QString("%1 is damaged. It is set aside, and what can be read is kept.").arg(m_path));
    // The rows are copied as the damaged file holds them, with their checks when it has them.
    const auto definition =
        m_connection->run("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'records'");
    const bool hasChecks =
        !definition || definition->isEmpty() || definition->first().first().contains("checksum INTEGER");
    m_connection->keepFilesAsFound();
    m_connection.reset();
    m_failingRows.reset();
    m_rowsOfDoubtfulKeys.clear();
    const SalvagePlan plan{
        .table = [hasChecks](const QString& table) -> std::optional<SalvagedTable> {
            if (table == kLedgerName)
                return SalvagedTable{.definition = kLedgerDefinition};
            if (table != kTable)
                return std::nullopt;
            return SalvagedTable{.definition = hasChecks ? kDefinition : kDefinitionWithoutChecks};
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
            return QString("%1 is damaged, and nothing of it can be read. It is left as it is. Put a sound copy of it "
                           "in its place, or move it away to start with no data")
                .arg(m_path);
        return QString("%1 is damaged, and too little of it can be read to take its place: %2 of the %3 records that "
                       "it shows, from %4 of the %5 pages that it counts. It is left as it is. Put a sound copy of it "
                       "in its place, or move it away to start with no data")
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
    Log::warning("Server", "Kept of the damaged database: " + (kept.isEmpty() ? QString("nothing") : kept.join(", ")));
    return {};
}

// Rows kept before they had checks get them, all in one commit.
QString Store::addChecks() {
    const auto columns = m_connection->run("SELECT name FROM pragma_table_info('records')");
    if (!columns)
        return QString("%1 cannot be read").arg(m_path);
    if (columns->isEmpty() || columns->contains(QStringList{"checksum"}))
        return {};
    const bool added = m_connection->run("BEGIN IMMEDIATE") &&
                       m_connection->run("ALTER TABLE records ADD COLUMN checksum INTEGER") &&
                       m_connection->run("UPDATE records SET checksum = record_digest(collection, id, body)") &&
                       m_connection->run("COMMIT");
    if (!added) {
        if (m_connection->isInTransaction())
            m_connection->run("ROLLBACK");
        return QString("%1 cannot be given the checks of its rows (is the disk full?); it is left as it was")
            .arg(m_path);
    }
    Log::info("Server", QString("The rows of %1 were given their checks").arg(m_path));
    return {};
}

// The key index holds each row's key and row id as the row does when the two hold the same sums of them; each index of
// a member holds the member of each row of its collection. The trees, the rows and the indexes are read at once, each
// by a connection of its own. Where the indexes differ from the rows, they are built again, and a row whose key was
// damaged gets back the key that the index held, when its check proves it.
bool Store::isWholeAndIndexed(bool mayMend) {
    // Digests of every row's row id and key. The sums are of 31 bits of each, which a few million rows cannot overflow.
    const QString sums = "SELECT count(*), sum(d & 2147483647), sum((d >> 32) & 2147483647)%1 FROM (SELECT "
                         "record_digest(rowid, collection, id) AS d%2 FROM records %3 LIMIT -1)";
    const auto survey = [this](const std::function<bool(SqliteConnection&)>& read) {
        return std::async(std::launch::async, [this, read] {
            SqliteConnection connection(m_path);
            return addDigest(connection) && read(connection);
        });
    };
    auto whole = survey([](SqliteConnection& connection) { return isWhole(connection); });
    std::optional<SqliteConnection::Rows> ofRows;
    auto rows = survey([&](SqliteConnection& connection) {
        ofRows = connection.run(
            sums.arg(", sum(f)", ", checksum IS NOT record_digest(collection, id, body) AS f", "NOT INDEXED"));
        return ofRows && ofRows->size() == 1;
    });
    std::optional<SqliteConnection::Rows> ofIndex;
    auto index = survey([&](SqliteConnection& connection) {
        ofIndex = connection.run(sums.arg("", "", QString("INDEXED BY %1").arg(kKeyIndex)));
        return ofIndex && ofIndex->size() == 1;
    });
    const bool holdsMembers = hasMembersOfTheRows(*m_connection);
    const bool isWholeFile = whole.get();
    const bool hasRowSums = rows.get();
    const bool hasSums = index.get() && hasRowSums;
    if (!isWholeFile || !hasSums)
        return false;
    m_failingRows = ofRows->first().value(3).toLongLong();
    if (holdsMembers && ofRows->first().mid(0, 3) == ofIndex->first())
        return true;
    Log::error("Server",
               QString("The indexes of %1 do not hold its rows as they are; they are built again").arg(m_path));
    return mayMend && mendIndexes() && isWholeAndIndexed(false);
}

bool Store::hasMembersOfTheRows(SqliteConnection& connection) const {
    const auto indexes = connection.run(
        "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = 'records' AND sql IS NOT NULL");
    if (!indexes)
        return false;
    for (const QStringList& row : *indexes) {
        const std::optional<MemberIndex> index = memberIndexOf(row[0], row[1]);
        if (!index) {
            Log::error("Server", QString("The index %1 of %2 is not one that the server made").arg(row[0], m_path));
            return false;
        }
        QString ofIndexRow = index->member;
        ofIndexRow.replace("(body", "(i.body");
        QString ofRow = index->member;
        ofRow.replace("(body", "(r.body");
        const auto missing = connection.run(
            QString(R"(SELECT count(*) FROM records AS r WHERE r.collection = '%1' AND NOT EXISTS (SELECT 1 FROM )"
                    R"(records AS i INDEXED BY "%2" WHERE i.collection = '%1' AND %3 IS %4 AND i.rowid = r.rowid))")
                .arg(index->collection, index->name, ofIndexRow, ofRow));
        const auto held =
            connection.run(QString(R"(SELECT count(*) FROM records INDEXED BY "%1" WHERE collection = '%2')")
                               .arg(index->name, index->collection));
        const auto rows =
            connection.run(QString("SELECT count(*) FROM records WHERE collection = '%1'").arg(index->collection));
        if (!missing || !held || !rows || missing != SqliteConnection::Rows{{"0"}} || held != rows)
            return false;
    }
    return true;
}

bool Store::mendIndexes() {
    // The rows whose key and row id the key index does not hold, and what it holds for their row ids.
    const auto unheld = m_connection->run(
        QString("SELECT rowid, hex(collection), hex(id), hex(body), checksum FROM records AS r NOT INDEXED WHERE NOT "
                "EXISTS (SELECT 1 FROM records AS i INDEXED BY %1 WHERE i.collection = r.collection AND i.id = r.id "
                "AND i.rowid = r.rowid)")
            .arg(kKeyIndex));
    if (!unheld || unheld->size() > kMostRowsToMend)
        return false;
    QStringList rowIds;
    for (const QStringList& row : *unheld)
        rowIds.append(QString::number(row[0].toLongLong()));
    QMultiHash<qint64, std::pair<QByteArray, QByteArray>> heldKeys;
    if (!rowIds.isEmpty()) {
        const auto held = m_connection->run(QString("SELECT rowid, hex(collection), hex(id) FROM records INDEXED BY %1 "
                                                    "WHERE rowid IN (%2)")
                                                .arg(kKeyIndex, rowIds.join(u',')));
        if (!held)
            return false;
        for (const QStringList& row : *held)
            heldKeys.insert(row[0].toLongLong(), {bytesOfHex(row[1]), bytesOfHex(row[2])});
    }

    if (!m_connection->run("BEGIN IMMEDIATE"))
        return false;
    bool mended = m_connection->run("REINDEX records").has_value();
    m_rowsOfDoubtfulKeys.clear();
    for (const QStringList& row : *unheld) {
        const qint64 rowId = row[0].toLongLong();
        const QByteArray collection = bytesOfHex(row[1]);
        const QByteArray id = bytesOfHex(row[2]);
        const QByteArray body = bytesOfHex(row[3]);
        const bool hasCheck = !row[4].isEmpty();
        const qint64 check = row[4].toLongLong();
        // Only the index was wrong.
        if (hasCheck && checkOf(collection, id, body) == check)
            continue;
        std::optional<std::pair<QByteArray, QByteArray>> proven;
        const auto keys = heldKeys.values(rowId);
        for (const auto& [heldCollection, heldId] : keys) {
            if (hasCheck && checkOf(heldCollection, heldId, body) == check)
                proven = std::pair(heldCollection, heldId);
        }
        if (proven) {
            Log::warning("Server",
                         QString("Row %1 of %2 read as %3 %4; its check proves the key that the index held, "
                                 "%5 %6, which it has again")
                             .arg(rowId)
                             .arg(m_path, shown(collection), shown(id), shown(proven->first), shown(proven->second)));
            mended = mended && m_connection->run("UPDATE records SET collection = ?, id = ? WHERE rowid = ?",
                                                 {QString::fromUtf8(proven->first), QString::fromUtf8(proven->second),
                                                  QString::number(rowId)});
            continue;
        }
        // Kept as it is, with what the index held for it, for every start to come.
        DamagedRow doubtful{.rowId = rowId, .isKeyInDoubt = true};
        doubtful.collections.insert(QString::fromUtf8(collection));
        doubtful.ids.insert(QString::fromUtf8(id));
        QJsonArray heldAs;
        for (const auto& [heldCollection, heldId] : keys) {
            doubtful.collections.insert(QString::fromUtf8(heldCollection));
            doubtful.ids.insert(QString::fromUtf8(heldId));
            heldAs.append(QJsonArray{QString::fromUtf8(heldCollection), QString::fromUtf8(heldId)});
        }
        m_rowsOfDoubtfulKeys.append(doubtful);
        const QJsonObject note{
            {"collection", QString::fromUtf8(collection)}, {"id", QString::fromUtf8(id)}, {"indexed", heldAs}};
        mended = mended && m_connection->run(
                               "INSERT OR REPLACE INTO records (collection, id, body, checksum) VALUES (?1, ?2, ?3, "
                               "record_digest(?1, ?2, ?3))",
                               {kDoubtfulKeys, QString::number(rowId), toJsonText(note)});
    }
    if (mended && m_connection->isInTransaction() && m_connection->run("COMMIT"))
        return true;
    if (m_connection->isInTransaction())
        m_connection->run("ROLLBACK");
    m_rowsOfDoubtfulKeys.clear();
    return false;
}

// Rows that fail their checks are kept as they are, and said once each start.
void Store::findDamagedRows() {
    m_damagedRows.clear();
    if (m_failingRows == 0 && m_rowsOfDoubtfulKeys.isEmpty())
        return;
    const auto failing =
        m_connection->run("SELECT rowid, hex(collection), hex(id) FROM records NOT INDEXED WHERE checksum IS NOT "
                          "record_digest(collection, id, body)");
    QHash<qint64, DamagedRow> doubtful;
    for (const DamagedRow& row : std::as_const(m_rowsOfDoubtfulKeys))
        doubtful.insert(row.rowId, row);
    // And those whose keys were in doubt at an earlier start.
    const auto notes = m_connection->run("SELECT id, body FROM records WHERE collection = ? AND checksum IS "
                                         "record_digest(collection, id, body)",
                                         {kDoubtfulKeys});
    for (const QStringList& kept : notes.value_or(SqliteConnection::Rows())) {
        const QJsonObject note = parseJsonObject(kept[1].toUtf8()).value_or(QJsonObject());
        DamagedRow row{.rowId = kept[0].toLongLong(), .isKeyInDoubt = true};
        row.collections.insert(note["collection"].toString());
        row.ids.insert(note["id"].toString());
        for (const QJsonValue key : note["indexed"].toArray()) {
            row.collections.insert(key[0].toString());
            row.ids.insert(key[1].toString());
        }
        doubtful.insert(row.rowId, row);
    }
    for (const QStringList& found : failing.value_or(SqliteConnection::Rows())) {
        const QByteArray collection = bytesOfHex(found[1]);
        const QByteArray id = bytesOfHex(found[2]);
        DamagedRow row = doubtful.value(found[0].toLongLong(), DamagedRow{.rowId = found[0].toLongLong()});
        row.collections.insert(QString::fromUtf8(collection));
        row.ids.insert(QString::fromUtf8(id));
        m_damagedRows.append(row);
        Log::error("Server", QString("Row %1 of %2 (%3 %4) fails its check. It is kept as it was found; its readers, "
                                     "and those of what it may have been, are answered with an error")
                                 .arg(row.rowId)
                                 .arg(m_path, shown(collection), shown(id)));
    }
    if (!failing)
        Log::error("Server", QString("The checks of the rows of %1 could not be read").arg(m_path));
}

void Store::refuseMissingIfDamaged(const QString& collection, const QString& id) const {
    for (const DamagedRow& row : m_damagedRows) {
        if (row.isKeyInDoubt && (row.collections.contains(collection) || row.ids.contains(id))) {
            const QString failure = QString("The record %1 of %2 cannot be told apart from the damaged row %3")
                                        .arg(id, collection)
                                        .arg(row.rowId);
            Log::error("Server", failure);
            throw std::runtime_error(failure.toStdString());
        }
    }
}

void Store::refuseScanIfDamaged(const QString& collection) const {
    for (const DamagedRow& row : m_damagedRows) {
        if (row.collections.contains(collection)) {
            const QString failure =
                QString("The records of %1 cannot all be read: row %2 is damaged").arg(collection).arg(row.rowId);
            Log::error("Server", failure);
            throw std::runtime_error(failure.toStdString());
        }
    }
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
        const std::optional<QJsonObject> objects = content ? parseJsonObject(*content) : std::nullopt;
        // Each id holds an object; anything else would be taken in as an empty one, such as a new reader's wallet.
        const auto notAnObject =
            objects ? std::ranges::find_if(*objects, [](const QJsonValue& value) { return !value.isObject(); })
                    : QJsonObject::const_iterator();
        if (!objects || notAnObject != objects->end())
            return QString("%1 cannot be read%2, so none of the collection files were taken into the database. Mend "
                           "it, or move it out of %3 to start without it")
                .arg(file.filePath(),
                     objects ? QString(" (what it holds under \"%1\" is not an object)").arg(notAnObject.key())
                             : QString(),
                     m_directory);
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
        read(QString("SELECT %1 FROM records WHERE collection = ? AND id = ?").arg(kCheckedBody), {collection, id});
    if (rows.isEmpty()) {
        refuseMissingIfDamaged(collection, id);
        return {};
    }
    return objectOf(collection, id, rows.first()[0], rows.first()[1]);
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
    refuseScanIfDamaged(collection);
    for (const auto& [id, object] :
         entriesOf(collection,
                   read(QString("SELECT id, %1 FROM records WHERE collection = ?").arg(kCheckedBody), {collection})))
        objects.insert(id, object);
    return objects;
}

QList<Store::Entry> Store::withPrefix(const QString& collection, const QString& prefix, bool latestFirst) {
    if (!m_connection)
        return {};
    // A range of the primary key: every id that begins with the prefix sorts between it and it followed by the last
    // character there is.
    refuseScanIfDamaged(collection);
    const QString sql = QString("SELECT id, %1 FROM records WHERE collection = ?1 AND id >= ?2 AND "
                                "id < ?2 || char(1114111) ORDER BY id %2")
                            .arg(kCheckedBody, latestFirst ? "DESC" : "ASC");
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
    refuseScanIfDamaged(collection);
    // The collection stands in the statement as it does in the index, so that SQLite finds that it may use it.
    const QString sql = QString("SELECT id, %1 FROM records WHERE collection = '%2' AND %3 = %4")
                            .arg(kCheckedBody, collection, memberExpression(path, folded), folded ? "lower(?)" : "?");
    return entriesOf(collection, read(sql, {value}));
}

void Store::put(const QString& collection, const QString& id, const QJsonObject& object) {
    // An update keeps the row where it was, so that a salvage can read the rows in the order they were made.
    write("INSERT INTO records (collection, id, body, checksum) VALUES (?1, ?2, ?3, record_digest(?1, ?2, ?3)) "
          "ON CONFLICT (collection, id) DO UPDATE SET body = excluded.body, checksum = excluded.checksum",
          {collection, id, toJsonText(object)});
}

void Store::remove(const QString& collection, const QString& id) {
    write("DELETE FROM records WHERE collection = ? AND id = ?", {collection, id});
}

void Store::append(const QString& collection, const QString& id, const QJsonObject& object) {
    // The time goes in as the number that the column keeps, so that the check reads it as every later read does.
    write(
        "INSERT INTO ledger (collection, id, body, time, checksum) SELECT ?1, ?2, ?3, t, record_digest(?1, ?2, ?3, t) "
        "FROM (SELECT CAST(?4 AS INTEGER) AS t) WHERE true ON CONFLICT (collection, id) DO NOTHING",
        {collection, id, toJsonText(object), QString::number(Clock::millisecondsSinceEpoch())});
}

QJsonObject Store::appended(const QString& collection, const QString& id) {
    const QList<Entry> found = appendedWithPrefix(collection, id, false, 1);
    return found.isEmpty() || found.first().first != id ? QJsonObject() : found.first().second;
}

QList<Store::Entry> Store::appendedWithPrefix(const QString& collection, const QString& prefix, bool latestFirst,
                                              int limit) {
    if (!m_connection)
        return {};
    const QString sql = QString("SELECT id, body, checksum IS record_digest(collection, id, body, time) FROM ledger "
                                "WHERE collection = ?1 AND id >= ?2 AND id < ?2 || char(1114111) ORDER BY id %1 "
                                "LIMIT %2")
                            .arg(latestFirst ? "DESC" : "ASC")
                            .arg(limit > 0 ? limit : -1);
    return entriesOf(collection, read(sql, {collection, prefix}));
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
