#include "server/SalvageCommand.h"

#include "CommonLibs/Database/PageScan.h"
#include "CommonLibs/Database/Salvage.h"
#include "CommonLibs/Database/SqliteConnection.h"
#include "CommonLibs/Utilities/Json.h"
#include "Platform/System/Clock.h"
#include "Platform/System/Files.h"
#include "server/Accounts.h"
#include "server/FileChecks.h"
#include "server/MoneyCheck.h"
#include "server/Partner.h"
#include "server/Purchases.h"
#include "server/Store.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QtEndian>

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <limits>
#include <span>
#include <vector>

namespace pelio::server {
namespace {

constexpr const char* kTimeFormat = "yyyyMMddTHHmmsszzz";
// What each salvage read: the digests of the database and of its log as they were found, so that a copy is never put
// in the place of a database that has changed since.
constexpr const char* kSalvageSources = "salvageSources";
constexpr const char* kCounters = "counters";
constexpr const char* kUsers = "users";
// What names a lost row that the damaged file's key index still holds.
constexpr const char* kKeyIndex = "the key index";
// A row named by more than this many others is shown with the first of them and their count.
constexpr qsizetype kNamersShown = 3;

QString databaseOf(const QString& directory) {
    return directory + u'/' + Store::kFileName;
}

QString copyOf(const QString& directory) {
    return directory + u'/' + kSalvagedCopyName;
}

constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

void removeWithCompanions(const QString& path) {
    removePath(path);
    for (const char* suffix : kCompanions)
        removePath(path + suffix);
}

bool renameFile(const QString& from, const QString& to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// A file's contents, or a rename of it, last once they are on the disk.
void syncToDisk(const QString& path) {
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

// Empty for a file that is not there.
QString digestOfFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex());
}

bool hasToldPageSize(const QByteArray& file) {
    if (file.size() < 100 || !file.startsWith("SQLite format 3"))
        return false;
    const int told = qFromBigEndian<quint16>(file.constData() + 16);
    return told == 1 || (told >= 512 && (told & (told - 1)) == 0);
}

// The server's pages are of 4 KB when the header cannot tell.
int pageSizeOf(const QByteArray& file) {
    if (!hasToldPageSize(file))
        return 4096;
    const int told = qFromBigEndian<quint16>(file.constData() + 16);
    return told == 1 ? 65536 : told;
}

int reservedBytesOf(const QByteArray& file) {
    return hasToldPageSize(file) ? static_cast<quint8>(file.at(20)) : 0;
}

// The first bytes of the file, as many of its header's as it holds; nothing when it cannot be read.
std::optional<QByteArray> headerOf(const QString& database) {
    QFile file(database);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.read(100);
}

QJsonObject sourcesOf(const QString& database) {
    return {{"database", digestOfFile(database)}, {"log", digestOfFile(database + "-wal")}};
}

// What the damaged file's schema holds wherever it can still be read, as far as SQLite can make sense of it: the
// statements that make its tables, by name, and those that make the indexes of the records' members as the server
// makes them.
struct Definitions {
    QHash<QString, QString> tables;
    QStringList memberIndexes;
};

bool isMemberIndex(const QString& name, const QString& definition) {
    static const QRegularExpression made(R"re(^CREATE INDEX "([A-Za-z0-9_.]+)" ON records )re"
                                         R"re(\((?:lower\()?json_extract\(body, '\$(?:\."[A-Za-z0-9_]+")+'\)\)?\) )re"
                                         R"re(WHERE collection = '[A-Za-z0-9_]+'$)re");
    const QRegularExpressionMatch match = made.match(definition);
    return match.hasMatch() && match.captured(1) == name;
}

Definitions definitionsIn(const QString& database) {
    Definitions definitions;
    const std::optional<QByteArray> header = headerOf(database);
    if (!header)
        return definitions;
    PageScan pages = PageScan::ofFile(database, pageSizeOf(*header), reservedBytesOf(*header));
    SqliteConnection trial(":memory:");
    SqliteConnection indexTrial(":memory:");
    indexTrial.run(Store::tableDefinition());
    // Each entry holds its type, name, table, root page and statement.
    for (const ScannedRow& entry : pages.table(1).rows + pages.schemaEntriesOnFirstPage()) {
        if (entry.values.size() != 5)
            continue;
        const QString type = entry.values[0].toString();
        const QString name = entry.values[1].toString();
        const QString definition = entry.values[4].toString();
        if (type == "table" && !name.startsWith("sqlite_") && !definitions.tables.contains(name) &&
            trial.run(definition))
            definitions.tables.insert(name, definition);
        if (type == "index" && entry.values[2].toString() == Store::kTableName &&
            !definitions.memberIndexes.contains(definition) && isMemberIndex(name, definition) &&
            indexTrial.run(definition))
            definitions.memberIndexes.append(definition);
    }
    return definitions;
}

// The records as the server makes them, with the indexes of their members that the damaged file had, and every other
// table as the damaged file made it: a table that a newer server added is kept too.
SalvagePlan planOf(const Definitions& definitions, bool hasChecks) {
    return {.table = [hasChecks, definitions](const QString& table) -> std::optional<SalvagedTable> {
                if (table == Store::kTableName)
                    return SalvagedTable{.definition = Store::tableDefinition(hasChecks),
                                         .indexes = definitions.memberIndexes};
                if (const auto other = definitions.tables.constFind(table); other != definitions.tables.cend())
                    return SalvagedTable{.definition = *other};
                return std::nullopt;
            },
            .ownTable = Store::kTableName,
            .appendOnlyTable = Store::kLedgerName};
}

QString sqlList(std::span<const char* const> names) {
    QStringList quoted;
    for (const char* name : names)
        quoted.append(QString("'%1'").arg(name));
    return quoted.join(", ");
}

QString quotedName(const QString& name) {
    return '"' + QString(name).replace('"', "\"\"") + '"';
}

// The tables of the copy that hold rows as the records do: by collection and id.
QStringList tablesOfRows(SqliteConnection& copy) {
    QStringList tables;
    for (const QStringList& table : copy.run("SELECT name FROM main.sqlite_master WHERE type = 'table' ORDER BY name")
                                        .value_or(SqliteConnection::Rows())) {
        const auto columns = copy.run("SELECT name FROM pragma_table_info(?)", {table[0]});
        if (columns && columns->contains(QStringList{"collection"}) && columns->contains(QStringList{"id"}) &&
            columns->contains(QStringList{"body"}))
            tables.append(table[0]);
    }
    return tables;
}

// "kept": every row of those tables, so that a row of the ledger names a reader as one of the records does.
bool makeViewOfEveryRow(SqliteConnection& copy) {
    QStringList parts;
    for (const QString& table : tablesOfRows(copy))
        parts.append(QString("SELECT collection, id, body FROM main.%1").arg(quotedName(table)));
    return copy.run("CREATE TEMP VIEW kept AS " + parts.join(" UNION ALL ")).has_value();
}

// Every reader id that a row of `rows` (a table or view of collection, id and body) names, beside the row that names it
// as "collection id": "named", once the salvage has made its copy.
QString readerIdsNamed(const QString& rows = "temp.kept") {
    QStringList parts{
        QString("SELECT id AS reader, collection || ' ' || id AS namer FROM %2 WHERE collection IN (%1)")
            .arg(sqlList(kReaderIdCollections), rows),
        QString("SELECT substr(id, 1, instr(id, '/') - 1), collection || ' ' || id FROM %2 WHERE collection IN (%1) "
                "AND instr(id, '/') > 1")
            .arg(sqlList(kReaderIdPrefixCollections), rows),
    };
    for (const auto& [collection, path, isLookedUp] : kReaderIdMembers)
        parts.append(QString("SELECT CASE WHEN json_valid(body) THEN json_extract(body, '$.\"%2\"') END, collection || "
                             "' ' || id FROM %3 WHERE collection = '%1'")
                         .arg(collection, path, rows));
    // Reader ids are whole numbers; a delivery for "all" is nobody's.
    return QString("SELECT reader, namer FROM (%1) WHERE reader GLOB '[0-9]*' AND NOT reader GLOB '*[^0-9]*' AND "
                   "length(reader) <= 18")
        .arg(parts.join(" UNION ALL "));
}

QByteArrayView textAt(sqlite3_stmt* row, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
    return QByteArrayView(text, sqlite3_column_bytes(row, column));
}

// Reader ids are whole numbers; a delivery for "all" is nobody's.
constexpr const char* kIsReaderId = "reader GLOB '[0-9]*' AND NOT reader GLOB '*[^0-9]*' AND length(reader) <= 18";

bool isReaderId(QByteArrayView reader) {
    return !reader.isEmpty() && reader.size() <= 18 &&
           std::ranges::all_of(reader, [](char digit) { return digit >= '0' && digit <= '9'; });
}

// "named": the reader ids that the rows of the copy name, each beside the row that names it as "collection id". Each
// table is read by itself rather than through "kept", which would carry every row's body through the union. The ids
// that begin a row's own id, which are most of them, are read here rather than by a statement, many times sooner, and
// are left out of "named" when the reader's account is kept: only the highest of them, in `highestLeftOut`, tells of
// them.
bool makeNamed(SqliteConnection& copy, qint64& highestLeftOut) {
    const QStringList tables = tablesOfRows(copy);
    // A kind of row that names readers, read from each table in turn as "%1".
    const auto ofEveryTable = [&tables](const QString& kind) {
        QStringList parts;
        for (const QString& table : tables)
            parts.append(QString(kind).arg(quotedName(table)));
        return QString("SELECT reader, namer FROM (%1) WHERE %2").arg(parts.join(" UNION ALL "), kIsReaderId);
    };
    QStringList members;
    for (const auto& [collection, path, isLookedUp] : kReaderIdMembers)
        members.append(QString("SELECT CASE WHEN json_valid(body) THEN json_extract(body, '$.\"%3\"') END AS reader, "
                               "collection || ' ' || id AS namer FROM main.%1 WHERE collection = '%2'")
                           .arg("%1", collection, path));
    if (!copy.run("CREATE TEMP TABLE named AS " +
                  ofEveryTable(QString("SELECT id AS reader, collection || ' ' || id AS namer FROM main.%1 WHERE "
                                       "collection IN (%2)")
                                   .arg("%1", sqlList(kReaderIdCollections)))) ||
        !copy.run("BEGIN"))
        return false;
    const QString kIsAccountKept = QString("SELECT 1 FROM main.records WHERE collection = '%1' AND id = ?").arg(kUsers);
    QByteArray lastReader;
    bool isAccountKept = false;
    bool isRead = true;
    for (const QString& table : tables) {
        isRead = copy.each(QString("SELECT collection, id FROM main.%1 WHERE collection IN (%2) AND instr(id, '/') > 1")
                               .arg(quotedName(table), sqlList(kReaderIdPrefixCollections)),
                           [&](sqlite3_stmt* row) {
                               const QByteArrayView id = textAt(row, 1);
                               const QByteArrayView reader = id.first(std::max<qsizetype>(id.indexOf('/'), 0));
                               if (!isReaderId(reader))
                                   return true;
                               // The rows of one reader follow one another, so that each account is looked up once.
                               if (reader != lastReader) {
                                   lastReader = reader.toByteArray();
                                   isAccountKept = !copy.run(kIsAccountKept, {QString::fromLatin1(reader)})
                                                        .value_or(SqliteConnection::Rows())
                                                        .isEmpty();
                                   highestLeftOut = std::max(highestLeftOut, lastReader.toLongLong());
                               }
                               if (!isAccountKept)
                                   copy.run("INSERT INTO temp.named VALUES (?, ?)",
                                            {QString::fromLatin1(reader),
                                             QString::fromUtf8(textAt(row, 0)) + u' ' + QString::fromUtf8(id)});
                               return true;
                           }) &&
                 isRead;
    }
    for (const QString& member : std::as_const(members))
        isRead = copy.run("INSERT INTO temp.named " + ofEveryTable(member)).has_value() && isRead;
    return copy.run("COMMIT") && isRead;
}

// The rows that the copy lacks, as "collection id", with the rows that still name them.
using Losses = QMap<QString, QStringList>;

void addLosses(Losses& losses, SqliteConnection& copy, const QString& sql, const QStringList& values = {}) {
    for (const QStringList& row : copy.run(sql, values).value_or(SqliteConnection::Rows()))
        losses[row[0]].append(row[1]);
}

// What names a row that was read whole enough to hold its key, but not its body: its own check fails.
constexpr const char* kFailedCheck = "its own row, which fails its check";

// Takes out of the copy at `path` the rows that fail their checks: read from a damaged page, or rotted where they lay,
// they would have the copy refused at every start. How many there were; nothing when the copy could not be read or
// written. Each table's rows are checked in parts, each on a connection of its own, and those that fail are then taken
// out in one statement.
std::optional<qint64> dropRowsThatFailTheirChecks(Losses& losses, SqliteConnection& copy, const QString& path) {
    Store::addDigest(copy);
    constexpr int kParts = 4;
    qint64 dropped = 0;
    const auto drop = [&](const QString& table, const QString& passes) {
        const auto columns = copy.run(QString("SELECT name FROM pragma_table_info('%1')").arg(table));
        if (!columns)
            return false;
        if (!columns->contains(QStringList{"checksum"}))
            return true;
        std::vector<std::future<std::optional<SqliteConnection::Rows>>> parts;
        for (int part = 0; part < kParts; ++part)
            parts.push_back(std::async(std::launch::async, [&path, &table, &passes, part] {
                SqliteConnection reading(path);
                Store::addDigest(reading);
                return reading.run(
                    QString("SELECT rowid FROM main.%1 WHERE abs(rowid % %2) = %3 AND NOT coalesce(%4, 0)")
                        .arg(table)
                        .arg(kParts)
                        .arg(part)
                        .arg(passes));
            }));
        bool isRead = copy.run("CREATE TEMP TABLE failing (row INTEGER PRIMARY KEY)").has_value();
        for (std::future<std::optional<SqliteConnection::Rows>>& part : parts) {
            const std::optional<SqliteConnection::Rows> failing = part.get();
            isRead = failing && isRead;
            for (const QStringList& row : failing.value_or(SqliteConnection::Rows()))
                isRead = copy.run("INSERT INTO temp.failing VALUES (?)", row) && isRead;
        }
        // A table whose rows cannot be read in parts, as one without row ids, is checked in one statement.
        const auto rows = copy.run(isRead ? QString("DELETE FROM main.%1 WHERE rowid IN (SELECT row FROM temp.failing) "
                                                    "RETURNING collection || ' ' || id")
                                                .arg(table)
                                          : QString("DELETE FROM main.%1 WHERE NOT coalesce(%2, 0) RETURNING "
                                                    "collection || ' ' || id")
                                                .arg(table, passes));
        copy.run("DROP TABLE temp.failing");
        for (const QStringList& row : rows.value_or(SqliteConnection::Rows())) {
            losses[row[0]].append(kFailedCheck);
            ++dropped;
        }
        return rows.has_value();
    };
    if (!drop(Store::kTableName, "checksum IS record_digest(collection, id, body)") ||
        !drop(Store::kLedgerName, "checksum IS record_digest(collection, id, body, time)"))
        return std::nullopt;
    return dropped;
}

// The seeds of the digests below, drawn afresh by each process, so that no file can be made whose keys are sure to
// share them.
size_t seedOfDigests(int which) {
    static const std::array<size_t, 2> seeds{size_t(QRandomGenerator::system()->generate64()),
                                             size_t(QRandomGenerator::system()->generate64())};
    return seeds[which];
}

// A digest of a row's key, as its bytes stand in SQLite. The collection's digest seeds the id's, so that where the two
// are split counts.
size_t digestOfKey(QByteArrayView collection, QByteArrayView id) {
    return qHash(id, qHash(collection, seedOfDigests(0)));
}

// One kind of purchase as its two records keep it: a row for each reader and book among the records, which lists the
// chapters bought and tells a whole book, and a record of each chapter, or of the whole book as "*", in the ledger.
struct PurchaseKind {
    const char* rows;
    const char* ledger;
    const char* separator;
    const char* whole;
    // The kind of the bill's lines of such a purchase, which tell a whole book.
    const char* billed;
    // Whether the readers' purchase records list these purchases.
    bool isInPurchaseRecords;
};

constexpr PurchaseKind kPurchaseKinds[] = {
    {"purchases", "bought", "/", "wholeBook", "purchase", true},
    {"partnerBought", "partnerBought", "|", "whole", "partnerPurchase", false},
};
// A membership bought with beans, under its order: the same row in both.
constexpr const char* kMembershipOrders = "membershipOrders";

// A purchase as its reader's book and its chapter, or "*" for the whole book, in a digest of 128 bits: two purchases
// share one once in billions of billions of billions, where a digest of 64 bits would let one named purchase pass for
// another that a row holds, and be charged again.
struct PurchaseDigest {
    size_t first = 0;
    size_t second = 0;
    auto operator<=>(const PurchaseDigest&) const = default;
};

PurchaseDigest digestOfPurchase(QByteArrayView book, QByteArrayView chapter) {
    // The book's digest seeds the chapter's, so that where the two are split counts.
    return {qHash(chapter, qHash(book, seedOfDigests(0))), qHash(chapter, qHash(book, seedOfDigests(1)))};
}

// The purchases of one kind that its rows hold, in order.
using HeldPurchases = std::vector<PurchaseDigest>;

bool isHeld(const HeldPurchases& held, QByteArrayView book, QByteArrayView chapter) {
    return std::ranges::binary_search(held, digestOfPurchase(book, chapter));
}

// The reader's book of a purchase's id in the ledger or the key index: the id up to its second separator, with
// something before the first and between the two; nothing when it has no such separators.
std::optional<QByteArrayView> bookOfPurchase(QByteArrayView id, char separator) {
    const qsizetype first = id.indexOf(separator);
    const qsizetype second = first < 1 ? -1 : id.indexOf(separator, first + 1);
    if (second < first + 2)
        return std::nullopt;
    return id.first(second);
}

// Such an id split into the reader's book and the chapter after it: nothing when it names no chapter.
std::optional<std::pair<QByteArrayView, QByteArrayView>> splitPurchase(QByteArrayView id, char separator) {
    const std::optional<QByteArrayView> book = bookOfPurchase(id, separator);
    if (!book || book->size() + 1 >= id.size())
        return std::nullopt;
    return std::pair(*book, id.sliced(book->size() + 1));
}

// The purchases that the rows of each kind hold, in the order of kPurchaseKinds. A chapter that a row lists as other
// than text is named by nothing, which gives chapters as text.
using HeldPurchasesOfKinds = std::array<HeldPurchases, std::size(kPurchaseKinds)>;

// Nothing when the rows cannot be read.
std::optional<HeldPurchasesOfKinds> heldPurchasesOf(SqliteConnection& copy) {
    HeldPurchasesOfKinds held;
    for (size_t kind = 0; kind < held.size(); ++kind) {
        const auto take = [&held, kind](sqlite3_stmt* row) {
            held[kind].push_back(digestOfPurchase(textAt(row, 0), textAt(row, 1)));
            return true;
        };
        const PurchaseKind& of = kPurchaseKinds[kind];
        if (!copy.each(QString("SELECT r.id, c.value FROM main.records AS r, json_each(r.body, '$.chapters') AS c "
                               "WHERE r.collection = '%1' AND typeof(r.id) = 'text' AND json_valid(r.body) AND "
                               "typeof(c.value) = 'text' AND c.value IS NOT '*'")
                           .arg(of.rows),
                       take) ||
            !copy.each(QString("SELECT id, '*' FROM main.records WHERE collection = '%1' AND typeof(id) = 'text' AND "
                               "json_valid(body) AND json_extract(body, '$.%2') IS 1")
                           .arg(of.rows, of.whole),
                       take))
            return std::nullopt;
        std::ranges::sort(held[kind]);
    }
    return held;
}

// An entry of the damaged file's key index that the salvage looks for: a key whose digest is not among the copy's, or
// one of what the copy restores by the key index that its rows do not already hold.
struct IndexedKey {
    QByteArray collection;
    QByteArray id;
    bool isLookedFor = false;
};

// What the salvage needs of the damaged file's key index, beside the purchases that the copy's rows hold.
struct KeyIndexReading {
    HeldPurchasesOfKinds held;
    std::vector<IndexedKey> keys;
};

// Whether an entry that the copy holds the key of still names a purchase or an order that the copy restores.
bool isRestoredByItsEntry(QByteArrayView collection, QByteArrayView id, const HeldPurchasesOfKinds& held) {
    if (collection == kMembershipOrders)
        return true;
    for (size_t kind = 0; kind < held.size(); ++kind) {
        if (collection != kPurchaseKinds[kind].ledger)
            continue;
        const auto split = splitPurchase(id, kPurchaseKinds[kind].separator[0]);
        return split && !isHeld(held[kind], split->first, split->second);
    }
    return false;
}

// Reads the damaged file's key index on threads and a connection to the copy at `path` of its own, while the caller
// goes on with the copy's other rows; nothing when the copy cannot be read. The digests of the copy's keys are held in
// order first, so that only the entries whose digest is not among them are looked for in the copy: two of the keys
// share a digest of 64 bits once in billions of billions.
std::future<std::optional<KeyIndexReading>> keyIndexBeside(const QString& path, const QString& database,
                                                           bool isLogLeftOut) {
    return std::async(std::launch::async, [path, database, isLogLeftOut]() -> std::optional<KeyIndexReading> {
        // The purchases that the rows hold are read on a connection of their own, beside the digests of the keys.
        std::future<std::optional<HeldPurchasesOfKinds>> held = std::async(std::launch::async, [path] {
            SqliteConnection reading(path);
            return heldPurchasesOf(reading);
        });
        // The digests of each table's keys on a connection of their own too.
        SqliteConnection copy(path);
        std::vector<std::future<std::vector<size_t>>> keysOfTables;
        for (const QString& table : tablesOfRows(copy))
            keysOfTables.push_back(std::async(std::launch::async, [path, table] {
                std::vector<size_t> keys;
                SqliteConnection reading(path);
                reading.each(QString("SELECT collection, id FROM main.%1").arg(quotedName(table)),
                             [&keys](sqlite3_stmt* row) {
                                 keys.push_back(digestOfKey(textAt(row, 0), textAt(row, 1)));
                                 return true;
                             });
                return keys;
            }));
        std::vector<size_t> kept;
        for (std::future<std::vector<size_t>>& keys : keysOfTables) {
            const std::vector<size_t> ofTable = keys.get();
            kept.insert(kept.end(), ofTable.begin(), ofTable.end());
        }
        std::ranges::sort(kept);
        std::optional<HeldPurchasesOfKinds> heldNow = held.get();
        if (!heldNow)
            return std::nullopt;
        KeyIndexReading reading{.held = *std::move(heldNow)};
        const std::optional<QByteArray> header = headerOf(database);
        if (!header || header->size() < 100)
            return reading;
        // An entry of the key index holds a row's collection, its id and its row id; those of the indexes of members
        // hold a member and a row id. The pages are read a piece at a time on threads of their own, each piece with
        // its own reading of the file, and the entries of the pieces are kept in the order of the pages.
        constexpr qint64 kPagesAPiece = 2048;
        constexpr qsizetype kPiecesAhead = 8;
        const auto entriesOf = [&database, &header, &kept, &reading, isLogLeftOut](qint64 firstPage) {
            std::vector<IndexedKey> entries;
            const PageScan pages =
                PageScan::ofFile(database, pageSizeOf(*header), reservedBytesOf(*header), !isLogLeftOut);
            pages.forEachIndexEntry(
                [&](const QVariantList& entry) {
                    if (entry.size() != 3 || entry[0].typeId() != QMetaType::QString ||
                        entry[1].typeId() != QMetaType::QString || entry[2].typeId() != QMetaType::LongLong)
                        return;
                    QByteArray collection = entry[0].toString().toUtf8();
                    QByteArray id = entry[1].toString().toUtf8();
                    const bool isLookedFor = !std::ranges::binary_search(kept, digestOfKey(collection, id));
                    if (isLookedFor || isRestoredByItsEntry(collection, id, reading.held))
                        entries.push_back({std::move(collection), std::move(id), isLookedFor});
                },
                firstPage, firstPage + kPagesAPiece - 1);
            return entries;
        };
        const qint64 pageCount =
            PageScan::ofFile(database, pageSizeOf(*header), reservedBytesOf(*header), !isLogLeftOut).pageCount();
        std::deque<std::future<std::vector<IndexedKey>>> pieces;
        for (qint64 next = 1; next <= pageCount || !pieces.empty();) {
            for (; next <= pageCount && pieces.size() < kPiecesAhead; next += kPagesAPiece)
                pieces.push_back(std::async(std::launch::async, entriesOf, next));
            for (IndexedKey& entry : pieces.front().get())
                reading.keys.push_back(std::move(entry));
            pieces.pop_front();
        }
        return reading;
    });
}

// Keys of rows that the damaged file's key index still holds, and that the copy lacks. The keys looked for stay in
// "temp.indexed", with those of what the copy restores.
void addLossesOfTheKeyIndex(Losses& losses, SqliteConnection& copy, const std::vector<IndexedKey>& keys) {
    if (!copy.run("CREATE TEMP TABLE indexed (collection TEXT, id TEXT, isLookedFor INTEGER)") || !copy.run("BEGIN"))
        return;
    for (const IndexedKey& key : keys)
        copy.run("INSERT INTO temp.indexed VALUES (?, ?, ?)",
                 {QString::fromUtf8(key.collection), QString::fromUtf8(key.id), key.isLookedFor ? "1" : "0"});
    copy.run("COMMIT");
    QStringList lacks;
    for (const QString& table : tablesOfRows(copy))
        lacks.append(
            QString("NOT EXISTS (SELECT 1 FROM main.%1 AS r WHERE r.collection = i.collection AND r.id = i.id)")
                .arg(quotedName(table)));
    addLosses(losses, copy,
              QString("SELECT DISTINCT collection || ' ' || id, 'the key index' FROM temp.indexed AS i WHERE "
                      "isLookedFor = 1%1")
                  .arg(lacks.isEmpty() ? QString() : " AND " + lacks.join(" AND ")),
              {kKeyIndex});
}

// Adds the rows of `collection` that the copy lacks, with what names them: `namedKeys` gives each key that must be
// there with its namer. Each kind of row is read once and then looked up once a namer, before the namers of each key
// that is not there are gathered.
void addLacking(Losses& losses, SqliteConnection& copy, const QString& collection, const QString& namedKeys) {
    const auto rows =
        copy.run(QString("SELECT '%1 ' || key, group_concat(namer, char(31)) FROM (%2) WHERE NOT EXISTS (SELECT 1 FROM "
                         "main.records AS k WHERE k.collection = '%1' AND k.id = key) GROUP BY key")
                     .arg(collection, namedKeys));
    for (const QStringList& row : rows.value_or(SqliteConnection::Rows()))
        losses[row[0]].append(row[1].split(QChar(31)));
}

// The lines of the bill that name a wallet that the copy lacks, as a reader's that beans were credited to or spent by,
// in their order: each with the wallet's key. Read on a connection of their own to the copy at `path` while the caller
// goes on; nothing when they cannot be read.
std::future<std::optional<SqliteConnection::Rows>> billedWalletsLackedBeside(const QString& path) {
    return std::async(std::launch::async, [path] {
        SqliteConnection reading(path);
        return reading.run(
            "SELECT key, namer FROM (SELECT substr(id, 1, instr(id, '/') - 1) AS key, 'billLines ' || id AS namer FROM "
            "main.records WHERE collection = 'billLines' AND instr(id, '/') > 1 AND json_valid(body) AND "
            "json_extract(body, '$.kind') IN ('recharge', 'purchase')) WHERE NOT EXISTS (SELECT 1 FROM main.records AS "
            "k WHERE k.collection = 'wallets' AND k.id = key)");
    });
}

// Rows that the copy lacks and that a row it keeps names as its reader's: a reader's account, the wallet of a reader
// with money. Reads "named", and `billed`, the lines of the bill that name a wallet that the copy lacks.
void addLossesOfReaders(Losses& losses, SqliteConnection& copy, const SqliteConnection::Rows& billed) {
    addLacking(losses, copy, kUsers, "SELECT reader AS key, namer FROM temp.named");
    if (!copy.run("CREATE TEMP TABLE billedWallets (key TEXT, namer TEXT)") || !copy.run("BEGIN"))
        return;
    for (const QStringList& line : billed)
        copy.run("INSERT INTO temp.billedWallets VALUES (?, ?)", line);
    copy.run("COMMIT");
    // Beans were credited or spent: the reader had a wallet.
    addLacking(losses, copy, "wallets",
               "SELECT reader AS key, namer FROM temp.named WHERE namer GLOB 'creditedReceipts *' UNION ALL SELECT "
               "key, namer FROM temp.billedWallets");
    copy.run("DROP TABLE temp.billedWallets");
}

// Rows that the copy lacks and that the second record of each credit and purchase, in a table beside the records,
// names: a receipt by its transaction, a chapter under its reader and book.
bool addLossesOfPaymentsInTheLedger(Losses& losses, SqliteConnection& copy) {
    // The books that the copy has a row of, so that the ledger's many chapters are looked for only where there is
    // none.
    std::vector<PurchaseDigest> books;
    if (!copy.each("SELECT id FROM main.records WHERE collection = 'purchases'", [&books](sqlite3_stmt* row) {
            books.push_back(digestOfPurchase(textAt(row, 0), {}));
            return true;
        }))
        return false;
    std::ranges::sort(books);
    for (const QString& table : tablesOfRows(copy)) {
        if (table == Store::kTableName)
            continue;
        addLacking(losses, copy, "creditedReceipts",
                   QString("SELECT id AS key, '%1 ' || collection || ' ' || id AS namer FROM main.%2 WHERE "
                           "collection = 'creditedReceipts'")
                       .arg(table, quotedName(table)));
        // Gathered first, and written once the ledger is read.
        QList<QStringList> unbooked;
        const bool isRead =
            copy.each(QString("SELECT id FROM main.%1 WHERE collection = 'bought'").arg(quotedName(table)),
                      [&](sqlite3_stmt* row) {
                          const QByteArrayView id = textAt(row, 0);
                          const std::optional<QByteArrayView> book = bookOfPurchase(id, '/');
                          if (book && !std::ranges::binary_search(books, digestOfPurchase(*book, {})))
                              unbooked.append({QString::fromUtf8(*book),
                                               QString("%1 bought %2").arg(table, QString::fromUtf8(id))});
                          return true;
                      });
        if (!isRead || !copy.run("CREATE TEMP TABLE unbooked (key TEXT, namer TEXT)") || !copy.run("BEGIN"))
            return false;
        for (const QStringList& row : std::as_const(unbooked)) {
            if (!copy.run("INSERT INTO temp.unbooked VALUES (?, ?)", row))
                return false;
        }
        if (!copy.run("COMMIT"))
            return false;
        addLacking(losses, copy, "purchases", "SELECT key, namer FROM temp.unbooked");
        copy.run("DROP TABLE temp.unbooked");
    }
    return true;
}

// Rows that the copy lacks and that a line of the bill or of the purchase log (`log`) names as paid for: the book of a
// purchase.
void addLossesOfPaymentsInTheLog(Losses& losses, SqliteConnection& copy, const char* log) {
    addLacking(losses, copy, "purchases",
               QString("SELECT substr(id, 1, instr(id, '/') - 1) || '/' || json_extract(body, '$.bookId') AS "
                       "key, '%1 ' || id AS namer FROM main.records WHERE collection = '%1' AND instr(id, '/') > "
                       "1 AND json_valid(body) AND json_extract(body, '$.bookId') IS NOT NULL AND "
                       "json_extract(body, '$.kind') IS NOT 'partnerPurchase'")
                   .arg(log));
}

// The highest reader id that the copy's rows name, "named" or above `highestLeftOut`, or that the lost rows' keys
// were.
qint64 highestReaderId(SqliteConnection& copy, qint64 highestLeftOut, const Losses& losses) {
    qint64 highest = std::max(highestLeftOut, copy.run("SELECT max(CAST(reader AS INTEGER)) FROM temp.named")
                                                  .value_or(SqliteConnection::Rows())
                                                  .value(0)
                                                  .value(0)
                                                  .toLongLong());
    for (const QString& key : losses.keys()) {
        const QString collection = key.section(u' ', 0, 0);
        const QString id = key.section(u' ', 1).section(u'/', 0, 0);
        bool isNumber = false;
        const qint64 reader = id.toLongLong(&isNumber);
        const bool namesReader =
            std::ranges::any_of(kReaderIdCollections, [&](const char* c) { return collection == c; }) ||
            std::ranges::any_of(kReaderIdPrefixCollections, [&](const char* c) { return collection == c; });
        if (isNumber && namesReader)
            highest = std::max(highest, reader);
    }
    return highest;
}

// What any frame of the damaged file's log holds of readers, whether or not the frame can be applied: a reader whose
// rows lie only past a frame that fails its check, or past the last commit, was given an id all the same.
struct LoggedReaders {
    // The highest reader id that a row of a frame names.
    qint64 highest = 0;
    // The highest id from which the readers' counter numbered new readers.
    qint64 next = 0;
};

LoggedReaders readersInTheLog(SqliteConnection& copy, const QString& database) {
    LoggedReaders found;
    QFile log(database + "-wal");
    QFile file(database);
    const QByteArray header = file.open(QIODevice::ReadOnly) ? file.read(100) : QByteArray();
    const QByteArray logHeader = log.open(QIODevice::ReadOnly) ? log.read(PageScan::kLogHeaderBytes) : QByteArray();
    if (logHeader.size() < PageScan::kLogHeaderBytes)
        return found;
    // The log tells its own page size; the file's header is the fallback when that is damaged.
    const int logged = qFromBigEndian<quint32>(logHeader.constData() + 8);
    const bool isLoggedSize = logged >= 512 && logged <= 65536 && (logged & (logged - 1)) == 0;
    const PageScan frames(QByteArray(), QByteArray(), isLoggedSize ? logged : pageSizeOf(header),
                          reservedBytesOf(header));
    if (!copy.run("CREATE TEMP TABLE logged (collection TEXT, id TEXT, body TEXT)") || !copy.run("BEGIN"))
        return found;
    // A frame at a time, however long the log.
    for (QByteArray frame = log.read(frames.logFrameSize()); frame.size() == frames.logFrameSize();
         frame = log.read(frames.logFrameSize())) {
        for (const ScannedRow& row : frames.rowsOfLogFrame(frame)) {
            const QVariantList& values = row.values;
            if ((values.size() == 4 || values.size() == 5) &&
                std::all_of(values.begin(), values.begin() + 3,
                            [](const QVariant& value) { return value.typeId() == QMetaType::QString; }))
                copy.run("INSERT INTO temp.logged VALUES (?, ?, ?)",
                         {values[0].toString(), values[1].toString(), values[2].toString()});
        }
    }
    copy.run("COMMIT");
    const auto first = [&](const QString& sql) {
        return copy.run(sql).value_or(SqliteConnection::Rows()).value(0).value(0).toLongLong();
    };
    found.highest = first("SELECT max(CAST(reader AS INTEGER)) FROM (" + readerIdsNamed("temp.logged") + ")");
    found.next = first(QString("SELECT max(CAST(json_extract(body, '$.next') AS INTEGER)) FROM temp.logged WHERE "
                               "collection = '%1' AND id = '%2' AND json_valid(body) AND length(json_extract(body, "
                               "'$.next')) <= 18")
                           .arg(kCounters, kUsers));
    copy.run("DROP TABLE temp.logged");
    return found;
}

// What `find` adds to losses of its own, on a connection of its own to the copy at `path`, while the caller goes on;
// nothing when it failed.
std::future<std::optional<Losses>> lossesBeside(const QString& path,
                                                std::function<bool(Losses& found, SqliteConnection& reading)> find) {
    return std::async(std::launch::async, [path, find = std::move(find)]() -> std::optional<Losses> {
        Losses found;
        SqliteConnection reading(path);
        if (!find(found, reading))
            return std::nullopt;
        return found;
    });
}

class CopyWriter {
public:
    explicit CopyWriter(SqliteConnection& copy) : m_copy(copy) {
        Store::addDigest(copy);
        const auto columns = copy.run("SELECT name FROM pragma_table_info('records')");
        m_hasChecks = columns && columns->contains(QStringList{"checksum"});
    }

