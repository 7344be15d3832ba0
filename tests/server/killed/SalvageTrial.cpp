// The operator's salvage of a damaged database through the real server's two commands: the first only reads the
// database and its log and writes a copy beside them, with a report that names what was lost wherever a kept row or
// the key index still names it; the second sets the database aside and puts the copy in its place. The damages are
// those that lose whole pages: a receipt's or a purchase's page zeroed or emptied, and a reader's pages lost with the
// row of the reader's phone kept. No stranger is then given the lost reader's id.
#include "server/killed/ServerTrial.h"

#include "CommonLibs/Database/SqliteConnection.h"
#include "Modules/Payment/PayCodes.h"
#include "Modules/Purchase/PurchaseRequests.h"
#include "Platform/System/Files.h"
#include "server/Store.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtEndian>

namespace pelio::test {
namespace {

constexpr const char* kDatabase = "/server.db";
constexpr const char* kCopy = "/server.salvaged.db";
constexpr qsizetype kPageSize = 4096;
constexpr int kNeighbours = 150;
constexpr char kTableLeaf = 13;
const QString kReader = "9001";

// The neighbours' rows lie this far apart, so that rows can be placed between them.
constexpr qint64 kFirstNeighbourRow = 1000;
constexpr qint64 kRowsApart = 10;
// Rows placed after the neighbour of that number: dozens of rows apart, so on pages of their own.
const std::pair<const char*, int> kApart[] = {
    {"devices", 20}, {"creditedReceipts", 60}, {"purchases", 100}, {"buyRecords", 101}, {"buyLogLines", 102}};

struct Files {
    QByteArray file;
    QByteArray log;
};

struct Seeded {
    // The sound database.
    QString path;
    // The file as a sound server left it, with a later commit still in its log, on a page of its own.
    Files files;
    QList<Kept> receipts;
    Kept purchase;
    Ledger ledger;
};

// The reader recharges twice and buys a chapter through the app; 150 neighbours' wallets are written straight into the
// file. The row of the reader's phone is moved to the end of the table, onto a page of its own.
Seeded seed() {
    Seeded seeded;
    const QString made = scratchPath("seeded");
    {
        ServerProcess server(made);
        EXPECT_TRUE(server.start()) << server.errors().toStdString();
        EXPECT_TRUE(activateTheReader());
        seeded.receipts = creditedStoreReceipts();
        seeded.purchase = boughtChapter();
        seeded.ledger = readLedger();
        EXPECT_FALSE(server.stop());
    }
    const QString path = made + kDatabase;
    {
        SqliteConnection database(path);
        server::Store::addDigest(database);
        database.run("BEGIN");
        for (int wallet = 0; wallet < kNeighbours; ++wallet)
            database.run("INSERT INTO records (rowid, collection, id, body, checksum) VALUES (?1, 'wallets', ?2, ?3, "
                         "record_digest('wallets', ?2, ?3))",
                         {QString::number(kFirstNeighbourRow + kRowsApart * wallet), QString::number(20001 + wallet),
                          QString(R"({"hundredths":%1,"note":"%2"})").arg(100 + wallet).arg(QString(60, u'n'))});
        // Among the neighbours, each of these on a page of its own, away from the reader's account.
        for (const auto& [collection, neighbour] : kApart)
            database.run(
                QString("UPDATE records SET rowid = ?1 + (SELECT count(*) FROM records AS o WHERE o.collection "
                        "= records.collection AND o.id < records.id) WHERE collection = '%1'")
                    .arg(collection),
                {QString::number(kFirstNeighbourRow + kRowsApart * neighbour + 1)});
        database.run("COMMIT");
    }
    {
        // Read while the connection is open, before closing it folds the log into the file.
        SqliteConnection database(path);
        server::Store::addDigest(database);
        database.run("INSERT INTO records (rowid, collection, id, body, checksum) VALUES (1000000, 'wallets', ?1, ?2, "
                     "record_digest('wallets', ?1, ?2))",
                     {QString::number(20001 + kNeighbours), R"({"hundredths":7777,"note":"kept in the log"})"});
        seeded.files = {*readFile(path), *readFile(path + "-wal")};
    }
    seeded.path = path;
    return seeded;
}

const Seeded& seeded() {
    static const Seeded made = seed();
    return made;
}

qsizetype offsetOf(qsizetype page) {
    return (page - 1) * kPageSize;
}

// The leaf pages of the table that hold a row whose collection and id begin so.
QList<qsizetype> pagesHolding(const QByteArray& file, const QStringList& keys) {
    QList<qsizetype> pages;
    for (const QString& key : keys) {
        for (qsizetype at = file.indexOf(key.toUtf8()); at >= 0; at = file.indexOf(key.toUtf8(), at + 1)) {
            const qsizetype page = at / kPageSize + 1;
            if (file[offsetOf(page) + (page == 1 ? 100 : 0)] == kTableLeaf && !pages.contains(page))
                pages.append(page);
        }
    }
    return pages;
}

void zero(QByteArray& file, const QList<qsizetype>& pages) {
    for (const qsizetype page : pages)
        file.replace(offsetOf(page), kPageSize, QByteArray(kPageSize, '\0'));
}

struct Damage {
    const char* name;
    std::function<void(QByteArray&)> damage;
    // What the report names among the records lost.
    const char* named;
};

// The rows of the reader but for its phone's, and the counter of readers' ids.
const QStringList kReaderRows{"users" + kReader,     "wallets" + kReader,    "billLines" + kReader,
                              "purchases" + kReader, "buyRecords" + kReader, "buyLogLines" + kReader,
                              "signIn" + kReader,    "countersusers"};

const Damage kDamages[] = {
    {"a receipt's page zeroed",
     [](QByteArray& file) {
         const QList<qsizetype> pages = pagesHolding(file, {"creditedReceiptstrial-1"});
         EXPECT_FALSE(std::ranges::any_of(pagesHolding(file, kReaderRows + QStringList{"devices"}),
                                          [&](qsizetype page) { return pages.contains(page); }))
             << "the receipt lies apart from the reader's account";
         zero(file, pages);
     },
     "creditedReceipts trial-1, named by the key index"},
    {"a receipt's page emptied",
     [](QByteArray& file) {
         for (const qsizetype page : pagesHolding(file, {"creditedReceiptstrial-2"}))
             qToBigEndian<quint16>(0, file.data() + offsetOf(page) + 3);
     },
     "creditedReceipts trial-2, named by the key index"},
    {"a purchase's page zeroed", [](QByteArray& file) { zero(file, pagesHolding(file, {"purchases9001/300"})); },
     "purchases 9001/300, named by"},
    {"the reader's pages lost with its phone's row kept",
     [](QByteArray& file) {
         const QList<qsizetype> pages = pagesHolding(file, kReaderRows);
         EXPECT_FALSE(std::ranges::any_of(pagesHolding(file, {"devices"}),
                                          [&](qsizetype page) { return pages.contains(page); }));
         zero(file, pages);
     },
     // The ledger's lines of its money name it first; the phone's row is among the rest.
     "users 9001, named by the key index, bought 9001/300/3004"},
};

QJsonObject recordOf(const QString& data, const QString& collection, const QString& id) {
    SqliteConnection database(data + kDatabase);
    const auto rows = database.run("SELECT body FROM records WHERE collection = ? AND id = ?", {collection, id});
    return rows && !rows->isEmpty() ? QJsonDocument::fromJson(rows->first().first().toUtf8()).object() : QJsonObject();
}

QStringList tablesOf(const QString& path) {
    SqliteConnection database(path);
    QStringList names;
    for (const QStringList& row : database.run("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")
                                      .value_or(SqliteConnection::Rows()))
        names.append(row.first());
    return names;
}

QString reportIn(const QString& data) {
    const QStringList reports = QDir(data).entryList({"salvage-*.txt"}, QDir::Files);
    return reports.size() == 1 ? QString::fromUtf8(readFile(data + u'/' + reports.first()).value_or("")) : QString();
}

// A data directory of that name that holds the files, and nothing else.
QString dataHolding(const QString& name, const Files& files) {
    const QString data = scratchPath(name);
    QDir(data).removeRecursively();
    EXPECT_TRUE(writeFileAtomically(data + kDatabase, files.file));
    EXPECT_TRUE(writeFileAtomically(data + kDatabase + "-wal", files.log));
    return data;
}

// A data directory that holds the damaged files.
QString damagedData(const Damage& damage, Files& files) {
    files = seeded().files;
    damage.damage(files.file);
    return dataHolding(damage.name, files);
}

TEST(Salvage, OnlyReadsTheDatabaseAndTheCopyTakesItsPlaceWhenAsked) {
    prepareTheApp();
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(damage.name);
        Files damaged;
        const QString data = damagedData(damage, damaged);
        ASSERT_NE(damaged.file, seeded().files.file);

        const CommandRun salvaged = runServer(data, "--salvage");
        ASSERT_EQ(salvaged.code, 0) << salvaged.errors.toStdString();
        EXPECT_EQ(readFile(data + kDatabase), damaged.file) << "the database is only read";
        EXPECT_EQ(readFile(data + kDatabase + "-wal"), damaged.log) << "and so is its log";
        EXPECT_FALSE(QFile::exists(data + kDatabase + "-shm"));
        EXPECT_EQ(tablesOf(data + kCopy), tablesOf(seeded().path)) << "every table is kept";
        const QString report = reportIn(data);
        EXPECT_TRUE(report.contains(damage.named)) << report.toStdString();
        EXPECT_TRUE(salvaged.out.contains(report.section("\n  ", 0, 0))) << "the same summary on the screen";
        EXPECT_TRUE(salvaged.out.contains("--use-salvaged"));

        const CommandRun used = runServer(data, "--use-salvaged");
        ASSERT_EQ(used.code, 0) << used.errors.toStdString();
        EXPECT_EQ(readFile(data + kDatabase + ".damaged"), damaged.file) << "set aside as it was found";
        EXPECT_EQ(readFile(data + kDatabase + ".damaged-wal"), damaged.log);
        EXPECT_FALSE(QFile::exists(data + kCopy));

        const QJsonObject salvage =
            recordOf(data, "salvages", QDir(data).entryList({"salvage-*.txt"}).value(0).mid(8, 18));
        const qint64 highest = salvage["highestId"].toInteger();
        EXPECT_GE(highest, 20000 + kNeighbours) << "the neighbours' wallets name their readers";
        EXPECT_GT(salvage["time"].toInteger(), 0);
        EXPECT_GT(recordOf(data, "counters", "users")["next"].toInteger(), highest);

        ServerProcess server(data);
        ASSERT_TRUE(server.start()) << server.errors().toStdString();
        const QString stranger = newVisitorId(QString("stranger of ") + damage.name);
        EXPECT_GT(stranger.toLongLong(), highest) << stranger.toStdString();
        EXPECT_FALSE(server.stop());
    }
}

// After each salvage that the operator accepts, the reader's receipts and purchase are sent again: none is credited or
// charged again, and the balance, wherever the reader can still read it, is what it was.
TEST(Salvage, NothingThatASalvageLostIsPaidOrChargedAgain) {
    prepareTheApp();
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(damage.name);
        Files damaged;
        const QString data = damagedData(damage, damaged);
        ASSERT_EQ(runServer(data, "--salvage").code, 0);
        ASSERT_EQ(runServer(data, "--use-salvaged").code, 0);
        ServerProcess server(data);
        ASSERT_TRUE(server.start()) << server.errors().toStdString();
        for (const Kept& receipt : seeded().receipts)
            EXPECT_NE(checkReceipt(addressedNow(receipt)), PayCode::kCredited);
        EXPECT_NE(buy(addressedNow(seeded().purchase)), PayCode::kSuccess);
        if (recordOf(data, "users", kReader).isEmpty())
            continue;
        EXPECT_EQ(readLedger().balance, seeded().ledger.balance) << server.errors().toStdString();
        EXPECT_FALSE(server.stop());
    }
}

