#include "server/Store.h"

#include "CommonLibs/Database/SqliteConnection.h"
#include "CommonLibs/Utilities/Json.h"
#include "Platform/System/Clock.h"
#include "Platform/System/Files.h"
#include "Platform/System/Log.h"
#include "server/FileChecks.h"
#include "server/MoneyCheck.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <future>
#include <span>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelio::server {

namespace {

const QString kDefinition = "CREATE TABLE IF NOT EXISTS records (collection TEXT NOT NULL, id TEXT NOT NULL, "
                            "body TEXT NOT NULL, checksum INTEGER, PRIMARY KEY (collection, id))";
// As the server kept its rows before they had checks.
const QString kDefinitionWithoutChecks = "CREATE TABLE IF NOT EXISTS records (collection TEXT NOT NULL, id TEXT NOT "
                                         "NULL, body TEXT NOT NULL, PRIMARY KEY (collection, id))";
// The ledger's rows also say when they were added, which keeps them from passing for rows of the records.
const QString kLedgerDefinition = "CREATE TABLE IF NOT EXISTS ledger (collection TEXT NOT NULL, id TEXT NOT NULL, "
                                  "body TEXT NOT NULL, time INTEGER NOT NULL, checksum INTEGER NOT NULL, "
                                  "PRIMARY KEY (collection, id))";
// Where the collection files of the server before the database are kept once their rows are in it, and those found
// beside a database that held data already.
constexpr const char* kFormerFiles = "collections-before-database";
// The collection files taken in, by name, with the digest of what they held.
constexpr const char* kTakenInFiles = "takenInFiles";
// What the checks of a start read, when it is not the file itself, lies in a directory of this name and a few letters.
constexpr const char* kCheckPrefix = ".server-check-";
// Rows named in a refusal, of those that fail their checks.
constexpr int kNamedRows = 5;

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

// A value as SQLite stores it, kept past the step that read it, and ordered as SQLite orders the values of an index
// with the binary collation: nulls, then numbers, then texts, then blobs, texts and blobs byte by byte.
struct StoredValue {
    int rank = 0;
    bool isInteger = false;
    qint64 integer = 0;
    double real = 0;
    QByteArray bytes;
};

StoredValue storedValue(sqlite3_stmt* row, int column) {
    StoredValue value;
    switch (sqlite3_column_type(row, column)) {
    case SQLITE_NULL:
        break;
    case SQLITE_INTEGER:
        value = {.rank = 1, .isInteger = true, .integer = sqlite3_column_int64(row, column)};
        value.real = static_cast<double>(value.integer);
        break;
    case SQLITE_FLOAT:
        value = {.rank = 1, .real = sqlite3_column_double(row, column)};
        break;
    default: {
        value.rank = sqlite3_column_type(row, column) == SQLITE_TEXT ? 2 : 3;
        // A text's bytes as they are stored, even where they are not UTF-8.
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(row, column));
        value.bytes = QByteArray(bytes, sqlite3_column_bytes(row, column));
    }
    }
    return value;
}

int compare(const StoredValue& one, const StoredValue& other) {
    if (one.rank != other.rank)
        return one.rank < other.rank ? -1 : 1;
    if (one.rank == 0)
        return 0;
    if (one.rank == 1) {
        if (one.isInteger && other.isInteger)
            return one.integer < other.integer ? -1 : (one.integer > other.integer ? 1 : 0);
        return one.real < other.real ? -1 : (one.real > other.real ? 1 : 0);
    }
    const int common = std::memcmp(one.bytes.constData(), other.bytes.constData(),
                                   static_cast<size_t>(std::min(one.bytes.size(), other.bytes.size())));
    if (common != 0)
        return common < 0 ? -1 : 1;
    return one.bytes.size() < other.bytes.size() ? -1 : (one.bytes.size() > other.bytes.size() ? 1 : 0);
}

int compare(const QList<StoredValue>& one, const QList<StoredValue>& other) {
    for (qsizetype at = 0; at < std::min(one.size(), other.size()); ++at) {
        if (const int order = compare(one[at], other[at]); order != 0)
            return order;
    }
    return one.size() < other.size() ? -1 : (one.size() > other.size() ? 1 : 0);
}

