// The real server started on a few hundred damaged copies of a database that holds a real reader, who has recharged
// four times at the store and twice by outside order, paid a partner recharge handed over to WeChat and bought a
// chapter, beside neighbours of every size, each with its line in the ledger: bytes changed in the headers of its
// trees, in their cell pointers, in the keys of its indexes, on the first page and in the schema; links of trees and of
// overflow chains that loop; a free list that names pages in use; the file cut at any length; leaf pages of an index
// swapped, a page copied over another, a row id changed; a page of the reader's money zeroed, of another kind or
// emptied; a leaf of the records or of the ledger as it was before the last recharge, or both the reader's wallet and
// its newest line so; a leaf of the one table over the other's root, or leaves of the two swapped; the header's page
// count or page size changed; frames of the write-ahead log with a salt of another log, or with a byte changed, and the
// log's own header changed; the log as it lay before the last recharge beside the newer file; a rollback journal left
// beside the file.
// Each start either refuses, names the file and the way on and leaves every file as it was found, or serves every
// record whole; no old receipt is credited again, and no start takes longer than ten seconds or meets a sanitizer.
// After each refusal the operator salvages and starts on the copy: the reader's money sent again changes no balance,
// a lost wallet never reads as a new one, no newcomer takes an id that the damaged files name, and the report names a
// log that was not the file's own and was left out. A damaged copy that fails is kept under the build's directory, for
// a fixture.
#include "server/killed/ServerTrial.h"

#include "CommonLibs/Database/Salvage.h"
#include "CommonLibs/Database/SqliteConnection.h"
#include "Modules/Payment/PayCodes.h"
#include "Platform/System/Files.h"
#include "server/Store.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtEndian>