// The reader's newest line in the ledger, as the balance that it gives.
qint64 newestLineOf(SqliteConnection& database, const QString& owner) {
    return database
        .run("SELECT json_extract(body, '$.balance') FROM ledger WHERE collection = 'walletLines' AND id > ?1 || '/' "
             "AND id < ?1 || '0' ORDER BY id DESC LIMIT 1",
             {owner})
        .value_or(SqliteConnection::Rows())
        .value(0)
        .value(0)
        .toLongLong();
}

// A wallet's row from an older copy of its page, or a wallet whose newest line was lost: the copy keeps the newer of
// the two, and gives the wallet a line of it when the line was lost, so that the row and its newest line agree; the
// report names the wallet.
TEST(Salvage, EachWalletKeepsTheNewerOfItsRowAndItsNewestLine) {
    prepareTheApp();
    const qint64 balance = seeded().ledger.balance;
    const struct {
        const char* what;
        QString damage;
    } cases[] = {
        {"a wallet older than its lines",
         "UPDATE records SET body = b, checksum = record_digest(collection, id, b) FROM (SELECT "
         "json_object('hundredths', "
         "json_extract(body, '$.balance')) AS b FROM ledger WHERE collection = 'walletLines' AND id = '9001/' || "
         "printf('%015d', 1)) WHERE collection = 'wallets' AND id = '9001'"},
        {"a wallet whose newest line was lost",
         "DELETE FROM ledger WHERE collection = 'walletLines' AND id = (SELECT max(id) FROM ledger WHERE collection = "
         "'walletLines' AND id LIKE '9001/%')"},
    };
    for (const auto& [what, damage] : cases) {
        SCOPED_TRACE(what);
        const QString data = dataHolding(what, seeded().files);
        {
            SqliteConnection database(data + kDatabase);
            server::Store::addDigest(database);
            const auto changed = database.run(damage + " RETURNING 1");
            ASSERT_TRUE(changed && changed->size() == 1);
        }
        ASSERT_EQ(runServer(data, "--salvage").code, 0);
        EXPECT_TRUE(reportIn(data).contains("wallets 9001: its row held")) << reportIn(data).toStdString();
        ASSERT_EQ(runServer(data, "--use-salvaged").code, 0);
        {
            SqliteConnection database(data + kDatabase);
            EXPECT_EQ(recordOf(data, "wallets", kReader)["hundredths"].toInteger(), balance);
            EXPECT_EQ(newestLineOf(database, kReader), balance) << "the row and its newest line agree";
        }
        ServerProcess server(data);
        ASSERT_TRUE(server.start()) << server.errors().toStdString();
        EXPECT_EQ(readLedger().balance, balance);
        EXPECT_FALSE(server.stop());
    }
}