// The row ids and keys that a tree holds, read in its own order: whether each comes after the one before it, and
// digests of them that do not depend on their order, so that a table and its key index can be compared.
struct KeyTally {
    qint64 count = 0;
    quint64 sum = 0;
    quint64 squares = 0;
    // What was out of order first, or nothing.
    QString disorder;

    void add(qint64 rowId, QByteArrayView collection, QByteArrayView id) {
        const QByteArray number = QByteArray::number(rowId);
        const std::optional<QByteArrayView> values[] = {QByteArrayView(number), collection, id};
        const auto digest = static_cast<quint64>(recordDigest(values));
        ++count;
        sum += digest;
        squares += digest * digest;
    }
    bool operator==(const KeyTally& other) const {
        return count == other.count && sum == other.sum && squares == other.squares;
    }
};

QByteArrayView bytesAt(sqlite3_stmt* row, int column) {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(row, column));
    return QByteArrayView(bytes, sqlite3_column_bytes(row, column));
}

// What a survey of one part of the database found wrong, or nothing.
using Finding = std::optional<QString>;

Finding treesOf(SqliteConnection& connection) {
    const auto checked = connection.run("PRAGMA quick_check");
    if (checked && checked == SqliteConnection::Rows{{"ok"}})
        return std::nullopt;
    if (!checked)
        return QString("SQLite cannot read it");
    QStringList said;
    for (const QStringList& line : checked->mid(0, kNamedRows))
        said.append(line.join(u' ').simplified());
    return QString("the check of its trees says: %1").arg(said.join("; "));
}

// A table of rows by collection and id, as a start checks it.
struct CheckedTable {
    const char* name;
    // What its rows are called in a refusal.
    const char* rows;
    // Whether a row passes its check, as a statement reads it.
    QString passes;
};

QString keyIndexOf(const CheckedTable& table) {
    return QString("sqlite_autoindex_%1_1").arg(table.name);
}

// Every row in the order of its row id, each after the one before, with its check; and the keys it holds.
Finding rowsOf(SqliteConnection& connection, const CheckedTable& table, KeyTally& tally) {
    qint64 lastRowId = 0;
    qint64 failing = 0;
    QStringList named;
    const bool isRead = connection.each(
        QString("SELECT rowid, collection, id, %1 FROM %2 NOT INDEXED").arg(table.passes, table.name),
        [&](sqlite3_stmt* row) {
            const qint64 rowId = sqlite3_column_int64(row, 0);
            if (tally.count > 0 && rowId <= lastRowId && tally.disorder.isEmpty())
                tally.disorder = rowId == lastRowId ? QString("row id %1 is claimed twice").arg(rowId)
                                                    : QString("row id %1 follows row id %2").arg(rowId).arg(lastRowId);
            lastRowId = rowId;
            const QByteArrayView collection = bytesAt(row, 1);
            const QByteArrayView id = bytesAt(row, 2);
            tally.add(rowId, collection, id);
            if (sqlite3_column_int(row, 3) != 1 && ++failing <= kNamedRows)
                named.append(
                    QString("%1 %2 (row %3)").arg(shown(collection.toByteArray()), shown(id.toByteArray())).arg(rowId));
            return true;
        });
    if (!isRead)
        return QString("its %1 cannot all be read").arg(table.rows);
    if (!tally.disorder.isEmpty())
        return QString("in the table of its %1, %2").arg(table.rows, tally.disorder);
    if (failing > 0)
        return QString("%1 of its %2 fail their checks: %3%4")
            .arg(failing)
            .arg(table.rows, named.join(", "), failing > named.size() ? ", ..." : "");
    return std::nullopt;
}