namespace pelio::test {
namespace {

constexpr const char* kDatabase = "/server.db";
constexpr qsizetype kPageSize = 4096;
// Beside the real reader, wallets of neighbours, some long enough to run over into overflow pages.
constexpr int kNeighbours = 150;
constexpr qint64 kStartLimitMs = 10000;

struct Pages {
    QByteArray file;
    QByteArray log;
    QByteArray journal;
};

struct Seeded {
    // The files as a sound server leaves them, the log folded into the file; and with a commit still in the log.
    Pages folded;
    Pages logged;
    QList<RecordRow> records;
    QList<RecordRow> loggedRecords;
    Ledger ledger;
    QList<Kept> receipts;
    QList<Kept> orders;
    Kept purchase;
    // A recharge of the partner platform handed over to WeChat and paid, and the token that reads its balance.
    Kept handOff;
    QString partnerToken;
    QString partnerBalance;
    // A rollback journal of the folded file's pages, as SQLite writes one in the middle of a transaction.
    QByteArray journal;
    // The same data before the last recharge, as its log held it then, and that log folded into the file.
    Pages earlier;
    QByteArray earlierFile;
    // The leaves of the records and of the ledger in the folded file, and the roots of their trees.
    QHash<QString, QList<qsizetype>> leaves;
    QHash<QString, qsizetype> roots;
};

QString neighbourBody(int wallet) {
    const int noteLength = wallet % 25 == 0 ? 9000 : 60;
    return QString(R"({"hundredths":%1,"note":"%2"})").arg(100 + wallet).arg(QString(noteLength, u'n'));
}

// The file with its log folded into it, as SQLite folds it when the last connection closes.
QByteArray foldedInto(const Pages& pages) {
    const QString folding = scratchPath("folding");
    QDir(folding).removeRecursively();
    QDir().mkpath(folding);
    writeFileAtomically(folding + kDatabase, pages.file);
    writeFileAtomically(folding + kDatabase + "-wal", pages.log);
    SqliteConnection(folding + kDatabase).run("SELECT count(*) FROM records");
    return readFile(folding + kDatabase).value_or(QByteArray());
}

// The leaves of the records and of the ledger, and their roots, as SQLite lays them out.
void tablesOf(const QByteArray& file, Seeded& seeded) {
    const QString reading = scratchPath("tables");
    QDir(reading).removeRecursively();
    QDir().mkpath(reading);
    writeFileAtomically(reading + kDatabase, file);
    SqliteConnection database(reading + kDatabase);
    for (const QStringList& leaf :
         database.run("SELECT name, pageno FROM dbstat WHERE pagetype = 'leaf' AND name IN ('records', 'ledger')")
             .value_or(SqliteConnection::Rows()))
        seeded.leaves[leaf[0]].append(leaf[1].toLongLong());
    for (const QStringList& root : database
                                       .run("SELECT name, rootpage FROM sqlite_master WHERE name IN ('records', "
                                            "'ledger')")
                                       .value_or(SqliteConnection::Rows()))
        seeded.roots[root[0]] = root[1].toLongLong();
}

// The reader recharges twice and buys a chapter through the app; the neighbours, and rows that are then deleted so that
// the file has free pages, are written straight into the database.
Seeded seed() {
    Seeded seeded;
    const QString made = scratchPath("seeded");
    {
        ServerProcess server(made);
        EXPECT_TRUE(server.start()) << server.errors().toStdString();
        EXPECT_TRUE(activateTheReader());
        seeded.receipts = creditedStoreReceipts();
        for (const int channel : {1, 2}) {
            Kept kept = ordered(channel, "6", false);
            EXPECT_EQ(reportPaid(kept), 1);
            seeded.orders.append(kept);
        }
        seeded.purchase = boughtChapter();
        seeded.partnerToken = partnerTokenOfTheReader();
        seeded.handOff = partnerHandOff(seeded.partnerToken);
        EXPECT_EQ(reportPaid(seeded.handOff), 1);
        EXPECT_FALSE(server.stop());
    }
    const QString path = made + kDatabase;
    {
        SqliteConnection database(path);
        server::Store::addDigest(database);
        const QString insert = "INSERT INTO records VALUES (?1, ?2, ?3, record_digest(?1, ?2, ?3))";
        database.run("BEGIN");
        // Each neighbour's wallet has its line in the ledger, which so spans several leaves.
        const QString line =
            "INSERT INTO ledger VALUES ('walletLines', ?1, ?2, ?3, record_digest('walletLines', ?1, ?2, "
            "?3))";
        for (int wallet = 0; wallet < kNeighbours; ++wallet) {
            database.run(insert, {"wallets", QString::number(20001 + wallet), neighbourBody(wallet)});
            database.run(line, {QString("%1/000000000000001").arg(20001 + wallet),
                                QString(R"({"balance":%1,"change":%1})").arg(100 + wallet), "1700000000000"});
        }
        for (int row = 0; row < 40; ++row)
            database.run(insert, {"scratch", QString::number(row), QString(900, u's')});
        database.run("COMMIT");
        database.run("DELETE FROM records WHERE collection = 'scratch'");
    }
    {
        // Two more recharges, the first of them still in the log when the files are read between the two.
        ServerProcess server(made);
        EXPECT_TRUE(server.start()) << server.errors().toStdString();
        for (const char* yuan : {"6", "12"}) {
            seeded.receipts.append(paidAtTheStore(QString("com.pelio.beans.") + yuan, yuan));
            EXPECT_EQ(checkReceipt(seeded.receipts.last()), PayCode::kCredited);
            if (seeded.earlier.file.isEmpty())
                seeded.earlier = {*readFile(path), readFile(path + "-wal").value_or(QByteArray())};
        }
        seeded.ledger = readLedger();
        seeded.partnerBalance = partnerBalance(seeded.partnerToken);
        EXPECT_FALSE(server.stop());
    }
    seeded.earlierFile = foldedInto(seeded.earlier);
    tablesOf(*readFile(path), seeded);
    seeded.records = recordRowsOf(made);
    seeded.folded = {*readFile(path), {}};
    {
        const QString journaled = scratchPath("journaled");
        QDir().mkpath(journaled);
        EXPECT_TRUE(writeFileAtomically(journaled + kDatabase, seeded.folded.file));
        SqliteConnection database(journaled + kDatabase);
        database.run("PRAGMA journal_mode = DELETE");
        database.run("BEGIN");
        database.run("UPDATE records SET body = body || ' ' WHERE collection = 'wallets'");
        seeded.journal = readFile(journaled + kDatabase + "-journal").value_or(QByteArray());
        database.run("ROLLBACK");
    }
    {
        // Read while the connection is open, before closing it folds the log into the file. Each change is a commit
        // of its own.
        SqliteConnection database(path);
        server::Store::addDigest(database);
        for (const char* wallet : {"20007", "20011", "20013", "20017", "20019"}) {
            database.run("BEGIN");
            database.run("UPDATE records SET body = ?1, checksum = record_digest(collection, id, ?1) WHERE "
                         "collection = 'wallets' AND id = ?2",
                         {R"({"hundredths":7777,"note":"changed in the log"})", wallet});
            addWalletLine(database, wallet, 2, 7777);
            database.run("COMMIT");
        }
        seeded.logged = {*readFile(path), *readFile(path + "-wal")};
        seeded.loggedRecords = recordRowsOf(made);
    }
    return seeded;
}

const Seeded& seeded() {
    static const Seeded made = seed();
    return made;
}

quint16 bigEndian16(const QByteArray& bytes, qsizetype at) {
    return qFromBigEndian<quint16>(bytes.constData() + at);
}

qsizetype headerOf(qsizetype page) {
    return page == 1 ? 100 : 0;
}

// The pages of the trees, by kind: 2 and 10 for an index, 5 and 13 for a table; interior ones are 2 and 5.
QList<qsizetype> pagesOfKind(const QByteArray& file, const QList<char>& kinds) {
    QList<qsizetype> pages;
    for (qsizetype page = 1; page * kPageSize <= file.size(); ++page) {
        if (kinds.contains(file[(page - 1) * kPageSize + headerOf(page)]))
            pages.append(page);
    }
    return pages;
}

qsizetype offsetOf(qsizetype page) {
    return (page - 1) * kPageSize;
}

bool isInterior(char kind) {
    return kind == 2 || kind == 5;
}

void flip(QByteArray& bytes, qsizetype at, QRandomGenerator& random) {
    bytes[at] = static_cast<char>(bytes[at] ^ random.bounded(1, 256));
}

qsizetype anyOf(const QList<qsizetype>& pages, QRandomGenerator& random) {
    return pages[random.bounded(pages.size())];
}

const QList<char> kTreePages{2, 5, 10, 13};

bool samePages(const QByteArray& file, qsizetype one, qsizetype other) {
    return file.mid(offsetOf(one), kPageSize) == file.mid(offsetOf(other), kPageSize);
}

// A variable-length integer at `at`, which moves past it.
qint64 varint(const QByteArray& bytes, qsizetype& at) {
    qint64 value = 0;
    for (int index = 0; index < 9; ++index) {
        const auto byte = static_cast<quint8>(bytes[at++]);
        if (index == 8)
            return (value << 8) | byte;
        value = (value << 7) | (byte & 0x7f);
        if ((byte & 0x80) == 0)
            break;
    }
    return value;
}

// Where the cells of table leaves that run over into overflow pages keep the number of their first one.
QList<qsizetype> overflowPointers(const QByteArray& file) {
    constexpr qint64 kUsable = kPageSize;
    QList<qsizetype> pointers;
    for (const qsizetype page : pagesOfKind(file, {13})) {
        const qsizetype base = offsetOf(page);
        const qsizetype header = base + headerOf(page);
        for (int cell = 0; cell < bigEndian16(file, header + 3); ++cell) {
            qsizetype at = base + bigEndian16(file, header + 8 + 2 * cell);
            const qint64 size = varint(file, at);
            varint(file, at);
            if (size <= kUsable - 35)
                continue;
            const qint64 least = (kUsable - 12) * 32 / 255 - 23;
            const qint64 spread = least + (size - least) % (kUsable - 4);
            pointers.append(at + (spread <= kUsable - 35 ? spread : least));
        }
    }
    return pointers;
}

void setPageNumber(QByteArray& bytes, qsizetype at, qsizetype page) {
    qToBigEndian<quint32>(static_cast<quint32>(page), bytes.data() + at);
}

// The leaf pages of the tables that hold a row whose collection and id begin with one of `keys`.
QList<qsizetype> tablePagesHolding(const QByteArray& file, const QStringList& keys) {
    QList<qsizetype> pages;
    for (const QString& key : keys) {
        const QByteArray bytes = key.toUtf8();
        for (qsizetype at = file.indexOf(bytes); at >= 0; at = file.indexOf(bytes, at + 1)) {
            const qsizetype page = at / kPageSize + 1;
            if (page > 1 && file[offsetOf(page) + headerOf(page)] == 13 && !pages.contains(page))
                pages.append(page);
        }
    }
    return pages;
}

// The rows of the reader's money: its wallet, its credits and its purchase, in the records and in the ledger.
QStringList moneyKeys() {
    return {"wallets" + userId(), "walletLines" + userId(), "creditedReceiptstrial-", "creditedOrders",
            "outsideOrders",      "purchases" + userId(),   "bought" + userId()};
}

// One kind of damage, done to the files in the way that the random numbers choose.
struct DamageKind {
    const char* name;
    bool isLogged;
    std::function<void(Pages&, QRandomGenerator&)> damage;
    // Whether a start that serves must serve every commit of the log, beyond what SQLite itself would read of it.
    bool servesEveryCommit = false;
};

void putPage(QByteArray& file, qsizetype page, const QByteArray& bytes) {
    file.replace(offsetOf(page), kPageSize, bytes);
}

QByteArray pageOf(const QByteArray& file, qsizetype page) {
    return file.mid(offsetOf(page), kPageSize);
}

// One leaf of the table put back as it was before the last recharge: a page of an older copy of the file.
void putOlderLeaf(Pages& pages, const QString& table, QRandomGenerator& random) {
    QList<qsizetype> changed;
    for (const qsizetype leaf : seeded().leaves[table]) {
        if (pageOf(seeded().earlierFile, leaf) != pageOf(pages.file, leaf))
            changed.append(leaf);
    }
    EXPECT_FALSE(changed.isEmpty()) << "the last recharge changed a leaf of " << table.toStdString();
    if (!changed.isEmpty()) {
        const qsizetype leaf = anyOf(changed, random);
        putPage(pages.file, leaf, pageOf(seeded().earlierFile, leaf));
    }
}

// A leaf of the other table over the root of one.
void putForeignRoot(Pages& pages, const QString& table, const QString& other, QRandomGenerator& random) {
    putPage(pages.file, seeded().roots[table], pageOf(pages.file, anyOf(seeded().leaves[other], random)));
}

const DamageKind kDamages[] = {
    {"TreeHeaders", false,
     [](Pages& pages, QRandomGenerator& random) {
         const qsizetype page = anyOf(pagesOfKind(pages.file, kTreePages), random);
         const qsizetype header = offsetOf(page) + headerOf(page);
         flip(pages.file, header + random.bounded(isInterior(pages.file[header]) ? 12 : 8), random);
     }},
    {"CellPointers", false,
     [](Pages& pages, QRandomGenerator& random) {
         const qsizetype page = anyOf(pagesOfKind(pages.file, kTreePages), random);
         const qsizetype header = offsetOf(page) + headerOf(page);
         const qsizetype pointers = header + (isInterior(pages.file[header]) ? 12 : 8);
         flip(pages.file, pointers + random.bounded(std::max(1, 2 * bigEndian16(pages.file, header + 3))), random);
     }},
    {"IndexKeys", false,
     [](Pages& pages, QRandomGenerator& random) {
         const qsizetype page = anyOf(pagesOfKind(pages.file, {2, 10}), random);
         const qsizetype header = offsetOf(page) + headerOf(page);
         const qsizetype content = std::clamp<qsizetype>(bigEndian16(pages.file, header + 5), 16, kPageSize - 64);
         for (int count = random.bounded(1, 4); count > 0; --count)
             flip(pages.file, offsetOf(page) + content + random.bounded(kPageSize - content), random);
     }},
    {"FirstPageAndSchema", false,
     [](Pages& pages, QRandomGenerator& random) {
         const qsizetype statement = pages.file.indexOf("CREATE ", random.bounded(100, 2000));
         const bool inSchema = random.bounded(2) == 0 && statement > 0 && statement < kPageSize;
         flip(pages.file, inSchema ? statement + random.bounded(40) : random.bounded(kPageSize), random);
     }},
    {"Anywhere", false,
     [](Pages& pages, QRandomGenerator& random) {
         for (int count = random.bounded(1, 5); count > 0; --count)
             flip(pages.file, random.bounded(pages.file.size()), random);
     }},
    {"Loops", false,
     [](Pages& pages, QRandomGenerator& random) {
         const QList<qsizetype> interiors = pagesOfKind(pages.file, {2, 5});
         const QList<qsizetype> overflows = overflowPointers(pages.file);
         const int choice = random.bounded(3);
         if (choice == 2 && !overflows.isEmpty()) {
             // The chain leads back to the leaf, or its first page leads to itself.
             const qsizetype at = overflows[random.bounded(overflows.size())];
             const qsizetype first = qFromBigEndian<quint32>(pages.file.constData() + at);
             if (random.bounded(2) == 0)
                 setPageNumber(pages.file, at, at / kPageSize + 1);
             else
                 setPageNumber(pages.file, offsetOf(first), first);
             return;
         }
         const qsizetype page = anyOf(interiors, random);
         const qsizetype header = offsetOf(page) + headerOf(page);
         const qsizetype target = random.bounded(2) == 0 ? page : anyOf(interiors, random);
         if (choice == 0) {
             setPageNumber(pages.file, header + 8, target);
             return;
         }
         const int cell = random.bounded(std::max(1, int(bigEndian16(pages.file, header + 3))));
         setPageNumber(pages.file, offsetOf(page) + bigEndian16(pages.file, header + 12 + 2 * cell), target);
     }},
    {"FreeList", false,
     [](Pages& pages, QRandomGenerator& random) {
         const qsizetype trunk = qFromBigEndian<quint32>(pages.file.constData() + 32);
         const qsizetype count = pages.file.size() / kPageSize;
         if (random.bounded(2) == 0 || trunk < 2 || trunk > count) {
             // The first trunk is any page: a page in use, or one past the end.
             setPageNumber(pages.file, 32, random.bounded(1, int(count) + 3));
             return;
         }
         // The trunk names pages in use among its leaves.
         const qsizetype at = offsetOf(trunk);
         const int leaves = random.bounded(1, 8);
         setPageNumber(pages.file, at + 4, leaves);
         for (int leaf = 0; leaf < leaves; ++leaf)
             setPageNumber(pages.file, at + 8 + 4 * leaf, random.bounded(2, int(count) + 1));
     }},
    {"Truncation", false,
     [](Pages& pages, QRandomGenerator& random) { pages.file.truncate(random.bounded(pages.file.size())); }},
    {"IndexLeavesSwapped", false,
     [](Pages& pages, QRandomGenerator& random) {
         QList<qsizetype> leaves = pagesOfKind(pages.file, {10});
         if (leaves.size() < 2)
             leaves = pagesOfKind(pages.file, {2, 10});
         const qsizetype one = anyOf(leaves, random);
         qsizetype other = anyOf(leaves, random);
         // Two pages that differ: the empty roots of indexes of collections that hold nothing are alike.
         for (int tries = 0; tries < 100 && (other == one || samePages(pages.file, one, other)); ++tries)
             other = anyOf(leaves, random);
         const QByteArray kept = pages.file.mid(offsetOf(one), kPageSize);
         pages.file.replace(offsetOf(one), kPageSize, pages.file.mid(offsetOf(other), kPageSize));
         pages.file.replace(offsetOf(other), kPageSize, kept);
     }},
    {"PageCopiedOverAnother", false,
     [](Pages& pages, QRandomGenerator& random) {
         QList<qsizetype> alike = pagesOfKind(pages.file, {random.bounded(2) == 0 ? char(10) : char(13)});
         if (alike.size() < 2)
             alike = pagesOfKind(pages.file, kTreePages);
         const qsizetype from = anyOf(alike, random);
         qsizetype to = anyOf(alike, random);
         for (int tries = 0; tries < 100 && (to == from || samePages(pages.file, from, to)); ++tries)
             to = anyOf(alike, random);
         pages.file.replace(offsetOf(to), kPageSize, pages.file.mid(offsetOf(from), kPageSize));
     }},
    {"RowIds", false,
     [](Pages& pages, QRandomGenerator& random) {
         // The lowest bit of a row id: it becomes its neighbour's, or one that its key index does not hold.
         const qsizetype page = anyOf(pagesOfKind(pages.file, {13}), random);
         const qsizetype header = offsetOf(page) + headerOf(page);
         const int cells = bigEndian16(pages.file, header + 3);
         qsizetype at = offsetOf(page) + bigEndian16(pages.file, header + 8 + 2 * random.bounded(std::max(cells, 1)));
         varint(pages.file, at);
         while ((static_cast<quint8>(pages.file[at]) & 0x80) != 0)
             ++at;
         pages.file[at] = static_cast<char>(pages.file[at] ^ 1);
     }},
    {"MoneyPageLost", false,
     [](Pages& pages, QRandomGenerator& random) {
         // One page of the reader's money lost as a disk loses one: zeroed, of another kind, or with no cells.
         const qsizetype page = anyOf(tablePagesHolding(pages.file, moneyKeys()), random);
         const qsizetype header = offsetOf(page) + headerOf(page);
         switch (random.bounded(3)) {
         case 0:
             pages.file.replace(offsetOf(page), kPageSize, QByteArray(kPageSize, '\0'));
             break;
         case 1: {
             constexpr char kOtherKinds[] = {0, 1, 2, 5, 10};
             pages.file[header] = kOtherKinds[random.bounded(5)];
             break;
         }
         default:
             qToBigEndian<quint16>(0, pages.file.data() + header + 3);
         }
     }},
    {"HeaderPageCount", false,
     [](Pages& pages, QRandomGenerator& random) {
         const auto count = static_cast<qint32>(pages.file.size() / kPageSize);
         const qint32 counts[] = {0, 1, 2, count - 1 - random.bounded(count / 2), count + 1 + random.bounded(100)};
         qToBigEndian<quint32>(static_cast<quint32>(counts[random.bounded(5)]), pages.file.data() + 28);
     }},
    {"PageSize", false,
     [](Pages& pages, QRandomGenerator& random) {
         const quint16 sizes[] = {1, 512, 1024, 2048, 8192, 16384, 4097};
         qToBigEndian<quint16>(sizes[random.bounded(7)], pages.file.data() + 16);
     }},
    {"HotJournal", false, [](Pages& pages, QRandomGenerator&) { pages.journal = seeded().journal; }},
    {"LogBytes", true,
     [](Pages& pages, QRandomGenerator& random) {
         // Within a frame that commits come after, as a disk that rots does.
         constexpr qsizetype kLogHeader = 32;
         constexpr qsizetype kFrame = 24 + kPageSize;
         const int frames = int((pages.log.size() - kLogHeader) / kFrame);
         const qsizetype frame = kLogHeader + random.bounded(std::max(1, frames - 1)) * kFrame;
         flip(pages.log, frame + 24 + random.bounded(kPageSize), random);
     }},
    {"LogHeader", true,
     [](Pages& pages, QRandomGenerator& random) {
         // Its salts, its checksum or another field, which every frame's checksum starts from.
         flip(pages.log, random.bounded(32), random);
     },
     true},
    {"OlderRecordsPage", false, [](Pages& pages, QRandomGenerator& random) { putOlderLeaf(pages, "records", random); }},
    {"OlderLedgerPage", false, [](Pages& pages, QRandomGenerator& random) { putOlderLeaf(pages, "ledger", random); }},
    {"ForeignRootOfRecords", false,
     [](Pages& pages, QRandomGenerator& random) { putForeignRoot(pages, "records", "ledger", random); }},
    {"ForeignRootOfLedger", false,
     [](Pages& pages, QRandomGenerator& random) { putForeignRoot(pages, "ledger", "records", random); }},
    {"LeavesSwappedAcrossTables", false,
     [](Pages& pages, QRandomGenerator& random) {
         const qsizetype record = anyOf(seeded().leaves["records"], random);
         const qsizetype line = anyOf(seeded().leaves["ledger"], random);
         const QByteArray recordLeaf = pageOf(pages.file, record);
         putPage(pages.file, record, pageOf(pages.file, line));
         putPage(pages.file, line, recordLeaf);
     }},
    // The reader's wallet and its newest lines as they were before the last recharge: the two agree, but the ledger's
    // key index still names the newer line.
    {"OlderWalletAndItsNewestLine", false,
     [](Pages& pages, QRandomGenerator& random) {
         const QByteArray& older = seeded().earlierFile;
         QList<qsizetype> lines;
         for (const qsizetype leaf : seeded().leaves["ledger"]) {
             if (pageOf(older, leaf) != pageOf(pages.file, leaf) &&
                 pageOf(pages.file, leaf).contains(("walletLines" + userId()).toUtf8()))
                 lines.append(leaf);
         }
         EXPECT_FALSE(lines.isEmpty()) << "the last recharge changed a leaf of the reader's lines";
         QList<qsizetype> pagesPutBack = tablePagesHolding(pages.file, {"wallets" + userId()});
         if (!lines.isEmpty())
             pagesPutBack.append(anyOf(lines, random));
         for (const qsizetype page : pagesPutBack)
             putPage(pages.file, page, pageOf(older, page));
     }},
    // The log as it lay beside the file before the last recharge, copied back beside the newer file.
    {"OlderLog", false, [](Pages& pages, QRandomGenerator&) { pages.log = seeded().earlier.log; }},
    {"LogSalts", true,
     [](Pages& pages, QRandomGenerator& random) {
         constexpr qsizetype kLogHeader = 32;
         constexpr qsizetype kFrame = 24 + kPageSize;
         const int frames = int((pages.log.size() - kLogHeader) / kFrame);
         const qsizetype frame = kLogHeader + random.bounded(std::max(1, frames)) * kFrame;
         flip(pages.log, frame + 8 + random.bounded(8), random);
         // Sometimes the damage lies in the file too.
         if (random.bounded(3) == 0)
             flip(pages.file, random.bounded(pages.file.size()), random);
     }},
};

bool hasSanitizerReport(const QString& errors) {
    return errors.contains("AddressSanitizer") || errors.contains("runtime error:") || errors.contains("LeakSanitizer");
}

// The highest reader id that the damaged files name: of an account or a wallet of the sound data whose key still lies
// in their bytes.
qint64 highestIdNamedIn(const Pages& damaged, const Seeded& sound) {
    qint64 highest = 0;
    for (const RecordRow& row : sound.records) {
        const QString collection = row.key.section(u'/', 0, 0);
        bool isNumber = false;
        const qint64 reader = row.key.section(u'/', 1).toLongLong(&isNumber);
        const QByteArray key = QString(row.key).remove(u'/').toUtf8();
        if (isNumber && (collection == "users" || collection == "wallets") &&
            (damaged.file.contains(key) || damaged.log.contains(key)))
            highest = std::max(highest, reader);
    }
    return highest;
}

// The operator salvages what a start refused and starts on the copy: every credit, hand-off and purchase of the
// reader, sent again, leave the balances as they were, a wallet that the copy lacks is never read as a new one, and a
// newcomer takes no id that the copy or the damaged files name.
QStringList faultsAfterTheSalvage(const QString& data, const Seeded& sound, const QList<RecordRow>& expected,
                                  const Pages& damaged) {
    // A log that lacks lines of the ledger that the file holds is not the file's own: the copy leaves it out, and the
    // report says so.
    const bool isForeignLog = !damaged.log.isEmpty() && !isOwnLogOf(data + kDatabase, server::Store::kLedgerName,
                                                                    server::Store::ledgerDefinition());
    const CommandRun salvaged = runServer(data, "--salvage");
    if (salvaged.code != 0)
        return {"the salvage failed: " + salvaged.errors.right(600)};
    const CommandRun used = runServer(data, "--use-salvaged");
    if (hasSanitizerReport(salvaged.errors + used.errors))
        return {"a sanitizer report in the operator's steps: " + (salvaged.errors + used.errors).right(600)};
    if (used.code != 0) {
        // A copy without one record would serve every reader as new: the operator is told so, and nothing changes.
        if (used.errors.contains("holds nothing that was salvaged") && QFile::exists(data + kDatabase))
            return {};
        return {"the salvaged copy could not be used: " + used.errors.right(600)};
    }
    QStringList faults;
    // Each record that the copy lacks is named in the report by its key, or counted among those that nothing names;
    // what pages cut off the file held is counted nowhere, and the report says so.
    const QStringList reports = QDir(data).entryList({"salvage-*.txt"}, QDir::Files, QDir::Name);
    const QString report = reports.isEmpty() ? QString() : QString::fromUtf8(*readFile(data + u'/' + reports.last()));
    const QMap<QString, QString> kept = recordsOf(data);
    const qsizetype counted = QRegularExpression(R"(about (\d+) more records)").match(report).captured(1).toLongLong();
    if (isForeignLog && !report.contains(QString("The log %1%2-wal is not the log of").arg(data, kDatabase)))
        faults.append("the report does not name the log that the copy left out");
    QStringList unnamed;
    for (const RecordRow& row : expected) {
        const QString key = row.key.section(u'/', 0, 0) + u' ' + row.key.section(u'/', 1);
        if (!kept.contains(row.key) && !report.contains("  " + key + ", named by"))
            unnamed.append(row.key);
    }
    if (unnamed.size() > counted && !report.contains("counted nowhere above"))
        faults.append(QString("the report names %1 and counts %2 of the %3 lost records: %4")
                          .arg(report.count(", named by"))
                          .arg(counted)
                          .arg(unnamed.size())
                          .arg(unnamed.mid(0, 5).join("; ")));
    ServerProcess server(data);
    if (!server.start())
        return faults + QStringList{"no start on the salvaged copy: " + server.errors().right(600)};
    faults.append(walletsApartFromTheirLines(data));
    // Every reader starts with 20 beans, which the reader here has long passed.
    constexpr qint64 kNewWallet = 2000;
    const std::optional<qint64> before = accountBalance();
    if (before == kNewWallet)
        faults.append("the lost wallet reads as a new one");
    else if (before && *before != sound.ledger.balance)
        faults.append(QString("the wallet reads %1, not %2").arg(*before).arg(sound.ledger.balance));
    for (const Kept& receipt : sound.receipts) {
        if (checkReceipt(addressedNow(receipt)) == PayCode::kCredited)
            faults.append("a receipt was credited again after the salvage");
    }
    for (const Kept& order : sound.orders)
        reportPaid(addressedNow(order));
    if (buy(addressedNow(sound.purchase)) == PayCode::kSuccess)
        faults.append("the chapter was charged again after the salvage");
    // The partner's balance, where the copy still holds the token that reads it.
    const QString partnerBefore = partnerBalance(sound.partnerToken);
    if (!partnerBefore.isEmpty() && partnerBefore != sound.partnerBalance)
        faults.append(QString("the partner's balance reads %1, not %2").arg(partnerBefore, sound.partnerBalance));
    reportPaid(addressedNow(sound.handOff));
    if (const QString partnerAfter = partnerBalance(sound.partnerToken); partnerAfter != partnerBefore)
        faults.append(QString("the partner's balance moved from %1 to %2 when its hand-off was reported paid again")
                          .arg(partnerBefore, partnerAfter));
    const std::optional<qint64> after = accountBalance();
    if (after != before)
        faults.append(QString("the balance moved from %1 to %2 when the reader's money was sent again")
                          .arg(before.value_or(-1))
                          .arg(after.value_or(-1)));
    // A newcomer takes no id that the copy names, nor one that a lost record's key held.
    const qint64 highest = SqliteConnection(data + kDatabase)
                               .run("SELECT json_extract(body, '$.highestId') FROM records WHERE collection = "
                                    "'salvages' ORDER BY id DESC LIMIT 1")
                               .value_or(SqliteConnection::Rows())
                               .value(0)
                               .value(0)
                               .toLongLong();
    const qint64 named = highestIdNamedIn(damaged, sound);
    if (const QString newcomer = newVisitorId("a newcomer's phone"); newcomer.toLongLong() <= std::max(highest, named))
        faults.append(QString("a newcomer was given \"%1\", not above %2, the highest id that the copy names, nor "
                              "above %3, the highest that the damaged files name")
                          .arg(newcomer)
                          .arg(highest)
                          .arg(named));
    if (server.stop())
        faults.append("the server on the salvaged copy did not stop");
    if (hasSanitizerReport(server.errors()))
        faults.append("a sanitizer report on the salvaged copy");
    return faults;
}

void PrintTo(const DamageKind& kind, std::ostream* stream) {
    *stream << kind.name;
}

constexpr int kStartsPerKind = 30;

class DamagedServer : public testing::TestWithParam<DamageKind> {};

TEST_P(DamagedServer, RefusesWithTheFilesAsFoundOrServesEveryRecordWhole) {
    prepareTheApp();
    const DamageKind& kind = GetParam();
    const Seeded& sound = seeded();
    ASSERT_GT(sound.records.size(), kNeighbours);
    ASSERT_FALSE(sound.logged.log.isEmpty());
    ASSERT_FALSE(sound.journal.isEmpty());
    const QList<RecordRow>& before = kind.isLogged ? sound.loggedRecords : sound.records;

    QStringList faults;
    int refused = 0;
    QRandomGenerator random(qHash(QByteArray(kind.name)));
    for (int start = 0; start < kStartsPerKind; ++start) {
        Pages damaged = kind.isLogged ? sound.logged : sound.folded;
        kind.damage(damaged, random);
        const QString data = scratchPath(QString("%1-%2").arg(kind.name).arg(start));
        QDir(data).removeRecursively();
        QDir().mkpath(data);
        ASSERT_TRUE(writeFileAtomically(data + kDatabase, damaged.file));
        if (!damaged.log.isEmpty())
            ASSERT_TRUE(writeFileAtomically(data + kDatabase + "-wal", damaged.log));
        if (!damaged.journal.isEmpty())
            ASSERT_TRUE(writeFileAtomically(data + kDatabase + "-journal", damaged.journal));
        // A salt of another log ends the log where it stands, as SQLite reads it: the damaged log beside the sound
        // file, whose own damage, when it has some, is the salvage's to read past.
        const QList<RecordRow> expected = [&] {
            if (!kind.isLogged || kind.servesEveryCommit)
                return before;
            const QString read = scratchPath("read-as-sqlite");
            QDir(read).removeRecursively();
            QDir().mkpath(read);
            writeFileAtomically(read + kDatabase, sound.logged.file);
            writeFileAtomically(read + kDatabase + "-wal", damaged.log);
            QList<RecordRow> rows = recordRowsOf(read);
            return rows.isEmpty() ? before : rows;
        }();
        const DatabaseFiles found = databaseFilesIn(data);

        QStringList faultsOfStart;
        QElapsedTimer clock;
        clock.start();
        ServerProcess server(data);
        const bool listens = server.start();
        const qint64 took = clock.elapsed();
        if (took > kStartLimitMs)
            faultsOfStart.append(QString("the start took %1 ms").arg(took));
        if (listens) {
            const QMap<QString, QString> served = recordsOf(data);
            QStringList unlike;
            for (const RecordRow& row : expected) {
                if (served.value(row.key) != row.body)
                    unlike.append(QString("%1 (row %2)").arg(row.key).arg(row.rowId));
            }
            if (!unlike.isEmpty())
                faultsOfStart.append(
                    QString("served without %1 records whole: %2").arg(unlike.size()).arg(unlike.mid(0, 5).join("; ")));
            else if (!sameLedger(readLedger(), sound.ledger))
                faultsOfStart.append("the reader's ledger changed with all of its records kept");
            faultsOfStart.append(walletsApartFromTheirLines(data));
            for (const Kept& receipt : sound.receipts) {
                if (checkReceipt(addressedNow(receipt)) == PayCode::kCredited)
                    faultsOfStart.append("an old receipt was credited again");
            }
            if (server.stop())
                faultsOfStart.append("the server did not stop");
        } else if (!server.hasRefused() || !namesTheWayOn(server.errors(), data)) {
            faultsOfStart.append("it neither listened nor refused with the file and the way on");
        } else {
            ++refused;
            if (databaseFilesIn(data) != found)
                faultsOfStart.append("the refusal changed the files");
            else
                faultsOfStart.append(faultsAfterTheSalvage(data, sound, expected, damaged));
        }
        const QString errors = server.errors();
        if (hasSanitizerReport(errors))
            faultsOfStart.append("a sanitizer report");
        if (faultsOfStart.isEmpty())
            continue;
        // Kept for a fixture as the start found it, with the database that it was made from.
        const QString kept = QString("%1/damage-failures/%2-%3").arg(PELIO_BUILD_DIRECTORY, kind.name).arg(start);
        QDir(kept).removeRecursively();
        QDir().mkpath(kept);
        writeFileAtomically(kept + kDatabase, damaged.file);
        if (!damaged.log.isEmpty())
            writeFileAtomically(kept + kDatabase + "-wal", damaged.log);
        if (!damaged.journal.isEmpty())
            writeFileAtomically(kept + kDatabase + "-journal", damaged.journal);
        writeFileAtomically(kept + "/sound.db", kind.isLogged ? sound.logged.file : sound.folded.file);
        faults.append(QString("start %1 (kept in %2): %3\n%4")
                          .arg(start)
                          .arg(kept, faultsOfStart.join(", "), errors.right(1500)));
    }
    std::printf("%s: %d starts, %d refused and salvaged, %lld faults\n", kind.name, kStartsPerKind, refused,
                static_cast<long long>(faults.size()));
    EXPECT_TRUE(faults.isEmpty()) << faults.join("\n\n").toStdString();
}

// Damaged copies on which the server once started with rows lost and not named, or with nothing at all, each beside
// the sound database that it was made from.
TEST(DamagedInputs, AreRefusedWithTheFilesAsFoundOrServedWhole) {
    const QString inputs = QString(PELIO_SOURCE_DIRECTORY) + "/tests/server/killed/damaged/";
    const QStringList names = QDir(inputs).entryList({"*.damaged.z"}, QDir::Files, QDir::Name);
    ASSERT_GE(names.size(), 5);
    for (QString name : names) {
        name.chop(QString(".damaged.z").size());
        const QString sound = scratchPath(name + "-sound");
        QDir().mkpath(sound);
        ASSERT_TRUE(writeFileAtomically(sound + kDatabase, qUncompress(*readFile(inputs + name + ".sound.z"))));
        const QList<RecordRow> before = recordRowsOf(sound);
        ASSERT_GT(before.size(), kNeighbours) << name.toStdString();

        const QString data = scratchPath(name);
        QDir().mkpath(data);
        const QByteArray damaged = qUncompress(*readFile(inputs + name + ".damaged.z"));
        ASSERT_FALSE(damaged.isEmpty()) << name.toStdString();
        ASSERT_TRUE(writeFileAtomically(data + kDatabase, damaged));
        const DatabaseFiles found = databaseFilesIn(data);
        ServerProcess server(data);
        if (server.start()) {
            const QMap<QString, QString> served = recordsOf(data);
            EXPECT_TRUE(std::ranges::all_of(before, [&](const RecordRow& row) {
                return served.value(row.key) == row.body;
            })) << name.toStdString();
            EXPECT_FALSE(server.stop());
        } else {
            EXPECT_TRUE(server.hasRefused()) << name.toStdString();
            EXPECT_TRUE(namesTheWayOn(server.errors(), data)) << server.errors().toStdString();
            EXPECT_TRUE(databaseFilesIn(data) == found) << name.toStdString() << ": left as it was";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedServer, testing::ValuesIn(kDamages),
                         [](const testing::TestParamInfo<DamageKind>& info) { return info.param.name; });

} // namespace
} // namespace pelio::test