// The ledger's records of a chapter and a receipt are lost while their rows stand: the copy's ledger takes both in
// from the rows, and counts them, so that its first start serves it and the chapter is never charged again. So is a
// chapter that a row holds only once the copy has rewritten it: a row kept as 1.0 is written back as 1, while the
// ledger names another chapter of the book that the row lacks. With nothing lost, it takes in no more than the
// wallets' lines.
TEST(Salvage, TheCopysLedgerTakesInWhatItsRowsShowAndItLacks) {
    prepareTheApp();
    const QString book = QString("%1/300").arg(kReader);
    // The first of the reader's two receipts.
    const QString receipt = "trial-1";
    const QString recorded = "INSERT INTO ledger (collection, id, body, time, checksum) VALUES ('bought', ?1, '{}', 1, "
                             "record_digest('bought', ?1, '{}', 1))";
    // Each change is a statement and its values, and changes one row.
    using Change = std::pair<QString, QStringList>;
    const struct {
        const char* what;
        QList<Change> changes;
        QStringList taken;
    } cases[] = {
        {"the ledger lacks a chapter and a receipt",
         {{"DELETE FROM ledger WHERE collection = 'bought' AND id = ?", {book + "/3004"}},
          {"DELETE FROM ledger WHERE collection = 'creditedReceipts' AND id = ?", {receipt}}},
         {"bought/3004", "creditedReceipts"}},
        {"a chapter that the rewritten row holds",
         {{"UPDATE records SET body = b, checksum = record_digest(collection, id, b) FROM (SELECT json_set(body, "
           "'$.chapters', json('[1.0, \"3004\"]')) AS b FROM records WHERE collection = 'purchases' AND id = ?1) "
           "WHERE collection = 'purchases' AND id = ?1",
           {book}},
          {recorded, {book + "/1.0"}},
          {recorded, {book + "/7"}}},
         {"bought/1"}},
        {"nothing is lost", {}, {}},
    };
    for (const auto& [what, changes, taken] : cases) {
        SCOPED_TRACE(what);
        const QString data = dataHolding(what, seeded().files);
        {
            SqliteConnection database(data + kDatabase);
            server::Store::addDigest(database);
            for (const auto& [change, values] : changes) {
                const auto changed = database.run(change + " RETURNING 1", values);
                ASSERT_TRUE(changed && changed->size() == 1) << change.toStdString();
            }
        }
        ASSERT_EQ(runServer(data, "--salvage").code, 0);
        ASSERT_EQ(runServer(data, "--use-salvaged").code, 0);
        {
            SqliteConnection database(data + kDatabase);
            for (const QString& record : taken) {
                const QString collection = record.section(u'/', 0, 0);
                const QString id = collection == "bought" ? book + u'/' + record.section(u'/', 1) : receipt;
                EXPECT_EQ(database.run("SELECT 1 FROM ledger WHERE collection = ? AND id = ?", {collection, id})
                              .value_or(SqliteConnection::Rows())
                              .size(),
                          1)
                    << id.toStdString();
            }
            const auto counted = database.run("SELECT json_extract(body, '$.records') FROM ledger WHERE collection = "
                                              "'ledgerTakenIn' ORDER BY time DESC LIMIT 1");
            ASSERT_TRUE(counted && counted->size() == 1);
            // With the first line of each neighbour's wallet, written into the file without one.
            EXPECT_EQ(counted->first().first().toInt(), kNeighbours + 1 + taken.size());
        }
        ServerProcess server(data);
        ASSERT_TRUE(server.start()) << server.errors().toStdString();
        EXPECT_NE(buy(addressedNow(seeded().purchase)), PayCode::kSuccess);
        EXPECT_EQ(readLedger().balance, seeded().ledger.balance);
        EXPECT_FALSE(server.stop());
    }
}

