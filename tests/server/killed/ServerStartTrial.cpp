// The real server's start on data directories that went wrong as they do in use: old collection files put back beside
// a live database, a first start on a full disk, half-written collection files, a salvage cut short, a damaged tree, a
// lock left behind, a database that cannot be written and a row that cannot be read; and the server killed at every
// point of a start that takes in old collections and of one that salvages a damaged database. Each start ends with all
// the data that could be read, or refuses with a message; none serves a partial or empty ledger.
#include "server/killed/ServerTrial.h"

#include "server/Store.h"

#include "Modules/Payment/PayCodes.h"

#include "CommonLibs/Database/SqliteConnection.h"
#include "Platform/System/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QtEndian>

#include <sys/stat.h>

namespace pelio::test {
namespace {

constexpr const char* kDatabase = "/server.db";
// More points than any start has; a trial that reaches it never saw its start end.
constexpr qint64 kMostPoints = 5000;

// The data of the app's reader, who has recharged once, made through the server's own requests.
Ledger makeReader(const QString& directory) {
    ServerProcess server(directory);
    EXPECT_TRUE(server.start());
    EXPECT_TRUE(activateTheReader());
    recharge("com.pelio.beans.6", "6");
    const Ledger ledger = readLedger();
    EXPECT_FALSE(server.stop());
    return ledger;
}

// The same data as the server before the database kept it: one JSON file for each collection.
void writeAsCollectionFiles(const QString& from, const QString& to) {
    QMap<QString, QJsonObject> collections;
    SqliteConnection database(from + kDatabase);
    for (const QStringList& row :
         database.run("SELECT collection, id, body FROM records").value_or(SqliteConnection::Rows()))
        collections[row[0]].insert(row[1], QJsonDocument::fromJson(row[2].toUtf8()).object());
    QDir().mkpath(to);
    for (const auto& [name, objects] : collections.asKeyValueRange())
        ASSERT_TRUE(writeFileAtomically(to + u'/' + name + ".json", QJsonDocument(objects).toJson()));
}

struct Found {
    QByteArray file;
    QByteArray log;
};

constexpr int kOtherWallets = 150;
const QString kChangedWallet = QString::number(20001);
constexpr int kChangedHundredths = 7777;

// Gives the reader 150 neighbours, in the file.
void addNeighbours(const QString& directory) {
    SqliteConnection database(directory + kDatabase);
    server::Store::addDigest(database);
    database.run("BEGIN");
    for (int wallet = 0; wallet < kOtherWallets; ++wallet)
        database.run("INSERT INTO records VALUES ('wallets', ?1, ?2, record_digest('wallets', ?1, ?2))",
                     {QString::number(20001 + wallet),
                      QString(R"({"hundredths":%1,"note":"%2"})").arg(100 + wallet).arg(QString(60, u'n'))});
    database.run("COMMIT");
}

// Gives the reader 150 neighbours, changes one of their wallets in the write-ahead log, and flips the first 64 bytes
// of the root page of the records in the file, which then holds every row but can no longer be sought through. What
// the directory holds after.
Found damageTheRecordsRoot(const QString& directory) {
    const QString path = directory + kDatabase;
    addNeighbours(directory);
    Found found;
    qint64 root = 0;
    {
        // Read while the connection is open, before closing it folds the log into the file.
        SqliteConnection database(path);
        server::Store::addDigest(database);
        root = database.run("SELECT rootpage FROM sqlite_master WHERE name = 'records'")->first().first().toLongLong();
        database.run("UPDATE records SET body = ?1, checksum = record_digest(collection, id, ?1) WHERE collection = "
                     "'wallets' AND id = ?2",
                     {QString(R"({"hundredths":%1,"note":"%2"})").arg(kChangedHundredths).arg(QString(60, u'c')),
                      kChangedWallet});
        found = {*readFile(path), *readFile(path + "-wal")};
    }
    constexpr qsizetype kPageSize = 4096;
    EXPECT_GT(found.log.size(), 32) << "the change is in the log";
    for (qsizetype at = (root - 1) * kPageSize; at < (root - 1) * kPageSize + 64; ++at)
        found.file[at] = static_cast<char>(~found.file[at]);
    EXPECT_TRUE(writeFileAtomically(path, found.file));
    EXPECT_TRUE(writeFileAtomically(path + "-wal", found.log));
    removePath(path + "-shm");
    return found;
}

QJsonObject walletOf(const QString& directory, const QString& id) {
    return QJsonDocument::fromJson(recordsOf(directory).value("wallets/" + id).toUtf8()).object();
}

// What the server on `directory` tells the reader.
Ledger readLedgerOf(const QString& directory) {
    ServerProcess server(directory);
    EXPECT_TRUE(server.start()) << server.errors().toStdString();
    const Ledger ledger = readLedger();
    EXPECT_FALSE(server.stop());
    return ledger;
}

void expectSameLedger(const Ledger& ledger, const Ledger& expected, const char* when) {
    EXPECT_TRUE(sameLedger(ledger, expected)) << when << "\nexpected " << expected.describe().toStdString()
                                              << "\nread     " << ledger.describe().toStdString();
}

class ServerStart : public testing::Test {
protected:
    void SetUp() override { prepareTheApp(); }
};

TEST_F(ServerStart, OldCollectionFilesBesideALiveDatabaseAreSetAsideUnread) {
    const QString made = scratchPath("made");
    const Ledger before = makeReader(made);
    const QString old = scratchPath("old");
    writeAsCollectionFiles(made, old);
    const QString data = scratchPath("data");
    ASSERT_TRUE(copyDirectory(old, data));

    Ledger recharged;
    {
        ServerProcess server(data);
        ASSERT_TRUE(server.start()) << server.errors().toStdString();
        expectSameLedger(readLedger(), before, "taken in");
        recharge("com.pelio.beans.6", "6");
        recharged = readLedger();
        ASSERT_EQ(recharged.balance, before.balance + 60000);
        EXPECT_FALSE(server.stop());
    }
    // An older server run once, or a backup restored, puts its wallets back.
    ASSERT_TRUE(QFile::copy(old + "/wallets.json", data + "/wallets.json"));
    for (const char* start : {"first", "second"}) {
        ServerProcess server(data);
        ASSERT_TRUE(server.start()) << server.errors().toStdString();
        expectSameLedger(readLedger(), recharged, start);
        EXPECT_FALSE(server.stop());
        if (QString(start) == "first")
            EXPECT_TRUE(server.errors().contains("wallets.json lay beside a database that holds data already"))
                << server.errors().toStdString();
    }
    EXPECT_TRUE(QFile::exists(data + "/collections-before-database/wallets.json"));
    EXPECT_EQ(readFile(data + "/collections-before-database/wallets-2.json"), readFile(old + "/wallets.json"))
        << "kept under a name of its own";
}

TEST_F(ServerStart, AFirstStartThatCannotTakeInTheCollectionsRefusesAndHandsOutNoId) {
    const QString made = scratchPath("made");
    const Ledger before = makeReader(made);
    const QString data = scratchPath("data");
    writeAsCollectionFiles(made, data);
    // More than fits below the limit, beside the files of the reader's own data.
    QJsonObject archive;
    for (int line = 0; line < 600; ++line)
        archive.insert(QString::number(line), QJsonObject{{"text", QString(200, u'a')}});
    ASSERT_TRUE(writeFileAtomically(data + "/archive.json", QJsonDocument(archive).toJson()));

    {
        ServerProcess server(data);
        server.limitFileSize(64 * 1024);
        EXPECT_FALSE(server.start());
        EXPECT_TRUE(server.hasRefused());
        EXPECT_TRUE(server.errors().contains("could not be taken into the database")) << server.errors().toStdString();
    }
    EXPECT_TRUE(recordsOf(data).isEmpty());
    EXPECT_TRUE(QFile::exists(data + "/wallets.json")) << "read again at the next start";

    ServerProcess server(data);
    ASSERT_TRUE(server.start()) << server.errors().toStdString();
    expectSameLedger(readLedger(), before, "once there is room");
}

TEST_F(ServerStart, ACollectionFileThatCannotBeReadStopsTheStartAndIsNamed) {
    const QString made = scratchPath("made");
    const Ledger before = makeReader(made);
    const QString old = scratchPath("old");
    writeAsCollectionFiles(made, old);

    const struct {
        const char* name;
        // What the file holds in place of what it held.
        std::function<QByteArray(const QByteArray& whole)> spoil;
    } cases[] = {
        {"wallets.json", [](const QByteArray& whole) { return whole.first(whole.size() / 2); }},
        {"users.json", [](const QByteArray& whole) { return whole.first(whole.size() / 2); }},
        // Parses, but a balance where the wallet's object should be would be taken in as an empty wallet.
        {"wallets.json", [](const QByteArray&) { return QString(R"({"%1": 57700})").arg(userId()).toUtf8(); }},
    };
    for (const auto& [name, spoil] : cases) {
        const QString data = scratchPath(QString("data-%1-%2").arg(name).arg(&spoil - &cases[0].spoil));
        ASSERT_TRUE(copyDirectory(old, data));
        const QByteArray whole = *readFile(old + u'/' + name);
        ASSERT_TRUE(writeFileAtomically(data + u'/' + name, spoil(whole)));
        {
            ServerProcess server(data);
            EXPECT_FALSE(server.start()) << name;
            EXPECT_TRUE(server.hasRefused()) << name;
            EXPECT_TRUE(server.errors().contains(QString("%1/%2 cannot be read").arg(data, name)))
                << server.errors().toStdString();
        }
        EXPECT_TRUE(recordsOf(data).isEmpty()) << name;

        ASSERT_TRUE(writeFileAtomically(data + u'/' + name, whole));
        ServerProcess server(data);
        ASSERT_TRUE(server.start()) << server.errors().toStdString();
        expectSameLedger(readLedger(), before, name);
        EXPECT_FALSE(server.stop());
    }
}

TEST_F(ServerStart, ASalvagedCopyLeftByAKilledStartTakesItsPlace) {
    const QString made = scratchPath("made");
    const Ledger before = makeReader(made);
    const QByteArray garbage(8192, '\x17');
    const struct {
        const char* left;
        bool hasDamaged;
        bool hasSalvaged;
        bool starts;
    } cases[] = {
        {"the damaged file still in its place", true, true, true},
        {"the damaged file set aside already", false, true, true},
        {"nothing in the damaged file's place", false, false, false},
    };
    for (const auto& [left, hasDamaged, hasSalvaged, starts] : cases) {
        const QString data = scratchPath(QString("data-") + left);
        QDir().mkpath(data);
        if (hasSalvaged)
            ASSERT_TRUE(QFile::copy(made + kDatabase, data + kDatabase + ".salvaged"));
        ASSERT_TRUE(writeFileAtomically(data + kDatabase + (hasDamaged ? "" : ".damaged"), garbage));

        ServerProcess server(data);
        ASSERT_EQ(server.start(), starts) << left << "\n" << server.errors().toStdString();
        if (starts) {
            expectSameLedger(readLedger(), before, left);
            EXPECT_FALSE(server.stop());
        } else {
            EXPECT_TRUE(server.hasRefused());
            EXPECT_TRUE(server.errors().contains("move " + data + "/server.db.damaged away"))
                << server.errors().toStdString();
            EXPECT_FALSE(QFile::exists(data + kDatabase)) << "no empty database is made";
        }
        EXPECT_EQ(readFile(data + kDatabase + ".damaged"), garbage) << left;
    }
}

TEST_F(ServerStart, ASalvageReadsEveryPageAndKeepsTheDamagedFileAsItWasFound) {
    const QString data = scratchPath("data");
    const Ledger before = makeReader(data);
    const Found found = damageTheRecordsRoot(data);

    ServerProcess server(data);
    ASSERT_TRUE(server.start()) << server.errors().toStdString();
    expectSameLedger(readLedger(), before, "salvaged");
    EXPECT_FALSE(server.stop());
    int wallets = 0;
    for (const QString& key : recordsOf(data).keys())
        wallets += key.startsWith("wallets/") ? 1 : 0;
    EXPECT_EQ(wallets, kOtherWallets + 1) << "the reader's own and the neighbours'";
    EXPECT_EQ(walletOf(data, kChangedWallet)["hundredths"], kChangedHundredths) << "as the log left it";
    EXPECT_EQ(readFile(data + kDatabase + ".damaged"), found.file);
    EXPECT_EQ(readFile(data + kDatabase + ".damaged-wal"), found.log);
}

constexpr qsizetype kPageSize = 4096;

struct Seeded {
    Ledger ledger;
    QList<RecordRow> records;
    // The database, its log folded into it.
    QByteArray file;
};

// The reader and the neighbours, as the server tells the reader of them and as they lie in the database.
Seeded seedReaderAndNeighbours(const QString& directory) {
    makeReader(directory);
    addNeighbours(directory);
    Seeded seeded{.ledger = readLedgerOf(directory), .records = recordRowsOf(directory)};
    seeded.file = readFile(directory + kDatabase).value_or(QByteArray());
    EXPECT_FALSE(QFile::exists(directory + kDatabase + "-wal"));
    return seeded;
}

// A data directory whose database is `bytes`.
QString dataWith(const QString& name, const QByteArray& bytes) {
    const QString data = scratchPath(name);
    QDir(data).removeRecursively();
    QDir().mkpath(data);
    EXPECT_TRUE(writeFileAtomically(data + kDatabase, bytes));
    return data;
}

qsizetype walletsIn(const QString& directory) {
    const QStringList keys = recordsOf(directory).keys();
    return std::ranges::count_if(keys, [](const QString& key) { return key.startsWith("wallets/"); });
}

// A leaf page holds some 37 of the neighbours' wallets.
constexpr int kWalletsOnAPage = 40;

// A copy or a backup that stopped early: SQLite refuses a file whose header counts more pages than it holds. What
// is left of the cut page is lost with it; a cut that takes most of the pages refuses the start.
TEST_F(ServerStart, ADatabaseCutShortKeepsEveryWholePageOrRefuses) {
    const QString made = scratchPath("made");
    const auto [before, records, whole] = seedReaderAndNeighbours(made);
    ASSERT_EQ(whole.size() % kPageSize, 0);
    ASSERT_GT(whole.size(), 8 * kPageSize);
    const struct {
        const char* cut;
        qsizetype size;
        bool starts;
    } cases[] = {
        {"by a byte", whole.size() - 1, true},
        {"by a page and a byte", whole.size() - kPageSize - 1, true},
        {"at a page boundary", whole.size() - kPageSize, true},
        {"to a third", whole.size() / 3 + 100, false},
    };
    for (const auto& [cut, size, starts] : cases) {
        const QString data = dataWith(QString("cut ") + cut, whole.first(size));
        ServerProcess server(data);
        ASSERT_EQ(server.start(), starts) << cut << "\n" << server.errors().toStdString();
        if (starts) {
            expectSameLedger(readLedger(), before, cut);
            EXPECT_FALSE(server.stop());
            EXPECT_GE(walletsIn(data), kOtherWallets + 1 - 2 * kWalletsOnAPage) << cut << "\n"
                                                                                << server.errors().toStdString();
            EXPECT_EQ(unnamedLosses(records, data, server.errors()), QStringList()) << cut;
            EXPECT_TRUE(readFile(data + kDatabase + ".damaged") == whole.first(size)) << cut;
            continue;
        }
        EXPECT_TRUE(server.hasRefused()) << cut;
        EXPECT_TRUE(server.errors().contains(data + kDatabase + " is damaged, and too little of it can be read"))
            << server.errors().toStdString();
        EXPECT_TRUE(server.errors().contains("move it away to start with no data")) << server.errors().toStdString();
        EXPECT_TRUE(readFile(data + kDatabase) == whole.first(size)) << "left as it was";
        EXPECT_FALSE(QFile::exists(data + kDatabase + ".damaged"));
        ServerProcess again(data);
        EXPECT_FALSE(again.start()) << "nor at the next start";
    }
}

// The schema lies on the first page. A byte changed in its cell pointers, or in the statement of an index, leaves
// SQLite unable to read it, while every row still lies on its page.
TEST_F(ServerStart, ADamagedFirstPageLosesNoReader) {
    const QString made = scratchPath("made");
    const auto [before, records, whole] = seedReaderAndNeighbours(made);
    constexpr qsizetype kTreeHeader = 100;
    const qsizetype pointers = kTreeHeader + (whole[kTreeHeader] == 0x0d ? 8 : 12);
    const qsizetype index = whole.indexOf("CREATE INDEX");
    ASSERT_GT(index, 0);
    ASSERT_LT(index, kPageSize) << "on the first page";
    const struct {
        const char* damage;
        qsizetype at;
        char byte;
    } cases[] = {
        {"the first cell pointer", pointers, '\x5a'},
        {"the second cell pointer", pointers + 3, '\x5a'},
        {"the last cell pointer", pointers + 2 * (qFromBigEndian<quint16>(whole.constData() + kTreeHeader + 3) - 1),
         '\x0f'},
        {"the statement of an index", index + 9, '#'},
    };
    for (const auto& [damage, at, byte] : cases) {
        QByteArray bytes = whole;
        bytes[at] = static_cast<char>(at == index + 9 ? byte : bytes[at] ^ byte);
        const QString data = dataWith(QString("first page ") + damage, bytes);
        ServerProcess server(data);
        ASSERT_TRUE(server.start()) << damage << "\n" << server.errors().toStdString();
        expectSameLedger(readLedger(), before, damage);
        EXPECT_FALSE(server.stop());
        EXPECT_EQ(walletsIn(data), kOtherWallets + 1) << damage;
        EXPECT_EQ(unnamedLosses(records, data, QString()), QStringList()) << damage;
    }
}

// A child pointer of the root that leads back to the root: the page it led to is read all the same, as a page that
// no tree reaches.
TEST_F(ServerStart, ATreeThatLoopsIsReadOncePerPage) {
    const QString made = scratchPath("made");
    const auto [before, records, bytes] = seedReaderAndNeighbours(made);
    const qint64 root = SqliteConnection(made + kDatabase)
                            .run("SELECT rootpage FROM sqlite_master WHERE name = 'records'")
                            ->first()
                            .first()
                            .toLongLong();
    const qsizetype page = (root - 1) * kPageSize;
    ASSERT_EQ(bytes[page], 0x05) << "an interior page";
    for (const char* pointer : {"the first child", "the rightmost child"}) {
        QByteArray looped = bytes;
        const qsizetype at = QString(pointer) == "the first child"
                                 ? page + qFromBigEndian<quint16>(bytes.constData() + page + 12)
                                 : page + 8;
        qToBigEndian<quint32>(static_cast<quint32>(root), looped.data() + at);
        const QString data = dataWith(QString("loop ") + pointer, looped);
        ServerProcess server(data);
        ASSERT_TRUE(server.start()) << pointer << "\n" << server.errors().toStdString();
        expectSameLedger(readLedger(), before, pointer);
        EXPECT_FALSE(server.stop());
        EXPECT_EQ(unnamedLosses(records, data, server.errors()), QStringList()) << pointer;
        EXPECT_EQ(walletsIn(data), kOtherWallets + 1) << pointer;
    }
}

TEST_F(ServerStart, TheLockEndsWithItsServer) {
    const QString data = scratchPath("data");
    QDir().mkpath(data);
    // What a server killed as it made its lock file left.
    ASSERT_TRUE(writeFileAtomically(data + "/server.lock", {}));
    // Ended with SIGKILL.
    auto first = std::make_unique<ServerProcess>(data);
    ASSERT_TRUE(first->start()) << first->errors().toStdString();
    {
        ServerProcess second(data);
        EXPECT_FALSE(second.start());
        EXPECT_TRUE(second.hasRefused());
        EXPECT_TRUE(second.errors().contains(data + " is in use by another server")) << second.errors().toStdString();
    }
    first.reset();
    ServerProcess again(data);
    EXPECT_TRUE(again.start()) << again.errors().toStdString();
}

TEST_F(ServerStart, ADatabaseThatCanBeReadButNotWrittenRefusesTheStart) {
    const QString data = scratchPath("data");
    makeReader(data);
    ASSERT_EQ(::chmod(QFile::encodeName(data + kDatabase).constData(), 0444), 0);

    ServerProcess server(data);
    server.keepToFileModes();
    EXPECT_FALSE(server.start());
    EXPECT_TRUE(server.hasRefused());
    EXPECT_TRUE(server.errors().contains(data + kDatabase + " can be read but not written"))
        << server.errors().toStdString();
}

TEST_F(ServerStart, ARowThatCannotBeReadFailsItsRequestAndIsNamed) {
    const QString data = scratchPath("data");
    makeReader(data);
    SqliteConnection(data + kDatabase)
        .run("UPDATE records SET body = '{\"hundredths\": 6' WHERE collection = 'wallets' AND id = ?", {userId()});

    ServerProcess server(data);
    ASSERT_TRUE(server.start()) << server.errors().toStdString();
    const Outcome account = call([](PayCompletion done) {
        PelioPaySDK::getUserAccountInfoWithParams(purchaseSharedParams(true), std::move(done));
    });
    EXPECT_NE(account.code, 200) << "not the balance of a new reader";
    EXPECT_FALSE(server.stop());
    EXPECT_TRUE(server.errors().contains(QString("The record %1 of wallets cannot be read").arg(userId())))
        << server.errors().toStdString();
}

// The reader's data after one recharge, and the store's receipt of it as the app would send it again.
struct Recharged {
    Ledger ledger;
    Kept receipt;
    // The store's id of the payment, under which the server keeps that it was credited.
    QString transaction;
};

Recharged makeRechargedReader(const QString& directory) {
    ServerProcess server(directory);
    EXPECT_TRUE(server.start());
    EXPECT_TRUE(activateTheReader());
    Recharged made{.receipt = paidAtTheStore("com.pelio.beans.6", "6")};
    EXPECT_EQ(checkReceipt(made.receipt), PayCode::kCredited);
    made.ledger = readLedger();
    EXPECT_FALSE(server.stop());
    const auto credited = SqliteConnection(directory + kDatabase)
                              .run("SELECT id FROM records WHERE collection = 'creditedReceipts'")
                              .value_or(SqliteConnection::Rows());
    EXPECT_EQ(credited.size(), 1);
    made.transaction = credited.value(0).value(0);
    return made;
}

// Where the file holds the receipt's key: in the row, where the body follows it, or in the key index.
enum class KeyCopy { Row, Index };

qsizetype keyAt(const QByteArray& file, const QString& receipt, KeyCopy copy) {
    const QByteArray key = "creditedReceipts" + receipt.toUtf8();
    for (qsizetype at = file.indexOf(key); at >= 0; at = file.indexOf(key, at + 1)) {
        const bool isRow = file.mid(at + key.size(), 1) == "{";
        if (isRow == (copy == KeyCopy::Row))
            return at;
    }
    return -1;
}

// Changes one byte of the file, as a disk that rots does, leaving the checksums of its pages to nobody.
void rot(const QString& path, qsizetype at) {
    QByteArray file = *readFile(path);
    ASSERT_GE(at, 0);
    ASSERT_LT(at, file.size());
    file[at] = '\xff';
    ASSERT_TRUE(writeFileAtomically(path, file));
}

TEST_F(ServerStart, ARottedKeyNeverLetsAReceiptBeCreditedAgain) {
    // "creditedReceipts" is 16 bytes; the 12th is the "e" of "Receipts".
    constexpr qsizetype kInCollection = 11;
    const struct {
        const char* what;
        KeyCopy copy;
        qsizetype offset;
        const char* said;
    } cases[] = {
        {"a byte of the key in the index", KeyCopy::Index, kInCollection, "they are built again"},
        {"a byte of the collection in the row", KeyCopy::Row, kInCollection, "its check proves the key"},
        {"a byte of the id in the row", KeyCopy::Row, 16 + 2, "its check proves the key"},
    };
    const QString original = scratchPath("made");
    const Recharged made = makeRechargedReader(original);
    const QString receipt = made.transaction;
    for (const auto& [what, copy, offset, said] : cases) {
        const QString data = scratchPath(QString("data-") + what);
        ASSERT_TRUE(copyDirectory(original, data));
        rot(data + kDatabase, keyAt(*readFile(data + kDatabase), receipt, copy) + offset);
        ASSERT_EQ(SqliteConnection(data + kDatabase).run("PRAGMA quick_check"), SqliteConnection::Rows{{"ok"}})
            << "the damage that the check of the trees does not see";

        for (const char* start : {"the first start", "the next"}) {
            ServerProcess server(data);
            ASSERT_TRUE(server.start()) << what << "\n" << server.errors().toStdString();
            EXPECT_EQ(checkReceipt(addressedNow(made.receipt)), PayCode::kReceiptUsed)
                << what << ", " << start << ": the receipt is known as credited";
            expectSameLedger(readLedger(), made.ledger, what);
            EXPECT_FALSE(server.stop());
            if (QString(start) == "the first start")
                EXPECT_TRUE(server.errors().contains(said)) << what << "\n" << server.errors().toStdString();
        }
    }
}

TEST_F(ServerStart, ARottedRowIsDamageEveryStartNeverAMissingRow) {
    const QString data = scratchPath("data");
    const Recharged made = makeRechargedReader(data);
    const QString receipt = made.transaction;
    // Both the collection and the body of the receipt's row: no key that the index held proves itself.
    const QByteArray file = *readFile(data + kDatabase);
    const qsizetype row = keyAt(file, receipt, KeyCopy::Row);
    rot(data + kDatabase, row + 11);
    rot(data + kDatabase, row + 16 + receipt.size() + 3);

    for (const char* start : {"the first start", "the next"}) {
        ServerProcess server(data);
        ASSERT_TRUE(server.start()) << server.errors().toStdString();
        EXPECT_NE(checkReceipt(addressedNow(made.receipt)), PayCode::kCredited) << start;
        EXPECT_EQ(readLedger().balance, made.ledger.balance) << start << ": credited once";
        EXPECT_FALSE(server.stop());
        EXPECT_TRUE(server.errors().contains("fails its check")) << server.errors().toStdString();
        EXPECT_TRUE(server.errors().contains("cannot be told apart from the damaged row"))
            << start << "\n"
            << server.errors().toStdString();
    }
}

TEST_F(ServerStart, ARowWhoseBodyRottedFailsItsRequests) {
    const QString data = scratchPath("data");
    makeReader(data);
    const QByteArray file = *readFile(data + kDatabase);
    const qsizetype wallet = file.indexOf(("wallets" + userId() + "{").toUtf8());
    ASSERT_GE(wallet, 0);
    // A digit of the balance: the body still parses, and only its check tells.
    const qsizetype digit = file.indexOf(':', wallet) + 1;
    ASSERT_TRUE(QChar(file[digit]).isDigit());
    QByteArray rotted = file;
    rotted[digit] = file[digit] == '9' ? '1' : '9';
    ASSERT_TRUE(writeFileAtomically(data + kDatabase, rotted));

    ServerProcess server(data);
    ASSERT_TRUE(server.start()) << server.errors().toStdString();
    const Outcome account = call([](PayCompletion done) {
        PelioPaySDK::getUserAccountInfoWithParams(purchaseSharedParams(true), std::move(done));
    });
    EXPECT_NE(account.code, 200) << "neither the rotted balance nor a new reader's";
    EXPECT_FALSE(server.stop());
    EXPECT_TRUE(
        server.errors().contains(QString("The record %1 of wallets cannot be read: it fails its check").arg(userId())))
        << server.errors().toStdString();
}

// A start that the server is killed in, at every point in turn, and started again on what it left.
struct KilledStartKind {
    const char* name;
    // Turns the reader's data into the directory that the start begins on.
    std::function<void(const QString& made, const QString& start)> make;
};

const KilledStartKind kKilledStarts[] = {
    {"TakingInCollectionFiles", writeAsCollectionFiles},
    {"SalvagingADamagedDatabase",
     [](const QString& made, const QString& start) {
         ASSERT_TRUE(copyDirectory(made, start));
         damageTheRecordsRoot(start);
     }},
};

void PrintTo(const KilledStartKind& kind, std::ostream* stream) {
    *stream << kind.name;
}

class KilledStart : public testing::TestWithParam<KilledStartKind> {};

TEST_P(KilledStart, EndsWithAllThatCouldBeReadWhereverTheServerDies) {
    const KilledStartKind& kind = GetParam();
    SharedPoints points;
    ASSERT_TRUE(points.isMapped());
    prepareTheApp();
    const QString made = scratchPath("made");
    const Ledger reader = makeReader(made);
    const QString start = scratchPath("start");
    kind.make(made, start);

    // What an undisturbed start leaves, before any request changes it.
    const QString data = scratchPath("data");
    QMap<QString, QString> expectedRecords;
    Ledger expected;
    {
        ASSERT_TRUE(copyDirectory(start, data));
        ServerProcess server(data, &points);
        ASSERT_TRUE(server.start()) << server.errors().toStdString();
        expectedRecords = recordsOf(data);
        expected = readLedger();
        ASSERT_FALSE(server.stop());
    }
    expectSameLedger(expected, reader, "undisturbed");

    QStringList faults;
    qint64 target = 1;
    for (; target <= kMostPoints; ++target) {
        ASSERT_TRUE(copyDirectory(start, data));
        {
            ServerProcess killed(data, &points);
            points.arm(target);
            const bool listened = killed.start();
            points.disarm();
            if (points.count() < target) {
                EXPECT_TRUE(listened) << killed.errors().toStdString();
                break;
            }
            if (!killed.wasKilled())
                faults.append(QString("point %1: the server outlived it").arg(target));
        }
        ServerProcess again(data, &points);
        if (!again.start()) {
            faults.append(QString("point %1: no start again: %2").arg(target).arg(again.errors()));
            continue;
        }
        if (const QMap<QString, QString> records = recordsOf(data); records != expectedRecords)
            faults.append(QString("point %1: %2 records unlike the %3 of an undisturbed start")
                              .arg(target)
                              .arg(records.size())
                              .arg(expectedRecords.size()));
        if (const Ledger ledger = readLedger(); !sameLedger(ledger, expected))
            faults.append(QString("point %1: %2").arg(target).arg(ledger.describe()));
        ASSERT_FALSE(again.stop());
    }
    ASSERT_LE(target, kMostPoints) << "the start never ended";
    expectNoFaults(kind.name, target - 1, faults, expected);
}

INSTANTIATE_TEST_SUITE_P(Starts, KilledStart, testing::ValuesIn(kKilledStarts),
                         [](const testing::TestParamInfo<KilledStartKind>& info) { return info.param.name; });

} // namespace
} // namespace pelio::test