    bool put(const QString& collection, const QString& id, const QJsonObject& body) {
        const QString sql =
            m_hasChecks ? "INSERT INTO records (collection, id, body, checksum) VALUES (?1, ?2, ?3, record_digest(?1, "
                          "?2, ?3)) ON CONFLICT (collection, id) DO UPDATE SET body = excluded.body, checksum = "
                          "excluded.checksum"
                        : "INSERT INTO records (collection, id, body) VALUES (?1, ?2, ?3) ON CONFLICT (collection, id) "
                          "DO UPDATE SET body = excluded.body";
        m_put.append({collection, id});
        return m_copy.run(sql, {collection, id, toJsonText(body)}).has_value();
    }

    // The keys of the rows that it put, as collection and id, each as often as it was put.
    const QList<QStringList>& put() const { return m_put; }

    // A row of the ledger, added at `time` unless the ledger holds that one already.
    bool append(const QString& collection, const QString& id, const QJsonObject& body, qint64 time) {
        return m_copy.run(Store::ledgerDefinition()) &&
               m_copy
                   .run("INSERT INTO ledger (collection, id, body, time, checksum) SELECT ?1, ?2, ?3, t, "
                        "record_digest(?1, ?2, ?3, t) FROM (SELECT CAST(?4 AS INTEGER) AS t) WHERE true ON CONFLICT "
                        "(collection, id) DO NOTHING",
                        {collection, id, toJsonText(body), QString::number(time)})
                   .has_value();
    }

private:
    SqliteConnection& m_copy;
    bool m_hasChecks = false;
    QList<QStringList> m_put;
};

// Whether the rows that the writer put into the copy show a record of money of some kind that the ledger lacks, each
// kind in turn: they are read by themselves, as the rows that "records" names, where the others were read before they
// were written. Nothing when they cannot be read.
std::optional<std::vector<bool>> lackingAmongThePut(SqliteConnection& copy, const CopyWriter& writer) {
    std::vector<bool> lacks(MoneyCheck::kKinds, false);
    if (writer.put().isEmpty())
        return lacks;
    if (!copy.run("CREATE TEMP TABLE records (collection TEXT, id TEXT, body TEXT)"))
        return std::nullopt;
    const auto dropStandIn = qScopeGuard([&copy] { copy.run("DROP TABLE temp.records"); });
    for (const QStringList& key : writer.put()) {
        if (!copy.run("INSERT INTO temp.records SELECT collection, id, body FROM main.records WHERE collection = ?1 "
                      "AND id = ?2 AND NOT EXISTS (SELECT 1 FROM temp.records WHERE collection = ?1 AND id = ?2)",
                      key))
            return std::nullopt;
    }
    for (int kind = 0; kind < MoneyCheck::kKinds; ++kind) {
        const std::optional<bool> lacking = MoneyCheck::lacksAnyRecord(copy, kind);
        if (!lacking)
            return std::nullopt;
        lacks[kind] = *lacking;
    }
    return lacks;
}

bool hasLedger(SqliteConnection& copy) {
    return !copy.run("SELECT 1 FROM main.sqlite_master WHERE type = 'table' AND name = ?", {Store::kLedgerName})
                .value_or(SqliteConnection::Rows())
                .isEmpty();
}

// Each wallet of the copy takes the newer of its row and its newest line in the ledger, which a sound server writes
// together: a row from an older copy of its page still holds the balance of one of the wallet's older lines, and then
// the newest line is newer; a row whose own line was lost, as with an older copy of a page of the ledger, is newer
// than every line that is left, and it gets its line again. What each wallet that disagreed read, for the report;
// nothing when the copy could not be written.
std::optional<QStringList> settleWalletsWithTheirLines(SqliteConnection& copy, CopyWriter& writer, qint64 time) {
    QStringList settled;
    if (!hasLedger(copy))
        return settled;
    // The lines of a wallet lie under its owner's id, numbered so that their ids sort as their numbers do.
    const QString linesOf = "FROM main.ledger WHERE collection = 'walletLines' AND id > w.id || '/' AND id < w.id || "
                            "'/' || char(1114111)";
    const auto rows = copy.run(
        QString("SELECT w.collection, w.id, w.body, row, newestId, newest, EXISTS (SELECT 1 %1 AND json_valid(body) "
                "AND json_extract(body, '$.balance') = row) FROM (SELECT w.collection, w.id, w.body, "
                "json_extract(w.body, '$.hundredths') AS row, (SELECT id %1 ORDER BY id DESC LIMIT 1) AS newestId, "
                "(SELECT json_extract(body, '$.balance') %1 ORDER BY id DESC LIMIT 1) AS newest FROM main.records AS w "
                "WHERE w.collection IN ('wallets', 'partnerWallets') AND json_valid(w.body)) AS w WHERE typeof(row) = "
                "'integer' AND typeof(newest) = 'integer' AND row != newest")
            .arg(linesOf));
    for (const QStringList& row : rows.value_or(SqliteConnection::Rows())) {
        const QString& collection = row[0];
        const QString& owner = row[1];
        const qint64 held = row[3].toLongLong();
        const qint64 newest = row[5].toLongLong();
        const QString what = QString("  %1 %2: its row held %3 and its newest line %4")
                                 .arg(collection, owner, beans(held), beans(newest));
        if (row[6] == "1") {
            QJsonObject wallet = parseJsonObject(row[2].toUtf8()).value_or(QJsonObject());
            wallet["hundredths"] = newest;
            if (!writer.put(collection, owner, wallet))
                return std::nullopt;
            settled.append(what + QString("; the row is older, and the copy holds %1").arg(beans(newest)));
            continue;
        }
        const QString number = row[4].section(u'/', -1);
        const QString next =
            owner + u'/' + QString::number(number.toLongLong() + 1).rightJustified(number.size(), u'0');
        if (!writer.append("walletLines", next, {{"change", held - newest}, {"balance", held}, {"restored", true}},
                           time))
            return std::nullopt;
        settled.append(what + QString("; the line of the row was lost, and the copy holds %1").arg(beans(held)));
    }
    return settled;
}

// Each wallet whose line the copy lacks while something kept names it, newer than every line of the wallet that the
// copy keeps, and whose row is lost or holds the balance of a kept line: the row is as old as that line, as when older
// copies of the wallet's page and of the ledger's page lie in place of the newer ones, so the balance that it held is
// not known. It is marked so that reading it fails as damaged, never served at an older balance. A row that holds a
// balance of no kept line is newer than them all and stands. Taken before the wallets are settled with their lines.
// What each is, for the report; nothing when the copy could not be written.
std::optional<QStringList> markWalletsWhoseNewestLineWasLost(SqliteConnection& copy, CopyWriter& writer,
                                                             const Losses& losses, const QString& stamp) {
    QStringList marked;
    if (!hasLedger(copy))
        return marked;
    const QString prefix = "walletLines ";
    QMap<QString, QString> newestLost;
    for (auto loss = losses.begin(); loss != losses.end(); ++loss) {
        if (!loss.key().startsWith(prefix))
            continue;
        const QString line = loss.key().mid(prefix.size());
        const QString owner = line.section(u'/', 0, -2);
        if (!owner.isEmpty() && line > newestLost.value(owner))
            newestLost[owner] = line;
    }
    const QString linesOf =
        "FROM main.ledger WHERE collection = 'walletLines' AND id > ?1 || '/' AND id < ?1 || '/' || "
        "char(1114111)";
    for (auto lost = newestLost.begin(); lost != newestLost.end(); ++lost) {
        const auto found = copy.run(
            QString("SELECT (SELECT id %1 ORDER BY id DESC LIMIT 1), (SELECT json_extract(body, '$.hundredths') FROM "
                    "main.records WHERE collection IN ('wallets', 'partnerWallets') AND id = ?1 AND json_valid(body) "
                    "LIMIT 1) AS row, EXISTS (SELECT 1 %1 AND json_valid(body) AND json_extract(body, '$.balance') = "
                    "(SELECT json_extract(body, '$.hundredths') FROM main.records WHERE collection IN ('wallets', "
                    "'partnerWallets') AND id = ?1 AND json_valid(body) LIMIT 1))")
                .arg(linesOf),
            {lost.key()});
        if (!found || found->isEmpty())
            return std::nullopt;
        const QStringList& wallet = found->first();
        const bool isRowOld = wallet[1].isEmpty() || wallet[2] == "1";
        if (wallet[0].isEmpty() || wallet[0] >= lost.value() || !isRowOld)
            continue;
        if (!writer.put("unprovenWallets", lost.key(), {{"line", lost.value()}, {"salvage", stamp}}))
            return std::nullopt;
        marked.append(QString("  %1: its newest line %2 was lost, and the copy keeps it no further than %3")
                          .arg(lost.key(), lost.value(), wallet[0]));
    }
    return marked;
}

QString restoredLine(const QString& key, const QString& namers, const QString& what) {
    QStringList named = namers.split(QChar(31));
    named.removeDuplicates();
    QString line = QString("  %1, named by %2").arg(key, named.mid(0, kNamersShown).join(", "));
    if (named.size() > kNamersShown)
        line += QString(" and %1 more").arg(named.size() - kNamersShown);
    return line + ": restored " + what;
}

// A statement that gives purchases of a kind that something other than their rows names, as the reader's book
// ("prefix"), the chapter or "*", and what names it; or, where `namer` is given, the ids that name them, each split
// after its second separator (see splitPurchase), named by `namer` and, with `isNamedById`, the id.
struct PurchaseNamers {
    QString sql;
    QString namer;
    bool isNamedById = false;
};

// What names each purchase of the kind besides its row: its record in the ledger, the key index, a line of the bill of
// a whole book, or the reader's purchase records (`buyRecords`), which list the chapters of each book and tell a whole
// book.
QList<PurchaseNamers> purchaseNamers(const PurchaseKind& kind, bool hasLedger) {
    QList<PurchaseNamers> namers{
        {QString("SELECT id FROM temp.indexedMoney WHERE collection = '%1'").arg(kind.ledger), kKeyIndex},
        {QString("SELECT substr(id, 1, instr(id, '/') - 1) || '%1' || json_extract(body, '$.bookId') AS prefix, '*' "
                 "AS chapter, 'billLines ' || id AS namer FROM temp.billedWhole WHERE instr(id, '/') > 1 AND "
                 "json_valid(body) AND json_extract(body, '$.kind') = '%2' AND json_extract(body, '$.whole') IS 1 AND "
                 "json_extract(body, '$.bookId') IS NOT NULL")
             .arg(kind.separator, kind.billed)},
    };
    if (hasLedger)
        namers.append({QString("SELECT id FROM main.ledger WHERE collection = '%1'").arg(kind.ledger),
                       QString("ledger %1 ").arg(kind.ledger), true});
    if (kind.isInPurchaseRecords) {
        const QString books = "main.records AS r, json_each(r.body) AS b";
        const QString ofBooks = "r.collection = 'buyRecords' AND json_valid(r.body) AND b.type = 'object'";
        namers.append({QString("SELECT r.id || '%1' || b.key AS prefix, c.value AS chapter, 'buyRecords ' || r.id AS "
                               "namer FROM %2, json_each(b.value, '$.chapterIds') AS c WHERE %3 AND c.type = 'text'")
                           .arg(kind.separator, books, ofBooks)});
        namers.append({QString("SELECT r.id || '%1' || b.key AS prefix, '*' AS chapter, 'buyRecords ' || r.id AS namer "
                               "FROM %2 WHERE %3 AND json_extract(b.value, '$.type') = 1")
                           .arg(kind.separator, books, ofBooks)});
    }
    return namers;
}

// Every purchase that something the copy keeps names, restored in the copy as bought, with both of its records, those
// it lacked marked "restored", so that a chapter asked for again is answered as bought and charged no more. So is each
// membership whose order either record or the key index names. `held` gives what the rows held before: each namer is
// held against it as it is read, and only what the rows lack is gathered, in the copy's temporary tables. What was
// restored, for the report, and in `restored` each record restored as "collection id"; nothing when the copy could not
// be written.
std::optional<QStringList> restorePurchases(SqliteConnection& copy, CopyWriter& writer, qint64 time,
                                            const HeldPurchasesOfKinds& held, QSet<QString>& restored) {
    const bool isLedgerThere = hasLedger(copy);
    const auto rowsOf = [&](const QString& sql) { return copy.run(sql).value_or(SqliteConnection::Rows()); };
    // The keys of purchases and orders among those of the key index, read once.
    if (!copy.run("CREATE TEMP TABLE IF NOT EXISTS indexed (collection TEXT, id TEXT)") ||
        !copy.run(QString("CREATE TEMP TABLE indexedMoney AS SELECT DISTINCT collection, id FROM temp.indexed WHERE "
                          "collection IN ('%1', '%2', '%3')")
                      .arg(kPurchaseKinds[0].ledger, kPurchaseKinds[1].ledger, kMembershipOrders)) ||
        !copy.run("DROP TABLE temp.indexed") ||
        // The lines of the bill that may be of a whole book, read once.
        !copy.run("CREATE TEMP TABLE billedWhole AS SELECT id, body FROM main.records WHERE collection = 'billLines' "
                  "AND instr(body, '\"whole\":true') > 0"))
        return std::nullopt;
    QStringList lines;
    for (size_t kindIndex = 0; kindIndex < held.size(); ++kindIndex) {
        const PurchaseKind& kind = kPurchaseKinds[kindIndex];
        // What names a chapter or a whole book ("*") that the reader's row does not hold, in the order of its namers.
        QList<QStringList> named;
        for (const PurchaseNamers& namers : purchaseNamers(kind, isLedgerThere)) {
            const auto name = [&](QByteArrayView prefix, QByteArrayView chapter, const QString& namer) {
                if (!isHeld(held[kindIndex], prefix, chapter))
                    named.append({QString::fromUtf8(prefix), QString::fromUtf8(chapter), namer});
            };
            const bool isRead =
                namers.namer.isEmpty()
                    ? copy.each(QString("SELECT prefix, chapter, namer FROM (%1) AS n WHERE length(n.chapter) > 0")
                                    .arg(namers.sql),
                                [&](sqlite3_stmt* row) {
                                    if (sqlite3_column_type(row, 0) != SQLITE_TEXT ||
                                        sqlite3_column_type(row, 1) != SQLITE_TEXT)
                                        named.append({QString::fromUtf8(textAt(row, 0)),
                                                      QString::fromUtf8(textAt(row, 1)),
                                                      QString::fromUtf8(textAt(row, 2))});
                                    else
                                        name(textAt(row, 0), textAt(row, 1), QString::fromUtf8(textAt(row, 2)));
                                    return true;
                                })
                    : copy.each(namers.sql, [&](sqlite3_stmt* row) {
                          const QByteArrayView id = textAt(row, 0);
                          if (const auto split = splitPurchase(id, kind.separator[0]))
                              name(split->first, split->second,
                                   namers.isNamedById ? namers.namer + QString::fromUtf8(id) : namers.namer);
                          return true;
                      });
            if (!isRead)
                return std::nullopt;
        }
        if (!copy.run("CREATE TEMP TABLE boughtNamed (prefix TEXT, chapter TEXT, namer TEXT)"))
            return std::nullopt;
        for (const QStringList& one : std::as_const(named)) {
            if (!copy.run("INSERT INTO temp.boughtNamed VALUES (?, ?, ?)", one))
                return std::nullopt;
        }
        const QString inLedger =
            QString("EXISTS (SELECT 1 FROM main.ledger WHERE collection = '%1' AND id = prefix || '%2' || chapter)")
                .arg(kind.ledger, kind.separator);
        // What something else names but no row holds. One that a row holds but the ledger does not, as a row kept
        // before the ledger, the first start on the copy takes into the ledger from its row.
        const SqliteConnection::Rows lackingRows =
            rowsOf(QString("SELECT prefix, chapter, group_concat(namer, char(31)), %1 FROM temp.boughtNamed GROUP BY "
                           "prefix, chapter ORDER BY prefix")
                       .arg(isLedgerThere ? inLedger : QString("0")));
        copy.run("DROP TABLE temp.boughtNamed");

        // Each reader's book once, with every chapter that its row lacks.
        for (qsizetype first = 0; first < lackingRows.size();) {
            const QString& prefix = lackingRows[first][0];
            const auto body =
                copy.run("SELECT body FROM main.records WHERE collection = ? AND id = ?", {kind.rows, prefix});
            QJsonObject row = body && !body->isEmpty()
                                  ? parseJsonObject(body->first().first().toUtf8()).value_or(QJsonObject())
                                  : QJsonObject();
            QJsonArray chapters = row["chapters"].toArray();
            qsizetype next = first;
            for (; next < lackingRows.size() && lackingRows[next][0] == prefix; ++next) {
                const QStringList& bought = lackingRows[next];
                const QString key = prefix + kind.separator + bought[1];
                const bool isRecorded = bought[3] == "1";
                if (bought[1] == "*")
                    row[kind.whole] = true;
                else if (!chapters.contains(bought[1]))
                    chapters.append(bought[1]);
                if (!isRecorded && !writer.append(kind.ledger, key, {{"restored", true}}, time))
                    return std::nullopt;
                restored.insert(QString("%1 %2").arg(kind.ledger, key));
                lines.append(restoredLine(QString("%1 %2").arg(kind.ledger, key), bought[2],
                                          isRecorded ? "its row" : "its row and its ledger record"));
            }
            row["chapters"] = chapters;
            row["restored"] = true;
            if (!writer.put(kind.rows, prefix, row))
                return std::nullopt;
            restored.insert(QString("%1 %2").arg(kind.rows, prefix));
            first = next;
        }
    }
    // A membership's order is the same row in both records; one that only the key index names answers as bought.
    const auto lacks = [&](const char* table, const char* alias) {
        return table == QString(Store::kLedgerName) && !isLedgerThere
                   ? QString("true")
                   : QString("NOT EXISTS (SELECT 1 FROM main.%1 WHERE collection = '%2' AND id = %3.id)")
                         .arg(table, kMembershipOrders, alias);
    };
    const struct {
        QString sql;
        const char* what;
        bool isRow;
        bool isRecord;
    } orders[] = {
        {QString("SELECT id, body, 'membershipOrders ' || id FROM main.records AS r WHERE collection = '%1' AND %2")
             .arg(kMembershipOrders, lacks(Store::kLedgerName, "r")),
         "its ledger record", false, true},
        {isLedgerThere ? QString("SELECT id, body, 'ledger membershipOrders ' || id FROM main.ledger AS l WHERE "
                                 "collection = '%1' AND %2")
                             .arg(kMembershipOrders, lacks(Store::kTableName, "l"))
                       : QString(),
         "its row", true, false},
        {QString("SELECT id, '{\"restored\":true}', '%1' FROM temp.indexedMoney AS i WHERE collection = '%2' AND "
                 "%3 AND %4")
             .arg(kKeyIndex, kMembershipOrders, lacks(Store::kTableName, "i"), lacks(Store::kLedgerName, "i")),
         "its row and its ledger record", true, true},
    };
    for (const auto& [sql, what, isRow, isRecord] : orders) {
        if (sql.isEmpty())
            continue;
        for (const QStringList& found : rowsOf(sql)) {
            const QJsonObject body = parseJsonObject(found[1].toUtf8()).value_or(QJsonObject{{"restored", true}});
            if ((isRow && !writer.put(kMembershipOrders, found[0], body)) ||
                (isRecord && !writer.append(kMembershipOrders, found[0], body, time)))
                return std::nullopt;
            restored.insert(QString("%1 %2").arg(kMembershipOrders, found[0]));
            lines.append(restoredLine(QString("%1 %2").arg(kMembershipOrders, found[0]), found[2], what));
        }
    }
    copy.run("DROP TABLE temp.indexedMoney");
    copy.run("DROP TABLE temp.billedWhole");
    return lines;
}

// The chapters of each book whose row was lost that the bill or the purchase log counts as paid for beyond those that
// the copy's row names: a line of either counts the chapters of a purchase without naming them. The row counts them,
// and the server gives the reader as many of the book's chapters as bought when they are asked for. What was restored,
// for the report, and in `restored` each row restored so; nothing when the copy could not be written.
std::optional<QStringList> restorePaidChapters(SqliteConnection& copy, CopyWriter& writer, const Losses& losses,
                                               QSet<QString>& restored) {
    QStringList lines;
    const QString lost = QString(kPurchaseKinds[0].rows) + u' ';
    for (auto loss = losses.lowerBound(lost); loss != losses.cend() && loss.key().startsWith(lost); ++loss) {
        const QString key = loss.key().mid(lost.size());
        const QString owner = key.section(u'/', 0, 0);
        const QString book = key.section(u'/', 1);
        if (owner.isEmpty() || book.isEmpty() || book.contains(u'/'))
            continue;
        // A purchase leaves a line of the bill and one of the log under the same order; one of a whole book counts
        // as the book.
        const auto counted = copy.run(
            "SELECT coalesce(sum(n), 0), group_concat(namer, char(31)) FROM (SELECT max(n) AS n, min(namer) AS namer "
            "FROM (SELECT substr(id, length(?1) + 1) AS line, CAST(json_extract(body, '$.chapters') AS INTEGER) AS n, "
            "collection || ' ' || id AS namer, json_extract(body, '$.whole') IS 1 AS whole FROM main.records WHERE "
            "collection IN ('billLines', 'buyLogLines') AND id > ?1 AND id < ?1 || char(1114111) AND json_valid(body) "
            "AND json_extract(body, '$.bookId') = ?2 AND (collection = 'buyLogLines' OR json_extract(body, '$.kind') = "
            "'purchase')) GROUP BY line HAVING max(whole) = 0 AND max(n) > 0)",
            {owner + u'/', book});
        if (!counted || counted->isEmpty())
            continue;
        const auto row =
            copy.run("SELECT body FROM main.records WHERE collection = ? AND id = ?", {kPurchaseKinds[0].rows, key});
        QJsonObject body = row && !row->isEmpty()
                               ? parseJsonObject(row->first().first().toUtf8()).value_or(QJsonObject())
                               : QJsonObject();
        const qint64 unnamed = counted->first()[0].toLongLong() - body.value("chapters").toArray().size();
        if (unnamed <= 0 || body.value(kPurchaseKinds[0].whole).toBool())
            continue;
        body[Purchases::kPaidUnnamed] = unnamed;
        body["restored"] = true;
        if (!writer.put(kPurchaseKinds[0].rows, key, body))
            return std::nullopt;
        restored.insert(loss.key());
        lines.append(restoredLine(
            loss.key(), counted->first()[1],
            QString("the count of chapters paid for that nothing names (%1), each given as bought when asked for")
                .arg(unnamed)));
    }
    return lines;
}

// At most `limit` of them, one a line: first those that the key index names, which were rows of the file for certain.
// Those that the copy restored say so.
QString describeLosses(const Losses& losses, qsizetype limit, const QSet<QString>& restored) {
    QStringList lines;
    for (const bool isIndexed : {true, false}) {
        for (auto loss = losses.begin(); loss != losses.end() && lines.size() < limit; ++loss) {
            QStringList namers = loss.value();
            if (namers.contains(kKeyIndex) != isIndexed)
                continue;
            namers.removeDuplicates();
            QString line = QString("  %1, named by %2").arg(loss.key(), namers.mid(0, kNamersShown).join(", "));
            if (namers.size() > kNamersShown)
                line += QString(" and %1 more").arg(namers.size() - kNamersShown);
            if (restored.contains(loss.key()))
                line += "; restored as bought, below";
            lines.append(line);
        }
    }
    if (losses.size() > limit)
        lines.append(QString("  and %1 more").arg(losses.size() - limit));
    return lines.join(u'\n');
}

// At most `limit` of them, one a line, and how many more there are.
QString firstLines(const QStringList& lines, qsizetype limit) {
    QStringList shown = lines.mid(0, limit);
    if (lines.size() > limit)
        shown.append(QString("  and %1 more").arg(lines.size() - limit));
    return shown.join(u'\n');
}

OperatorStep refused(const QString& message) {
    return {.isDone = false, .message = message};
}

} // namespace

OperatorStep salvageDatabaseOf(const QString& directory) {
    const QString database = databaseOf(directory);
    if (!QFileInfo(database).isFile())
        return refused(QString("%1 is not there, so there is nothing to salvage").arg(database));
    const QDateTime time = Clock::now().toUTC();
    const QString stamp = time.toString(kTimeFormat);
    // Taken while the copy is made: both only read the files.
    std::future<QJsonObject> sources = std::async(std::launch::async, sourcesOf, database);

    // Written whole under a name of its own, and only then given the copy's name.
    const QString making = copyOf(directory) + ".making";
    removeWithCompanions(making);
    const Definitions definitions = definitionsIn(database);
    std::optional<SalvageCount> count = salvageDatabase(database, making, planOf(definitions, true));
    // A server before the rows' checks kept them in a table of three columns.
    if (count && count->keptRows == 0 && count->shownRows > 0) {
        removeWithCompanions(making);
        count = salvageDatabase(database, making, planOf(definitions, false));
    }
    const auto removeMaking = qScopeGuard([&] { removeWithCompanions(making); });
    const QString notWritten = QString("The salvaged copy of %1 could not be written beside it (is the disk full?). "
                                       "%1 is left as it was found")
                                   .arg(database);
    if (!count)
        return refused(notWritten);

    Losses losses;
    qint64 nextReader = Accounts::kFirstUserId;
    qint64 highest = 0;
    QStringList kept;
    // The wallets that disagreed with their newest lines in the ledger, and what the copy holds of each.
    QStringList settledWallets;
    // The wallets whose newest lines were lost, which the copy does not serve.
    QStringList unprovenWallets;
    // The purchases that the copy restored as bought, and what named each.
    QStringList restoredPurchases;
    QSet<QString> restoredKeys;
    {
        SqliteConnection copy(making);
        // Nothing of it counts until it is whole and synced, under its own name: it needs neither a journal on the
        // disk nor a sync at each commit.
        copy.run("PRAGMA journal_mode = MEMORY");
        copy.run("PRAGMA synchronous = OFF");
        if (!copy.run(Store::tableDefinition()))
            return refused(notWritten);
        const std::optional<qint64> failing = dropRowsThatFailTheirChecks(losses, copy, making);
        if (!failing)
            return refused(notWritten);
        count->keptRows -= *failing;
        // The key index is read, and what the copy lacks that its payments name is looked for, each on a connection
        // of its own beside the rest, which only reads the copy until both are in; what each look finds is added in
        // one order.
        std::future<std::optional<KeyIndexReading>> ofTheKeyIndexBeside =
            keyIndexBeside(making, database, count->isLogLeftOut);
        // The kinds of money whose rows show records that the ledger lacks, which the ledger takes in once the copy
        // is written: read before the copy restores purchases and settles wallets. The ledger only grows, so that a
        // row the copy leaves as it is lacks no more then; those that it rewrites are read again once written.
        std::future<std::vector<bool>> lacking = std::async(std::launch::async, [&making] {
            SqliteConnection reading(making);
            std::vector<bool> lacks;
            for (int kind = 0; kind < MoneyCheck::kKinds; ++kind)
                lacks.push_back(MoneyCheck::lacksRecords(reading, kind).value_or(true));
            return lacks;
        });
        std::future<std::optional<SqliteConnection::Rows>> billedWallets = billedWalletsLackedBeside(making);
        std::vector<std::future<std::optional<Losses>>> ofPayments;
        ofPayments.push_back(lossesBeside(making, addLossesOfPaymentsInTheLedger));
        for (const char* log : {"billLines", "buyLogLines"})
            ofPayments.push_back(lossesBeside(making, [log](Losses& found, SqliteConnection& reading) {
                addLossesOfPaymentsInTheLog(found, reading, log);
                return true;
            }));
        qint64 highestLeftOut = 0;
        if (!makeViewOfEveryRow(copy) || !makeNamed(copy, highestLeftOut))
            return refused(notWritten);
        const std::optional<SqliteConnection::Rows> billed = billedWallets.get();
        if (!billed)
            return refused(notWritten);
        Losses ofReaders;
        addLossesOfReaders(ofReaders, copy, *billed);
        std::vector<std::optional<Losses>> ofPaid;
        for (std::future<std::optional<Losses>>& paid : ofPayments)
            ofPaid.push_back(paid.get());
        const std::optional<KeyIndexReading> keyIndex = ofTheKeyIndexBeside.get();
        if (!keyIndex || std::ranges::any_of(ofPaid, [](const std::optional<Losses>& paid) { return !paid; }))
            return refused(notWritten);
        Losses ofTheKeyIndex;
        addLossesOfTheKeyIndex(ofTheKeyIndex, copy, keyIndex->keys);
        std::vector<const Losses*> found{&ofTheKeyIndex, &ofReaders};
        for (const std::optional<Losses>& paid : ofPaid)
            found.push_back(&*paid);
        for (const Losses* each : found) {
            for (auto loss = each->begin(); loss != each->end(); ++loss)
                losses[loss.key()].append(loss.value());
        }
        highest = highestReaderId(copy, highestLeftOut, losses);
        const LoggedReaders logged = readersInTheLog(copy, database);
        highest = std::max(highest, logged.highest);
        for (const QString& table : tablesOfRows(copy)) {
            QStringList ofTable;
            for (const QStringList& row :
                 copy.run(
                         QString("SELECT collection, count(*) FROM main.%1 GROUP BY collection").arg(quotedName(table)))
                     .value_or(SqliteConnection::Rows()))
                ofTable.append(row.join(u' '));
            kept.append(QString("%1: %2").arg(table, ofTable.isEmpty() ? QString("nothing") : ofTable.join(", ")));
        }
        const auto counter = copy.run("SELECT body FROM records WHERE collection = ? AND id = ?", {kCounters, kUsers});
        const qint64 counted =
            counter && !counter->isEmpty()
                ? parseJsonObject(counter->first().first().toUtf8()).value_or(QJsonObject())["next"].toInteger()
                : 0;
        // Above every id that what was kept names, so that no stranger is given a lost reader's id.
        nextReader = std::max({nextReader, counted, logged.next, highest + 1});

        // Joined before the copy is written, which its reading would otherwise hold up.
        const std::vector<bool> lacksRecords = lacking.get();
        CopyWriter writer(copy);
        const QString reportName = QString("salvage-%1.txt").arg(stamp);
        if (!copy.run("BEGIN"))
            return refused(notWritten);
        const std::optional<QStringList> unproven = markWalletsWhoseNewestLineWasLost(copy, writer, losses, stamp);
        unprovenWallets = unproven.value_or(QStringList());
        const std::optional<QStringList> wallets = settleWalletsWithTheirLines(copy, writer, time.toMSecsSinceEpoch());
        settledWallets = wallets.value_or(QStringList());
        const std::optional<QStringList> purchases =
            restorePurchases(copy, writer, time.toMSecsSinceEpoch(), keyIndex->held, restoredKeys);
        const std::optional<QStringList> paid = restorePaidChapters(copy, writer, losses, restoredKeys);
        restoredPurchases = purchases.value_or(QStringList()) + paid.value_or(QStringList());
        const bool written =
            wallets && unproven && purchases && paid && writer.put(kCounters, kUsers, {{"next", nextReader}}) &&
            writer.put(kSalvages, stamp,
                       {{"time", time.toMSecsSinceEpoch()}, {"report", reportName}, {"highestId", highest}}) &&
            writer.put(kSalvageSources, stamp, sources.get()) && copy.run("COMMIT");
        if (!written)
            return refused(notWritten);
        // The ledger takes in the records of money that the copy's rows show and it lacks, as the first start on the
        // copy would otherwise do before it serves.
        if (hasLedger(copy) && MoneyCheck(copy, true).isTakingIn()) {
            // A row that the copy rewrote may show what its older self did not.
            const std::optional<std::vector<bool>> lacksAmongThePut = lackingAmongThePut(copy, writer);
            if (!lacksAmongThePut)
                return refused(notWritten);
            const auto isTaken = [&](int kind) { return lacksRecords[kind] || (*lacksAmongThePut)[kind]; };
            if (!MoneyCheck::takeIn(copy, isTaken))
                return refused(notWritten);
        }
    }
    const qint64 lost = std::max<qint64>(0, count->shownRows - count->keptRows);
    // Those that the key index names were rows of the file; another row may name one that the file never held.
    const qint64 unnamed = std::max<qint64>(0, lost - std::ranges::count_if(losses, [](const QStringList& namers) {
                                                   return namers.contains(kKeyIndex) || namers.contains(kFailedCheck);
                                               }));
    const auto reportOf = [&](qsizetype namedLimit) {
        QStringList report{
            QString("Salvage of %1 at %2 UTC").arg(database, time.toString("yyyy-MM-dd HH:mm:ss.zzz")),
            QString("%1 and its log were only read, and are as they were found.").arg(database),
            QString("The salvaged copy is %1.").arg(copyOf(directory)),
            "",
            QString(
                "Kept %1 of the %2 records that the damaged database shows, from %3 of the %4 pages that it counts.")
                .arg(count->keptRows)
                .arg(count->shownRows)
                .arg(count->foundPages)
                .arg(count->toldPages),
            "Kept by table and collection:",
            "  " + kept.join("\n  "),
        };
        if (count->isLogLeftOut)
            report.append(QString("The log %1-wal is not the log of %1: it lacks rows of the ledger that the file "
                                  "alone holds, so it is older than the file or another file's. It was not applied "
                                  "to the copy, which holds the file alone.")
                              .arg(database));
        if (count->foundPages < count->toldPages)
            report.append(QString("The file holds %1 of the %2 pages that its header counts: what the others held is "
                                  "counted nowhere above.")
                              .arg(count->foundPages)
                              .arg(count->toldPages));
        if (!keepsEnough(*count) || count->keptRows == 0)
            report.append("Less than half of the database could be read: think twice before starting on the copy, and "
                          "look for a backup first.");
        report.append("");
        if (losses.isEmpty()) {
            report.append("Nothing that was kept names a record that was lost.");
        } else {
            report.append(QString("Lost, and named by what was kept (%1):").arg(losses.size()));
            report.append(describeLosses(losses, namedLimit, restoredKeys));
        }
        report.append(unnamed > 0
                          ? QString("Lost, and named by nothing that was kept: about %1 more records.").arg(unnamed)
                          : QString("No other record is known to be lost."));
        if (!restoredPurchases.isEmpty()) {
            report.append("");
            report.append(
                QString("Restored as bought, since what was kept names them (%1):").arg(restoredPurchases.size()));
            report.append(firstLines(restoredPurchases, namedLimit));
        }
        if (!settledWallets.isEmpty()) {
            report.append("");
            report.append(QString("Wallets that disagreed with the ledger, each kept at the newer of the two (%1):")
                              .arg(settledWallets.size()));
            report.append(firstLines(settledWallets, namedLimit));
        }
        if (!unprovenWallets.isEmpty()) {
            report.append("");
            report.append(QString("Wallets whose newest line was lost, so that what they hold is not known (%1). Each "
                                  "is not served, and its requests fail, until the operator sets its row and a line "
                                  "of it and removes it from unprovenWallets:")
                              .arg(unprovenWallets.size()));
            report.append(firstLines(unprovenWallets, namedLimit));
        }
        report.append("");
        report.append(
            QString("New readers are given ids from %1 on, above the highest id that the copy or any frame of "
                    "the log names (%2).")
                .arg(nextReader)
                .arg(highest));
        report.append(QString("Receipts and orders dated before this salvage that the copy does not name are held for "
                              "review rather than credited."));
        report.append("");
        report.append(QString("To start on the copy: pelio-server --data-dir %1 --use-salvaged").arg(directory));
        report.append(QString("It sets %1 and its log aside, never deleting them, and puts the copy in its place.")
                          .arg(database));
        return report.join(u'\n') + u'\n';
    };
    // The operator's screen shows the first of the rows named; the report holds them all.
    constexpr qsizetype kNamedOnScreen = 20;
    const QString text = reportOf(std::numeric_limits<qsizetype>::max());

    const QString reportPath = directory + QString("/salvage-%1.txt").arg(stamp);
    if (!writeFileAtomically(reportPath, text.toUtf8(), FileAccess::OwnerOnly))
        return refused(QString("The report of the salvage could not be written to %1. %2 is left as it was found")
                           .arg(reportPath, database));
    syncToDisk(making);
    // It holds accounts, passwords' hashes and sessions, as the database does.
    QFile::setPermissions(making, QFile::ReadOwner | QFile::WriteOwner);
    if (!renameFile(making, copyOf(directory)))
        return refused(notWritten);
    syncToDisk(directory);
    return {.isDone = true, .message = reportOf(kNamedOnScreen) + QString("The report is kept as %1.").arg(reportPath)};
}

OperatorStep useSalvagedCopyOf(const QString& directory) {
    const QString database = databaseOf(directory);
    const QString copy = copyOf(directory);
    const QString salvageFirst =
        QString("Salvage it first: pelio-server --data-dir %1 --salvage, then read its report").arg(directory);
    if (!QFileInfo(copy).exists() && !QFileInfo(copy).isSymLink())
        return refused(QString("There is no salvaged copy %1. %2").arg(copy, salvageFirst));
    // Only the file that the salvage wrote takes the database's place, never what a link leads to.
    if (const std::optional<QString> irregular = irregularFileAmong(copy))
        return refused(*irregular);

    QJsonObject sources;
    QString salvagedAt;
    {
        SqliteConnection reading(copy);
        const auto checked = reading.run("PRAGMA quick_check");
        const auto found = reading.run("SELECT id, body FROM records WHERE collection = ? ORDER BY id DESC LIMIT 1",
                                       {kSalvageSources});
        // Beside what the salvage itself wrote.
        const auto held = reading.run(QString("SELECT count(*) FROM records WHERE collection NOT IN ('%1', '%2', '%3')")
                                          .arg(kSalvages, kSalvageSources, kCounters));
        if (!checked || checked != SqliteConnection::Rows{{"ok"}} || !found || found->isEmpty() || !held)
            return refused(QString("%1 is not a whole salvaged copy. %2").arg(copy, salvageFirst));
        if (held->value(0).value(0).toLongLong() == 0)
            return refused(QString("%1 holds nothing that was salvaged; starting on it would serve every reader as "
                                   "new. To start with no data instead, move %2 and its log away")
                               .arg(copy, database));
        salvagedAt = found->first()[0];
        sources = parseJsonObject(found->first()[1].toUtf8()).value_or(QJsonObject());
    }

    // The database may have been set aside already, by a step that was cut short: then it is the file set aside
    // that was salvaged, and its log may still lie beside the database's name.
    const bool isSetAside = !QFileInfo::exists(database);
    QString aside;
    if (isSetAside) {
        for (const QString& name : QDir(directory).entryList({QString(Store::kFileName) + ".damaged*"}, QDir::Files)) {
            if (!name.contains(u'-') && digestOfFile(directory + u'/' + name) == sources["database"].toString())
                aside = directory + u'/' + name;
        }
        if (aside.isEmpty())
            return refused(
                QString("%1 is not there, nor among the files set aside beside it. %2").arg(database, salvageFirst));
    } else {
        aside = database + ".damaged";
        // A link counts as taken wherever it leads, or the renaming would put the database in its place.
        const auto lies = [](const QString& name) { return QFileInfo(name).exists() || QFileInfo(name).isSymLink(); };
        const auto isTaken = [&](const QString& name) {
            return lies(name) ||
                   std::ranges::any_of(kCompanions, [&](const char* suffix) { return lies(name + suffix); });
        };
        for (int number = 2; isTaken(aside); ++number)
            aside = database + ".damaged" + QString::number(number);
        if (digestOfFile(database) != sources["database"].toString())
            return refused(
                QString("%1 has changed since it was salvaged at %2. %3").arg(database, salvagedAt, salvageFirst));
    }
    const QString log = QFileInfo::exists(database + "-wal") ? database + "-wal" : aside + "-wal";
    if (digestOfFile(log) != sources["log"].toString())
        return refused(QString("The log of %1 has changed since it was salvaged at %2. %3")
                           .arg(database, salvagedAt, salvageFirst));

    // The database first: until its log follows, a start finds no database where one was set aside, and refuses.
    if (!isSetAside && !renameFile(database, aside))
        return refused(QString("%1 could not be set aside as %2: %3. Nothing was changed")
                           .arg(database, aside, QString::fromLocal8Bit(std::strerror(errno))));
    QStringList setAside{aside};
    for (const char* suffix : kCompanions) {
        if (!QFileInfo::exists(database + suffix))
            continue;
        setAside.append(aside + suffix);
        if (!renameFile(database + suffix, aside + suffix))
            return refused(QString("%1 could not be set aside as %2: %3. Nothing was lost; run this again")
                               .arg(database + suffix, aside + suffix, QString::fromLocal8Bit(std::strerror(errno))));
    }
    syncToDisk(directory);
    if (!renameFile(copy, database))
        return refused(
            QString("%1 could not take the place of %2. Nothing was lost; run this again").arg(copy, database));
    syncToDisk(directory);
    return {.isDone = true,
            .message = QString("%1 is now the copy salvaged at %2. What it replaces is kept as %3. Start the server as "
                               "usual: pelio-server --data-dir %4")
                           .arg(database, salvagedAt, setAside.join(", "), directory)};
}

} // namespace pelio::server