// A phone's row names the reader whose account, wallet and bill are gone, and the counter has gone back: the next
// visitor is given another id all the same.
TEST(Salvage, NoVisitorIsGivenAnIdThatAPhoneStillNames) {
    prepareTheApp();
    const QString data = dataHolding("phone-names-the-reader", seeded().files);
    {
        SqliteConnection database(data + kDatabase);
        server::Store::addDigest(database);
        database.run("DELETE FROM records WHERE collection IN ('users', 'wallets', 'billLines', 'purchases', "
                     "'buyRecords', 'buyLogLines', 'signIn', 'creditedReceipts') AND id LIKE '9001%'");
        database.run("UPDATE records SET body = ?1, checksum = record_digest(collection, id, ?1) WHERE collection = "
                     "'counters' AND id = 'users'",
                     {R"({"next":9001})"});
    }
    markSalvaged(data);
    ServerProcess server(data);
    ASSERT_TRUE(server.start()) << server.errors().toStdString();
    EXPECT_EQ(newVisitorId("a stranger's phone"), "9002");
    EXPECT_FALSE(server.stop());
}

// A reader who came after the log's first commit, whose rows lie only in frames that come after one that fails its
// check: the copy cannot hold them, but no newcomer is given that reader's id.
TEST(Salvage, NoVisitorIsGivenAnIdThatTheLogNamesPastAFrameThatFails) {
    prepareTheApp();
    const QString data = dataHolding("past-a-failing-frame", seeded().files);
    const qint64 late = 30001;
    Files files;
    {
        SqliteConnection database(data + kDatabase);
        server::Store::addDigest(database);
        const QString put =
            "INSERT INTO records (collection, id, body, checksum) VALUES (?1, ?2, ?3, record_digest(?1, "
            "?2, ?3)) ON CONFLICT (collection, id) DO UPDATE SET body = excluded.body, checksum = "
            "excluded.checksum";
        database.run("BEGIN");
        database.run(put, {"users", QString::number(late), R"({"nickname":"came late"})"});
        database.run(put, {"wallets", QString::number(late), R"({"hundredths":2000})"});
        database.run(put, {"counters", "users", QString(R"({"next":%1})").arg(late + 1)});
        database.run("COMMIT");
        // Read while the connection is open, before closing it folds the log into the file.
        files = {*readFile(data + kDatabase), *readFile(data + kDatabase + "-wal")};
    }
    constexpr qsizetype kFirstFramesPage = 32 + 24;
    files.log[kFirstFramesPage + 100] = char(files.log[kFirstFramesPage + 100] ^ 1);
    dataHolding("past-a-failing-frame", files);

    ASSERT_EQ(runServer(data, "--salvage").code, 0);
    ASSERT_EQ(runServer(data, "--use-salvaged").code, 0);
    EXPECT_TRUE(recordOf(data, "users", QString::number(late)).isEmpty()) << "no frame of the log is applied";
    EXPECT_GT(recordOf(data, "counters", "users")["next"].toInteger(), late);
    ServerProcess server(data);
    ASSERT_TRUE(server.start()) << server.errors().toStdString();
    EXPECT_GT(newVisitorId("a stranger's phone").toLongLong(), late);
    EXPECT_FALSE(server.stop());
}