// The key index in its own order, each key after the one before.
Finding keysOf(SqliteConnection& connection, const CheckedTable& table, KeyTally& tally) {
    QList<StoredValue> last;
    const bool isRead = connection.each(
        QString("SELECT rowid, collection, id FROM %1 INDEXED BY %2").arg(table.name, keyIndexOf(table)),
        [&](sqlite3_stmt* row) {
            QList<StoredValue> key{storedValue(row, 1), storedValue(row, 2)};
            if (tally.count > 0 && compare(key, last) <= 0 && tally.disorder.isEmpty())
                tally.disorder = QString("%1 %2 %3")
                                     .arg(shown(key[0].bytes), shown(key[1].bytes),
                                          compare(key, last) == 0 ? "is held twice" : "comes after a later key");
            tally.add(sqlite3_column_int64(row, 0), bytesAt(row, 1), bytesAt(row, 2));
            last = std::move(key);
            return true;
        });
    if (!isRead)
        return QString("the key index of its %1 cannot be read").arg(table.rows);
    if (!tally.disorder.isEmpty())
        return QString("in the key index of its %1, %2").arg(table.rows, tally.disorder);
    return std::nullopt;
}

// Each index of a member holds the member of each row of its collection, and holds it in order.
Finding memberIndexesOf(SqliteConnection& connection) {
    const auto indexes = connection.run(
        "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = 'records' AND sql IS NOT NULL");
    if (!indexes)
        return QString("its indexes cannot be read");
    for (const QStringList& row : *indexes) {
        const std::optional<MemberIndex> index = memberIndexOf(row[0], row[1]);
        if (!index)
            return QString("it holds the index %1, which is not one that the server made").arg(row[0]);
        QString ofIndexRow = index->member;
        ofIndexRow.replace("(body", "(i.body");
        QString ofRow = index->member;
        ofRow.replace("(body", "(r.body");
        const auto missing = connection.run(
            QString(R"(SELECT count(*) FROM records AS r WHERE r.collection = '%1' AND NOT EXISTS (SELECT 1 FROM )"
                    R"(records AS i INDEXED BY "%2" WHERE i.collection = '%1' AND %3 IS %4 AND i.rowid = r.rowid))")
                .arg(index->collection, index->name, ofIndexRow, ofRow));
        const auto rows =
            connection.run(QString("SELECT count(*) FROM records WHERE collection = '%1'").arg(index->collection));
        qint64 held = 0;
        QList<StoredValue> last;
        bool isInOrder = true;
        const bool isRead =
            connection.each(QString(R"(SELECT %1, rowid FROM records INDEXED BY "%2" WHERE collection = '%3')")
                                .arg(index->member, index->name, index->collection),
                            [&](sqlite3_stmt* entry) {
                                QList<StoredValue> key{storedValue(entry, 0), storedValue(entry, 1)};
                                isInOrder = isInOrder && (held == 0 || compare(key, last) > 0);
                                last = std::move(key);
                                ++held;
                                return true;
                            });
        if (!missing || !rows || !isRead)
            return QString("its index %1 cannot be read").arg(index->name);
        if (!isInOrder)
            return QString("its index %1 is out of order").arg(index->name);
        if (missing != SqliteConnection::Rows{{"0"}} || rows->value(0).value(0).toLongLong() != held)
            return QString("its index %1 does not hold the records of %2 as they are")
                .arg(index->name, index->collection);
    }
    return std::nullopt;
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

QString Store::salvageSteps() const {
    return QString("To go on, stop the server and run `pelio-server --data-dir %1 --salvage`: it writes a salvaged "
                   "copy of the database and a report of what it could not keep beside it. Once you have read the "
                   "report, `pelio-server --data-dir %1 --use-salvaged` puts the copy in its place and keeps the "
                   "original beside it")
        .arg(m_directory);
}

QString Store::refusalOfDamage(const QString& damage) const {
    QString refusal = damage;
    refusal[0] = refusal[0].toUpper();
    return QString("%1. The database is not served, and its files are left as they were found. %2")
        .arg(refusal, salvageSteps());
}

QString Store::start() {
    // Before anything reads them: a pipe in the database's place would keep the start waiting for ever.
    if (const std::optional<QString> irregular = irregularFileAmong(m_path))
        return *irregular;
    QDir().mkpath(m_directory);
    // An empty database in the place of one that was set aside, or moved away beside its salvaged copy, would serve
    // every reader as new.
    const QFileInfo file(m_path);
    const QStringList beside = QDir(m_directory)
                                   .entryList({file.fileName() + ".damaged*", file.fileName() + "-wal",
                                               "server.salvaged.db*", "salvage-*.txt"},
                                              QDir::Files | QDir::System);
    if (!file.exists() && !beside.isEmpty())
        return QString("%1 is missing, and files of a database lie beside it (%2). If `pelio-server --data-dir %3 "
                       "--use-salvaged` was stopped on its way, run it again; otherwise put the database back, or move "
                       "those files away to start with no data")
            .arg(m_path, beside.join(", "), m_directory);
    // A start makes its database whole under a name of its own, so a database shorter than its header, with no frame
    // of a log to fill it, was cut short by the disk: served, it would be a new and empty one.
    constexpr qint64 kHeaderBytes = 100;
    constexpr qint64 kLogHeaderBytes = 32;
    if (file.exists() && file.size() < kHeaderBytes && QFileInfo(m_path + "-wal").size() <= kLogHeaderBytes)
        return refusalOfDamage(QString("%1 holds %2 bytes, less than the header of a database, and no log: it was cut "
                                       "short")
                                   .arg(m_path)
                                   .arg(file.size()));
    if (!file.exists()) {
        if (QString refusal = makeNew(); !refusal.isEmpty())
            return refusal;
    }
    std::optional<QString> leftOut;
    if (const std::optional<QString> damage = damageBeforeOpening(m_path, &leftOut))
        return refusalOfDamage(*damage);
    if (leftOut)
        Log::warning("Server", *leftOut);
    if (file.exists()) {
        if (QString refusal = survey(); !refusal.isEmpty())
            return refusal;
    }
    if (QString refusal = open(); !refusal.isEmpty())
        return refusal;
    if (QString refusal = takeInCollectionFiles(); !refusal.isEmpty())
        return refusal;
    return takeInLedger();
}

// SQLite may change the files as it opens them, and as it closes them: it builds the index of the log again, and the
// last connection folds the log into the file. So the checks read the files in ways that cannot change them, and the
// server opens them only once every check has passed.
QString Store::survey() {
    // A count of pages in the header that the file's size does not bear out stops SQLite, though every row may be
    // whole: the checks read the file by its size, and so will the server if they pass.
    const std::optional<qint64> toldPages = misleadingPageCount(m_path);
    const auto countPagesBySize = [](const QString& path) {
        QFile file(path);
        const QByteArray header = file.open(QIODevice::ReadWrite) ? file.read(100) : QByteArray();
        if (header.size() < 100)
            return false;
        const qint64 size = qFromBigEndian<quint16>(header.constData() + 16);
        char count[4];
        qToBigEndian<quint32>(static_cast<quint32>(file.size() / (size == 1 ? 65536 : size)), count);
        return file.seek(28) && file.write(count, sizeof count) == sizeof count && file.flush() &&
               ::fsync(file.handle()) == 0;
    };
    // Without a log to lay over it, the file itself is read as it lies, and nothing is made beside it. With one, the
    // checks read a link to the file beside a copy of the log, on connections that cannot write the file; where no
    // link can be made, and where the header is to be mended first, a whole copy.
    constexpr qint64 kLogHeader = 32;
    const bool hasLog = QFileInfo(m_path + "-wal").size() > kLogHeader;
    removeStaleChecks();
    std::optional<QTemporaryDir> copies;
    QString copy = m_path;
    SqliteConnection::Access access = SqliteConnection::Access::ReadAsFound;
    const auto copyLogInto = [this](const QString& to) {
        return !QFileInfo::exists(m_path + "-wal") || QFile::copy(m_path + "-wal", to + "-wal");
    };
    if (hasLog && !toldPages) {
        copies.emplace(m_directory + u'/' + kCheckPrefix + "XXXXXX");
        copy = copies->path() + u'/' + kFileName;
        access = SqliteConnection::Access::ReadOnly;
        if (!copies->isValid() ||
            ::link(QFile::encodeName(m_path).constData(), QFile::encodeName(copy).constData()) != 0 ||
            !copyLogInto(copy))
            copies.reset();
    }
    if ((hasLog || toldPages) && !copies) {
        copies.emplace(QDir::tempPath() + u'/' + kCheckPrefix + "XXXXXX");
        copy = copies->path() + u'/' + kFileName;
        access = SqliteConnection::Access::ReadWrite;
        if (!copies->isValid() || !QFile::copy(m_path, copy) || !copyLogInto(copy))
            return QString("%1 cannot be checked before it is served: it could not be copied into %2 (is there room?)")
                .arg(m_path, QDir::tempPath());
    }
    if (toldPages && !countPagesBySize(copy))
        return QString("%1 cannot be checked before it is served: its copy in %2 could not be written")
            .arg(m_path, QDir::tempPath());

    const auto surveyed = [&copy, access](const std::function<Finding(SqliteConnection&)>& part) {
        return std::async(std::launch::async, [&copy, access, part]() -> Finding {
            SqliteConnection connection(copy, access);
            Store::addDigest(connection);
            return part(connection);
        });
    };
    const auto tallied = [&copy,
                          access](const std::function<std::optional<MoneyCheck::Tally>(SqliteConnection&)>& part) {
        return std::async(std::launch::async, [&copy, access, part] {
            SqliteConnection connection(copy, access);
            return part(connection);
        });
    };
    SqliteConnection connection(copy, access);
    addDigest(connection);
    const auto columns = connection.run("SELECT name FROM pragma_table_info('records')");
    const auto ledger = connection.run("SELECT name FROM pragma_table_info('ledger')");
    if (!columns || !ledger)
        return refusalOfDamage(QString("%1 is damaged: SQLite cannot read it").arg(m_path));
    QList<CheckedTable> tables;
    if (!columns->isEmpty()) {
        const bool hasChecks = columns->contains(QStringList{"checksum"});
        tables.append({.name = "records",
                       .rows = "records",
                       .passes = hasChecks ? "checksum IS record_digest(collection, id, body)" : "1"});
    }
    if (!ledger->isEmpty())
        tables.append({.name = "ledger",
                       .rows = "ledger's rows",
                       .passes = "checksum IS record_digest(collection, id, body, time)"});
    // A file without the tables is new, or has nothing else either.
    auto trees = surveyed(treesOf);
    // Its money against its ledger, once the rest is found whole.
    std::optional<MoneyCheck> money;
    using Tallied = std::future<std::optional<MoneyCheck::Tally>>;
    // For each kind, its ledger's tally and then those of the parts of its rows.
    std::vector<std::vector<Tallied>> tallies;
    if (!columns->isEmpty()) {
        money.emplace(connection, !ledger->isEmpty());
        for (int kind = 0; kind < MoneyCheck::kKinds; ++kind) {
            std::vector<Tallied>& ofKind = tallies.emplace_back();
            ofKind.push_back(
                tallied([&money, kind](SqliteConnection& reading) { return money->tallyOfLedger(reading, kind); }));
            for (int part = 0; part < MoneyCheck::partsOf(kind); ++part)
                ofKind.push_back(tallied(
                    [kind, part](SqliteConnection& reading) { return MoneyCheck::tallyOfRows(reading, kind, part); }));
        }
    }
    std::vector<KeyTally> ofRows(tables.size());
    std::vector<KeyTally> ofKeys(tables.size());
    std::vector<std::future<Finding>> parts;
    for (qsizetype at = 0; at < tables.size(); ++at) {
        parts.push_back(surveyed([&table = tables[at], &tally = ofRows[at]](SqliteConnection& reading) {
            return rowsOf(reading, table, tally);
        }));
        parts.push_back(surveyed([&table = tables[at], &tally = ofKeys[at]](SqliteConnection& reading) {
            return keysOf(reading, table, tally);
        }));
    }
    QList<Finding> findings{columns->isEmpty() ? std::nullopt : memberIndexesOf(connection), trees.get()};
    for (std::future<Finding>& part : parts)
        findings.append(part.get());
    for (qsizetype at = 0; at < tables.size(); ++at) {
        if (std::ranges::all_of(findings, [](const Finding& finding) { return !finding; }) &&
            !(ofRows[at] == ofKeys[at]))
            findings.append(QString("the key index of its %1 holds %2 keys, and not those of its %3 rows")
                                .arg(tables[at].rows)
                                .arg(ofKeys[at].count)
                                .arg(ofRows[at].count));
    }
    const bool isWhole = std::ranges::all_of(findings, [](const Finding& finding) { return !finding; });
    for (int kind = 0; kind < static_cast<int>(tallies.size()); ++kind) {
        const std::optional<MoneyCheck::Tally> ofLedger = tallies[kind].front().get();
        std::optional<MoneyCheck::Tally> ofRows = MoneyCheck::Tally();
        for (auto part = tallies[kind].begin() + 1; part != tallies[kind].end(); ++part) {
            const std::optional<MoneyCheck::Tally> ofPart = part->get();
            ofRows = ofRows && ofPart ? std::optional(*ofRows += *ofPart) : std::nullopt;
        }
        // Only where the sums differ are the two sides read again, to name what disagrees.
        if (isWhole && (!ofLedger || !ofRows || !(*ofLedger == *ofRows)))
            findings.append(money->disagreementOf(connection, kind));
    }
    QStringList damage;
    for (const Finding& finding : std::as_const(findings)) {
        if (finding)
            damage.append(*finding);
    }
    if (!damage.isEmpty())
        return refusalOfDamage(QString("%1 is damaged: %2").arg(m_path, damage.join("; ")));
    if (toldPages) {
        if (!countPagesBySize(m_path))
            return QString("%1 counts %2 pages in its header, unlike its size, and the count cannot be mended (can "
                           "the file be written?)")
                .arg(m_path)
                .arg(*toldPages);
        Log::warning("Server", QString("The header of %1 counted %2 pages, unlike the file's size; every record is "
                                       "whole, and the count now follows the size")
                                   .arg(m_path)
                                   .arg(*toldPages));
    }
    return {};
}

// What the checks of a start that was killed left: a directory of the server's own, with the files of its own names in
// it. Anything else of that name (a link to another directory, a file) is someone else's and is left where it lies.
void Store::removeStaleChecks() const {
    const QFileInfoList found =
        QDir(m_directory).entryInfoList({QString(kCheckPrefix) + '*'}, QDir::AllEntries | QDir::Hidden | QDir::System);
    for (const QFileInfo& stale : found) {
        struct stat status = {};
        const QByteArray path = QFile::encodeName(stale.filePath());
        if (::lstat(path.constData(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid()) {
            Log::warning(
                "Server",
                QString("%1 is not what a check of the server left, and is left as it is").arg(stale.filePath()));
            continue;
        }
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            ::unlink((path + '/' + kFileName + suffix).constData());
        if (::rmdir(path.constData()) != 0)
            Log::warning("Server", QString("%1 holds files that a check of the server did not leave, and is left with "
                                           "them")
                                       .arg(stale.filePath()));
    }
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

// The tables of a new database, written whole under a name of the server's own and only then given the database's
// name: a start killed on the way leaves no file of that name, and the next start makes it again.
QString Store::makeNew() {
    const QString making = m_path + ".new";
    const auto removeMaking = [&] {
        for (const char* suffix : {"", "-journal", "-wal", "-shm"})
            ::unlink(QFile::encodeName(making + suffix).constData());
    };
    removeMaking();
    bool isMade = false;
    {
        SqliteConnection made(making);
        // In write-ahead mode already, which the file's header keeps: a database given its name is never switched
        // to it through a journal that a start killed on the way would leave beside it.
        const auto mode = made.run("PRAGMA journal_mode = WAL");
        isMade = mode && mode == SqliteConnection::Rows{{"wal"}} && made.run("PRAGMA synchronous = FULL") &&
                 made.run(kDefinition) && made.run(kLedgerDefinition);
    }
    const int descriptor = ::open(QFile::encodeName(making).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    isMade = isMade && descriptor >= 0 && ::fsync(descriptor) == 0;
    if (descriptor >= 0)
        ::close(descriptor);
    if (!isMade || std::rename(QFile::encodeName(making).constData(), QFile::encodeName(m_path).constData()) != 0) {
        removeMaking();
        return QString("%1 cannot be made: %2").arg(m_path, QString::fromLocal8Bit(std::strerror(errno)));
    }
    if (const int directory = ::open(QFile::encodeName(m_directory).constData(), O_RDONLY | O_CLOEXEC);
        directory >= 0) {
        ::fsync(directory);
        ::close(directory);
    }
    return {};
}

QString Store::open() {
    connect();
    if (!m_connection->run(kDefinition) || !m_connection->run(kLedgerDefinition))
        return QString("%1 cannot be read or written").arg(m_path);
    // Rows kept before they had checks get them once the file is known to be whole.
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

// Money kept before the ledger had its records, or in a salvaged copy whose ledger lost some, gets them from its rows,
// in one commit, once. From then on every start holds the two against each other.
QString Store::takeInLedger() {
    if (!MoneyCheck(*m_connection, true).isTakingIn())
        return {};
    const std::optional<qint64> taken = MoneyCheck::takeIn(*m_connection);
    if (!taken)
        return QString("The records of the money in %1 could not be taken into its ledger (is the disk full?). Nothing "
                       "was taken in; the next start tries again")
            .arg(m_path);
    if (*taken > 0)
        Log::info("Server",
                  QString("The ledger of %1 took in %2 records of money from its rows").arg(m_path).arg(*taken));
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
        return {};
    }
    return objectOf(collection, id, rows.first()[0], rows.first()[1]);
}

// A row whose body does not parse or that fails its check is an error of the request that reads it, never an empty
// object: an empty wallet would read as a new reader's balance.
QJsonObject Store::objectOf(const QString& collection, const QString& id, const QString& body,
                            const QString& isChecked) const {
    const bool passes = isChecked == "1";
    if (std::optional<QJsonObject> object = passes ? parseJsonObject(body.toUtf8()) : std::nullopt)
        return *std::move(object);
    const QString failure =
        QString("The record %1 of %2 cannot be read%3. It lies in %4. %5")
            .arg(id, collection, passes ? QString() : QString(": it fails its check"), m_path, salvageSteps());
    Log::error("Server", failure);
    throw std::runtime_error(failure.toStdString());
}

QList<Store::Entry> Store::entriesOf(const QString& collection, const QList<QStringList>& rows) const {
    QList<Entry> entries;
    entries.reserve(rows.size());
    for (const QStringList& row : rows)
        entries.append({row[0], objectOf(collection, row[0], row[1], row[2])});
    return entries;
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
    // Rows are only ever added to the ledger, so that what was read of it stays true as they are.
    for (auto it = m_appendedValues.begin(); it != m_appendedValues.end(); ++it) {
        if (it.key().first == collection)
            it->insert(jsonText(object.value(it.key().second)));
    }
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

bool Store::appendedNames(const QString& collection, const QString& path, const QString& value) {
    if (!m_connection || !isPlainPath(path))
        return false;
    const auto key = std::pair(collection, path);
    auto found = m_appendedValues.find(key);
    if (found == m_appendedValues.end()) {
        QSet<QString> values;
        for (const QStringList& row :
             read(QString("SELECT %1 FROM ledger WHERE collection = ?").arg(memberExpression(path, false)),
                  {collection}))
            values.insert(row.value(0));
        found = m_appendedValues.insert(key, std::move(values));
    }
    return found->contains(value);
}

bool Store::write(const QString& sql, const QStringList& values) {
    // A transaction that could not begin, or that SQLite has undone by itself (on a full disk for instance), takes no
    // more writes: each would be kept on its own, without the rest of its request.
    const bool isOrphaned = m_isInTransaction && (!m_connection || !m_connection->isInTransaction());
    const bool written = !isOrphaned && m_connection && m_connection->run(sql, values).has_value();
    if (!written) {
        m_hasFailedWrite = true;
        // A store that refused its start has said why, once.
        if (m_connection)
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
    // What the transaction appended is gone again, and is read afresh.
    m_appendedValues.clear();
    m_isInTransaction = false;
    m_hasFailedWrite = false;
}

} // namespace pelio::server