// Killed once it had set the database aside, and before its log followed: run again, it ends what it began.
TEST(Salvage, AStartOnTheCopyCutShortIsFinishedByRunningItAgain) {
    prepareTheApp();
    Files damaged;
    const QString data = damagedData(kDamages[0], damaged);
    ASSERT_EQ(runServer(data, "--salvage").code, 0);
    ASSERT_TRUE(QFile::rename(data + kDatabase, data + kDatabase + ".damaged"));
    ServerProcess refused(data);
    EXPECT_FALSE(refused.start()) << "no start where the database was set aside";

    const CommandRun used = runServer(data, "--use-salvaged");
    ASSERT_EQ(used.code, 0) << used.errors.toStdString();
    EXPECT_EQ(readFile(data + kDatabase + ".damaged"), damaged.file);
    EXPECT_EQ(readFile(data + kDatabase + ".damaged-wal"), damaged.log);
    ServerProcess server(data);
    ASSERT_TRUE(server.start()) << server.errors().toStdString();
    EXPECT_FALSE(server.stop());
}

TEST(Salvage, StepsThatCannotBeTakenChangeNothingAndSayWhatToDo) {
    prepareTheApp();
    Files damaged;
    const QString data = damagedData(kDamages[0], damaged);
    const CommandRun early = runServer(data, "--use-salvaged");
    EXPECT_NE(early.code, 0);
    EXPECT_TRUE(early.errors.contains("--salvage")) << early.errors.toStdString();

    ASSERT_EQ(runServer(data, "--salvage").code, 0);
    // The database changed after the salvage: the copy is of another file.
    QByteArray changed = damaged.file;
    changed[changed.size() - 1] = char(changed.back() ^ 1);
    ASSERT_TRUE(writeFileAtomically(data + kDatabase, changed));
    const CommandRun stale = runServer(data, "--use-salvaged");
    EXPECT_NE(stale.code, 0);
    EXPECT_TRUE(stale.errors.contains("has changed since it was salvaged")) << stale.errors.toStdString();
    EXPECT_EQ(readFile(data + kDatabase), changed);
    EXPECT_TRUE(QFile::exists(data + kCopy));
    EXPECT_FALSE(QFile::exists(data + kDatabase + ".damaged"));

    const QString empty = scratchPath("no-database");
    QDir().mkpath(empty);
    const CommandRun nothing = runServer(empty, "--salvage");
    EXPECT_NE(nothing.code, 0);
    EXPECT_TRUE(nothing.errors.contains("nothing to salvage")) << nothing.errors.toStdString();
    EXPECT_FALSE(QFile::exists(empty + kCopy));
}

// A chapter, a whole book and a membership bought with beans, each of whose rows and records in the ledger lie on pages
// of their own, which are lost: only the key index and the bill still name them. The copy holds each as bought, so
// that each, sent again, is answered as bought and charged no more.
TEST(Salvage, EveryPurchaseThatWhatWasKeptNamesIsRestoredAsBought) {
    prepareTheApp();
    const QString data = dataHolding("purchases-lost-from-both-records", seeded().files);
    const Kept chapter = seeded().purchase;
    const Kept book{.params = spendParams({{"bookId", "400"}, {"buyType", "1"}, {"price", "30"}})};
    qint64 balance = 0;
    {
        // The neighbours' wallets get their lines, between which the purchases' records are placed below.
        SqliteConnection database(data + kDatabase);
        server::Store::addDigest(database);
        database.run("BEGIN");
        for (int wallet = 0; wallet < kNeighbours; ++wallet)
            database.run(
                "INSERT INTO ledger (rowid, collection, id, body, time, checksum) VALUES (?1, 'walletLines', "
                "?2, ?3, 1, record_digest('walletLines', ?2, ?3, 1))",
                {QString::number(kFirstNeighbourRow + kRowsApart * wallet),
                 QString("%1/%2").arg(20001 + wallet).arg(1, 15, 10, QChar(u'0')),
                 QString(R"({"change":%1,"balance":%1,"note":"%2"})").arg(100 + wallet).arg(QString(60, u'n'))});
        addWalletLine(database, QString::number(20001 + kNeighbours), 1, 7777);
        database.run("COMMIT");
    }
    {
        ServerProcess server(data);
        ASSERT_TRUE(server.start()) << server.errors().toStdString();
        ASSERT_EQ(buy(addressedNow(book)), PayCode::kSuccess);
        ASSERT_EQ(buyMembership(membershipWithBeans("12", "1", "0")), PayCode::kSuccess);
        balance = readLedger().balance;
        ASSERT_FALSE(server.stop());
    }
    {
        // The purchases' records are placed between the neighbours' lines, on pages of their own; their rows among the
        // records too.
        SqliteConnection database(data + kDatabase);
        server::Store::addDigest(database);
        // No row leaves its bytes behind where it lay before.
        database.run("PRAGMA secure_delete = ON");
        database.run("BEGIN");
        const QString apart = "UPDATE %1 SET rowid = ?1 + (SELECT count(*) FROM %1 AS o WHERE o.collection = "
                              "%1.collection AND o.id < %1.id) WHERE collection = ?2";
        const auto place = [&](const char* table, const char* collection, int neighbour) {
            database.run(QString(apart).arg(table),
                         {QString::number(kFirstNeighbourRow + kRowsApart * neighbour + 1), collection});
        };
        place("ledger", "bought", 40);
        place("ledger", "membershipOrders", 100);
        place("records", "purchases", 100);
        place("records", "membershipOrders", 103);
        database.run("COMMIT");
    }
    QByteArray file = *readFile(data + kDatabase);
    const QList<qsizetype> pages = pagesHolding(file, {"purchases9001/", "bought9001/", "membershipOrders9001/"});
    EXPECT_FALSE(std::ranges::any_of(pagesHolding(file, {"devices", "users9001", "wallets9001"}), [&](qsizetype page) {
        return pages.contains(page);
    })) << "away from the reader's account";
    zero(file, pages);
    ASSERT_TRUE(writeFileAtomically(data + kDatabase, file));

    ASSERT_EQ(runServer(data, "--salvage").code, 0);
    const QString report = reportIn(data);
    const QString restored = report.section("Restored as bought", 1);
    for (const char* key :
         {"bought 9001/300/3004, named by the key index", "bought 9001/400/*, named by", "membershipOrders 9001/"})
        EXPECT_TRUE(restored.contains(key)) << key << "\n" << report.toStdString();
    ASSERT_EQ(runServer(data, "--use-salvaged").code, 0);
    {
        // The app names each membership order by the moment it sends it, so that the same order is sent again only
        // within a second: both of its records are there for it.
        SqliteConnection database(data + kDatabase);
        for (const char* table : {"records", "ledger"})
            EXPECT_EQ(database
                          .run(QString("SELECT count(*) FROM %1 WHERE collection = 'membershipOrders' AND "
                                       "json_extract(body, '$.restored')")
                                   .arg(table))
                          .value_or(SqliteConnection::Rows()),
                      SqliteConnection::Rows{{"1"}})
                << table;
    }
    ServerProcess server(data);
    ASSERT_TRUE(server.start()) << server.errors().toStdString();
    EXPECT_EQ(buy(addressedNow(chapter)), SpendCode::kChapterBought);
    EXPECT_EQ(buy(addressedNow(book)), SpendCode::kBookBought);
    EXPECT_EQ(readLedger().balance, balance) << "nothing is charged again";
    EXPECT_FALSE(server.stop());
}

// Both records of the chapter deleted outright, so that no index holds their keys any more. The reader's purchase
// records still list the chapter; without them, the bill and the purchase log still count a chapter of the book as
// paid for, without naming it. Either way the chapter asked for again is the reader's, as bought, and stays so, and no
// chapter more is given.
TEST(Salvage, AChapterThatOnlyThePurchaseRecordsOrTheBillNameIsGivenAsBought) {
    prepareTheApp();
    using Row = std::tuple<const char*, const char*, const char*>;
    const struct {
        const char* what;
        QList<Row> lost;
        const char* restored;
    } cases[] = {
        {"named by the purchase records",
         {{"records", "purchases", "9001/300"}, {"ledger", "bought", "9001/300/3004"}},
         "bought 9001/300/3004, named by buyRecords 9001: restored its row and its ledger record"},
        {"counted by the bill",
         {{"records", "purchases", "9001/300"},
          {"ledger", "bought", "9001/300/3004"},
          {"records", "buyRecords", "9001"}},
         "restored the count of chapters paid for that nothing names (1)"},
    };
    for (const auto& [what, lost, restored] : cases) {
        SCOPED_TRACE(what);
        const QString data = dataHolding(what, seeded().files);
        {
            SqliteConnection database(data + kDatabase);
            database.run("PRAGMA secure_delete = ON");
            for (const auto& [table, collection, id] : lost) {
                const auto removed = database.run(
                    QString("DELETE FROM %1 WHERE collection = ? AND id = ? RETURNING 1").arg(table), {collection, id});
                ASSERT_TRUE(removed && removed->size() == 1) << collection;
            }
        }
        ASSERT_EQ(runServer(data, "--salvage").code, 0);
        EXPECT_TRUE(reportIn(data).contains(restored)) << reportIn(data).toStdString();
        ASSERT_EQ(runServer(data, "--use-salvaged").code, 0);
        {
            ServerProcess server(data);
            ASSERT_TRUE(server.start()) << server.errors().toStdString();
            for (int time = 0; time < 2; ++time)
                EXPECT_EQ(buy(addressedNow(seeded().purchase)), SpendCode::kChapterBought);
            EXPECT_EQ(readLedger().balance, seeded().ledger.balance) << "nothing is charged again";
            EXPECT_FALSE(server.stop());
        }
        const QJsonObject row = recordOf(data, "purchases", "9001/300");
        EXPECT_EQ(row["chapters"].toArray(), QJsonArray{"3004"});
        EXPECT_EQ(row["paidUnnamed"].toInteger(), 0) << "no chapter more is given";
    }
}

} // namespace
} // namespace pelio::test
