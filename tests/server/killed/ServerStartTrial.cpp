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

// The leading slash lets it be added straight to a directory's path. Suffixes such as "-wal",
// "-shm" and "-journal" are added after it for the files that SQLite keeps beside the database.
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

// A neighbour's key and body take about 100 bytes, so 150 of them come to some 15,000, more than
// one page of 4096 bytes holds. That gives the records' table an interior root page, which one of
// the damages below asserts and changes.
constexpr int kOtherWallets = 150;
// The neighbours begin with 100 to 249 hundredths, so 7777 can only come from a change made later.
constexpr int kChangedHundredths = 7777;

// Gives the reader 150 neighbours, in the file.
void addNeighbours(const QString& directory) {
    SqliteConnection database(directory + kDatabase);
    // SQL functions belong to one connection in SQLite, so record_digest has to be added to this
    // one before the INSERT below can call it.
    server::Store::addDigest(database);
    database.run("BEGIN");
    for (int wallet = 0; wallet < kOtherWallets; ++wallet) {
        database.run("INSERT INTO records VALUES ('wallets', ?1, ?2, record_digest('wallets', ?1, ?2))",
                     {QString::number(20001 + wallet),
                      QString(R"({"hundredths":%1,"note":"%2"})").arg(100 + wallet).arg(QString(60, u'n'))});
        addWalletLine(database, QString::number(20001 + wallet), 1, 100 + wallet);
    }
    database.run("COMMIT");
}

// What the server on `directory` tells the reader.
Ledger readLedgerOf(const QString& directory) {
    ServerProcess server(directory);
    EXPECT_TRUE(server.start()) << server.errors().toStdString();
    const Ledger ledger = readLedger();
    EXPECT_FALSE(server.stop());
    return ledger;
}

// Both ledgers are printed whole when they differ, with `when` naming the step, as several callers
// run inside loops.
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

    // It is declared outside the block because it is compared after this server has ended. The
    // recharge in the block sets the database apart from the old files, so a later start that read
    // the old wallets again would show 60000 hundredths too few.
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
    // The first start has to set the file aside and say so. The second shows that the ledger still
    // comes from the database when nothing is left to set aside.
    for (const char* start : {"first", "second"}) {
        ServerProcess server(data);
        ASSERT_TRUE(server.start()) << server.errors().toStdString();
        expectSameLedger(readLedger(), recharged, start);
        EXPECT_FALSE(server.stop());
        if (QString(start) == "first")
            EXPECT_TRUE(server.errors().contains("wallets.json lay beside a database that holds data already"))
                << server.errors().toStdString();
    }
    // wallets.json is the file taken in by the very first start, and wallets-2.json the one put
    // back later. The second must not replace the first, as both may be wanted.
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
    // 600 texts of 200 bytes are 120,000 bytes, while the limit set below is 64 * 1024 = 65,536.
    // The database would have to grow past the limit to hold them, whatever the other collections
    // need.
    for (int line = 0; line < 600; ++line)
        archive.insert(QString::number(line), QJsonObject{{"text", QString(200, u'a')}});
    ASSERT_TRUE(writeFileAtomically(data + "/archive.json", QJsonDocument(archive).toJson()));

    {
        ServerProcess server(data);
        // The limit is set before the start, so it already holds when the server first writes its
        // database. The test's own writes, such as archive.json above, are not bound by it.
        server.limitFileSize(64 * 1024);
        EXPECT_FALSE(server.start());
        EXPECT_TRUE(server.hasRefused());
        EXPECT_TRUE(server.errors().contains("could not be taken into the database")) << server.errors().toStdString();
    }
    // Not one record may be left behind. A database with some of the collections in it would count
    // as live at the next start, and the files beside it would then be set aside unread.
    EXPECT_TRUE(recordsOf(data).isEmpty());
    EXPECT_TRUE(QFile::exists(data + "/wallets.json")) << "read again at the next start";

    // This second process has no limit. It must find the collection files still in place and take
    // them in as if the refused start had not been.
    ServerProcess server(data);
    ASSERT_TRUE(server.start()) << server.errors().toStdString();
    expectSameLedger(readLedger(), before, "once there is room");
}

TEST_F(ServerStart, ACollectionFileThatCannotBeReadStopsTheStartAndIsNamed) {
    const QString made = scratchPath("made");
    const Ledger before = makeReader(made);
    const QString old = scratchPath("old");
    writeAsCollectionFiles(made, old);

    // Two cases cut a file in half, so it no longer parses. The third is valid JSON of the wrong
    // shape, which a check for parsing alone would let through.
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
        // The whole content is kept so that it can be put back after the refusal, which shows that
        // the one spoiled file was all that stopped the start.
        const QByteArray whole = *readFile(old + u'/' + name);
        ASSERT_TRUE(writeFileAtomically(data + u'/' + name, spoil(whole)));
        {
            ServerProcess server(data);
            EXPECT_FALSE(server.start()) << name;
            EXPECT_TRUE(server.hasRefused()) << name;
            EXPECT_TRUE(server.errors().contains(QString("%1/%2 cannot be read").arg(data, name)))
                << server.errors().toStdString();
        }
        // The other collection files are whole, yet none of their records may be in the database
        // either: the collections are taken in together or not at all.
        EXPECT_TRUE(recordsOf(data).isEmpty()) << name;

        ASSERT_TRUE(writeFileAtomically(data + u'/' + name, whole));
        ServerProcess server(data);
        ASSERT_TRUE(server.start()) << server.errors().toStdString();
        expectSameLedger(readLedger(), before, name);
        EXPECT_FALSE(server.stop());
    }
}

// Offsets into the file are worked out with this size. Page n, counted from 1 as SQLite does,
// begins at byte (n - 1) * 4096.
constexpr qsizetype kPageSize = 4096;

// The reader after one recharge, with neighbours, and the store's receipt of it as the app would send it again.
struct Recharged {
    Ledger ledger;
    Kept receipt;
    // The store's id of the payment, under which the server keeps that it was credited.
    QString transaction;
    // The rows as they were before a test damaged the file, used as the expected ones where SQLite
    // itself will not read the damaged copy.
    QList<RecordRow> records;
};

// The order matters: the server stops before the neighbours are written straight into its file, a
// second server then reads the ledger with them in place, and the rows are read last, when no
// server is running.
Recharged makeRechargedReader(const QString& directory) {
    Recharged made;
    {
        ServerProcess server(directory);
        EXPECT_TRUE(server.start());
        EXPECT_TRUE(activateTheReader());
        // The receipt is kept in hand here, not just spent, so that a test can send it again later
        // and see whether the server still knows that it was credited.
        made.receipt = paidAtTheStore("com.pelio.beans.6", "6");
        EXPECT_EQ(checkReceipt(made.receipt), PayCode::kCredited);
        EXPECT_FALSE(server.stop());
    }
    addNeighbours(directory);
    made.ledger = readLedgerOf(directory);
    made.records = recordRowsOf(directory);
    const auto credited = SqliteConnection(directory + kDatabase)
                              .run("SELECT id FROM records WHERE collection = 'creditedReceipts'")
                              .value_or(SqliteConnection::Rows());
    EXPECT_EQ(credited.size(), 1);
    made.transaction = credited.value(0).value(0);
    // With no log left, server.db alone holds all the data. The searches for a key's bytes in that
    // file depend on this.
    EXPECT_FALSE(QFile::exists(directory + kDatabase + "-wal")) << "folded into the file";
    return made;
}

// Where the file holds a record's key: in the row, where the body follows it, or in the key index.
enum class KeyCopy { Row, Index };

// SQLite stores a row's columns back to back, so collection and id read as one string, such as
// wallets9001. In the row the body's "{" comes right after it; in the key index something else
// does. The return is -1 when the file holds no copy of the wanted kind.
qsizetype keyAt(const QByteArray& file, const QByteArray& key, KeyCopy copy) {
    for (qsizetype at = file.indexOf(key); at >= 0; at = file.indexOf(key, at + 1)) {
        const bool isRow = file.mid(at + key.size(), 1) == "{";
        if (isRow == (copy == KeyCopy::Row))
            return at;
    }
    return -1;
}

// Changes bytes of the file, as a disk that rots does, leaving the checksums of its pages to nobody.
void changeFile(const QString& path, const std::function<void(QByteArray&)>& change) {
    QByteArray file = *readFile(path);
    change(file);
    ASSERT_TRUE(writeFileAtomically(path, file));
}

void rot(const QString& path, qsizetype at) {
    changeFile(path, [at](QByteArray& file) {
        ASSERT_GE(at, 0);
        ASSERT_LT(at, file.size());
        // The byte 0xff does not occur in UTF-8, so writing it over a letter of a key or a body is
        // sure to change it.
        file[at] = '\xff';
    });
}

// The number counts pages from 1, so callers subtract 1 before they multiply by the page size. The
// database has to be readable still, so it is asked for before the damage is done.
qint64 rootOfRecords(const QString& directory) {
    return SqliteConnection(directory + kDatabase)
        .run("SELECT rootpage FROM sqlite_master WHERE name = 'records'")
        ->first()
        .first()
        .toLongLong();
}

// Changes of the neighbours' wallets, a commit each, while a connection holds the files open: the log and its index
// as a server killed in use leaves them.
void changeInTheLog(const QString& directory, int commits = 4) {
    const QString path = directory + kDatabase;
    QMap<QString, QByteArray> open;
    {
        SqliteConnection database(path);
        server::Store::addDigest(database);
        for (int wallet = 0; wallet < commits; ++wallet) {
            // A transaction for each wallet puts several commits into the log, so that a damaged
            // first one has whole ones after it. With the default of 4, wallets 20001 to 20004
            // change.
            database.run("BEGIN");
            // The digest is given ?1 and not the column body, because the right-hand sides of an
            // UPDATE see the row as it was, and the digest would then be that of the old body.
            database.run("UPDATE records SET body = ?1, checksum = record_digest(collection, id, ?1) WHERE "
                         "collection = 'wallets' AND id = ?2",
                         {QString(R"({"hundredths":%1,"note":"in the log"})").arg(kChangedHundredths),
                          QString::number(20001 + wallet)});
            addWalletLine(database, QString::number(20001 + wallet), 2, kChangedHundredths);
            database.run("COMMIT");
        }
        for (const char* suffix : {"", "-wal", "-shm"})
            open.insert(suffix, readFile(path + suffix).value_or(QByteArray()));
    }
    // Writing server.db back as well is needed: the closing connection has already put the changes
    // into it, and the test wants them in the log alone.
    for (const auto& [suffix, bytes] : open.asKeyValueRange())
        ASSERT_TRUE(writeFileAtomically(path + suffix, bytes));
}

// A rollback journal of the file's pages, as SQLite leaves one when it is stopped in the middle of a transaction.
void leaveAJournal(const QString& directory) {
    const QString scratch = scratchPath("journaled");
    QDir(scratch).removeRecursively();
    ASSERT_TRUE(copyDirectory(directory, scratch));
    SqliteConnection database(scratch + kDatabase);
    // Without this the copy would go on writing to a log, and there would be no "-journal" file to
    // take.
    database.run("PRAGMA journal_mode = DELETE");
    database.run("BEGIN");
    database.run("UPDATE records SET body = body || ' ' WHERE collection = 'wallets'");
    // It has to be read before the ROLLBACK, which plays the journal back and deletes it.
    const QByteArray journal = readFile(scratch + kDatabase + "-journal").value_or(QByteArray());
    database.run("ROLLBACK");
    ASSERT_FALSE(journal.isEmpty());
    ASSERT_TRUE(writeFileAtomically(directory + kDatabase + "-journal", journal));
}

// Damage that SQLite itself may not see, or would act on as it opens the file, beside damage that it does see. Each
// refuses every start, names the file and the way on, and leaves every file as it was found; no start salvages by
// itself.
TEST_F(ServerStart, EveryDamageRefusesEveryStartAndLeavesTheFilesAsFound) {
    const QString original = scratchPath("made");
    const Recharged made = makeRechargedReader(original);
    const QByteArray receiptKey = "creditedReceipts" + made.transaction.toUtf8();
    // "creditedReceipts" is 16 bytes; the 12th is the "e" of "Receipts".
    constexpr qsizetype kInCollection = 11;
    // The returned function looks for the key only when its case runs, in that case's own copy of
    // the data. The key is captured by value because it may be a temporary that is gone by then.
    const auto atKey = [](const QByteArray& key, KeyCopy copy, qsizetype offset) {
        return [key, copy, offset](const QString& data) {
            rot(data + kDatabase, keyAt(*readFile(data + kDatabase), key, copy) + offset);
        };
    };
    const struct {
        const char* damage;
        std::function<void(const QString& data)> make;
        // What the refusal says of it.
        const char* said;
    } cases[] = {
        {"the page of the reader's wallet from an older copy of the file",
         [](const QString& data) {
             // The copy is taken before one more recharge of 600.00. Putting its page back leaves
             // rows that each pass their own check, so only the comparison of the wallet with the
             // ledger can tell: 620.00 against 1220.00.
             const QString older = scratchPath("older");
             QDir(older).removeRecursively();
             ASSERT_TRUE(copyDirectory(data, older));
             {
                 ServerProcess server(data);
                 ASSERT_TRUE(server.start()) << server.errors().toStdString();
                 recharge("com.pelio.beans.6", "6");
                 ASSERT_FALSE(server.stop());
             }
             const QByteArray old = *readFile(older + kDatabase);
             const QByteArray key = ("wallets" + userId()).toUtf8();
             // The division drops the remainder, which gives the start of the page: a key at byte
             // 10,000 is in the page at 10,000 / 4096 * 4096 = 8192.
             const qsizetype page = keyAt(*readFile(data + kDatabase), key, KeyCopy::Row) / kPageSize * kPageSize;
             // The older page may only replace the newer one if both lie at the same place;
             // otherwise the file would be damaged in a way that plainer checks find.
             ASSERT_EQ(keyAt(old, key, KeyCopy::Row) / kPageSize * kPageSize, page) << "the row kept its page";
             // Every row of that page is whole and checked, and the key index holds the same keys.
             changeFile(data + kDatabase,
                        [&](QByteArray& file) { file.replace(page, kPageSize, old.mid(page, kPageSize)); });
         },
         "the wallet of 9001 holds 620.00, and its newest line in the ledger 1220.00"},
        {"a byte of the receipt's key in the key index", atKey(receiptKey, KeyCopy::Index, kInCollection),
         "the key index of its records holds"},
        {"a byte of the receipt's collection in its row", atKey(receiptKey, KeyCopy::Row, kInCollection),
         "fail their checks"},
        {"a digit of the reader's balance",
         [&](const QString& data) {
             const QByteArray file = *readFile(data + kDatabase);
             // The first colon after the key is followed by the balance, and its first digit is
             // the one changed: a 9 becomes 1 and another digit becomes 9. The row still parses as
             // a wallet with a believable amount, so only its checksum gives it away.
             const qsizetype digit = file.indexOf(':', keyAt(file, ("wallets" + userId()).toUtf8(), KeyCopy::Row)) + 1;
             ASSERT_TRUE(QChar(file[digit]).isDigit());
             changeFile(data + kDatabase,
                        [digit](QByteArray& bytes) { bytes[digit] = bytes[digit] == '9' ? '1' : '9'; });
         },
         "1 of its records fail their checks: \"wallets\""},
        {"a digit of the reader's balance, with changes in the log",
         [&](const QString& data) {
             const QByteArray file = *readFile(data + kDatabase);
             const qsizetype digit = file.indexOf(':', keyAt(file, ("wallets" + userId()).toUtf8(), KeyCopy::Row)) + 1;
             changeFile(data + kDatabase,
                        [digit](QByteArray& bytes) { bytes[digit] = bytes[digit] == '9' ? '1' : '9'; });
             // The digit is changed before the log is made. The log holds whole pages that count
             // in place of the file's, so a neighbour's commit on the reader's page, made before
             // the damage, would hide it.
             changeInTheLog(data);
         },
         "1 of its records fail their checks: \"wallets\""},
        {"a line of the reader's wallet in the ledger",
         [](const QString& data) {
             const QByteArray file = *readFile(data + kDatabase);
             const QByteArray line = ("walletLines" + userId() + "/").toUtf8();
             qsizetype body = -1;
             // The line's key also stands in the index, where no body follows. A match counts only
             // when a brace comes within 40 bytes and no quote lies between, as a quote would mean
             // that the brace belongs to another row's JSON.
             for (qsizetype at = file.indexOf(line); at >= 0 && body < 0; at = file.indexOf(line, at + 1)) {
                 const qsizetype brace = file.indexOf('{', at);
                 if (brace > 0 && brace - at < 40 && file.mid(at, brace - at).count('"') == 0)
                     body = brace;
             }
             rot(data + kDatabase, body + 3);
         },
         "1 of its ledger's rows fail their checks"},
        {"the settings of the comments' replies", atKey("commentSettingsreplyRows", KeyCopy::Row, 24 + 3),
         "\"commentSettings\" \"replyRows\""},
        {"the receipt's page emptied",
         [&](const QString& data) {
             const qsizetype page = keyAt(*readFile(data + kDatabase), receiptKey, KeyCopy::Row) / kPageSize;
             changeFile(data + kDatabase, [page](QByteArray& file) {
                 // `page` counts from 0 here. The first page of a file begins with the 100 bytes
                 // of the database header, so its page header comes after them; in the others it
                 // comes first.
                 const qsizetype header = page * kPageSize + (page == 0 ? 100 : 0);
                 ASSERT_EQ(file[header], 0x0d) << "a leaf of the records";
                 // These two bytes are the page's count of cells. At zero the page looks well
                 // formed and empty, and its rows are simply gone, while the key index still holds
                 // their keys.
                 file[header + 3] = 0;
                 file[header + 4] = 0;
             });
         },
         "is damaged"},
        {"a child of the records' root that leads back to it",
         [](const QString& data) {
             const qint64 root = rootOfRecords(data);
             changeFile(data + kDatabase, [root](QByteArray& file) {
                 const qsizetype page = (root - 1) * kPageSize;
                 ASSERT_EQ(file[page], 0x05) << "an interior page";
                 // An interior page's header is 12 bytes long, so bytes 12 and 13 point to its
                 // first cell, and a cell begins with the four-byte number of a child page. With
                 // the root's own number there, a walk down the tree comes back to where it began.
                 qToBigEndian<quint32>(static_cast<quint32>(root),
                                       file.data() + page + qFromBigEndian<quint16>(file.constData() + page + 12));
             });
         },
         "is damaged"},
        {"the records' root overwritten, with changes in the log",
         [](const QString& data) {
             const qint64 root = rootOfRecords(data);
             // The log is made before the root is overwritten, since its commits need a database
             // that can still be read. The root's number is asked for earlier still.
             changeInTheLog(data);
             changeFile(data + kDatabase, [root](QByteArray& file) {
                 for (qsizetype at = (root - 1) * kPageSize; at < (root - 1) * kPageSize + 64; ++at)
                     file[at] = static_cast<char>(~file[at]);
             });
         },
         "is damaged"},
        {"a cell pointer of the schema",
         [](const QString& data) {
             // After the 100 bytes of the database header and the 8 of a leaf's page header come
             // the cell pointers, two bytes each. Byte 3 of them is the low byte of the second
             // pointer, so one entry of the schema is looked for in the wrong place.
             changeFile(data + kDatabase, [](QByteArray& file) { file[100 + 8 + 3] ^= '\x5a'; });
         },
         "is damaged"},
        {"cut by a byte",
         [](const QString& data) { changeFile(data + kDatabase, [](QByteArray& file) { file.chop(1); }); },
         "ends in part of a page"},
        {"cut by its last page",
         [](const QString& data) { changeFile(data + kDatabase, [](QByteArray& file) { file.chop(kPageSize); }); },
         "is damaged"},
        {"not a database at all",
         [](const QString& data) { ASSERT_TRUE(writeFileAtomically(data + kDatabase, QByteArray(8192, '\x17'))); },
         "is damaged"},
        {"a rollback journal beside it", leaveAJournal, "server.db-journal lies beside"},
        {"a byte changed in the log, with commits after it",
         [](const QString& data) {
             // The log has a header of 32 bytes and each frame one of 24, so this is byte 2000 of
             // the page in frame 1. SQLite would drop that frame and the whole commits after it
             // without a word, which is why the start has to refuse.
             changeInTheLog(data);
             changeFile(data + kDatabase + "-wal", [](QByteArray& log) { log[32 + 24 + 2000] ^= '\x01'; });
         },
         "Frame 1 of"},
    };
    for (const auto& [damage, make, said] : cases) {
        const QString data = scratchPath(QString("data-") + damage);
        QDir(data).removeRecursively();
        ASSERT_TRUE(copyDirectory(original, data));
        make(data);
        // An ASSERT that failed inside `make` has only ended that function. Going on would try the
        // start on a file that is not damaged as the case says.
        if (testing::Test::HasFatalFailure())
            return;
        // It is taken after the damage and before the first start, so a later difference is the
        // server's doing.
        const DatabaseFiles found = databaseFilesIn(data);
        // The second start guards against a first one that refuses but leaves something behind,
        // such as a mended or emptied database, on which the next would go ahead.
        for (const char* start : {"the first start", "the next"}) {
            ServerProcess server(data);
            EXPECT_FALSE(server.start()) << damage << ", " << start;
            EXPECT_TRUE(server.hasRefused()) << damage;
            EXPECT_TRUE(namesTheWayOn(server.errors(), data)) << damage << "\n" << server.errors().toStdString();
            EXPECT_TRUE(server.errors().contains(said)) << damage << "\n" << server.errors().toStdString();
            EXPECT_TRUE(databaseFilesIn(data) == found) << damage << ", " << start << ": left as it was found";
            // The names begin with a dot, so they are listed only with QDir::Hidden.
            EXPECT_EQ(QDir(data).entryList({".server-check-*"}, QDir::AllEntries | QDir::Hidden), QStringList())
                << damage << ": what the checks read is gone with them";
        }
    }
}

// A damaged last commit in the log reads as one that a crash cut short, which SQLite leaves out: the start serves the
// database without it, and tells the operator which frames it left out.
TEST_F(ServerStart, ALastCommitThatFailsItsChecksumIsLeftOutAndTold) {
    const QString data = scratchPath("made");
    const Recharged made = makeRechargedReader(data);
    // A single commit makes the damaged one the last. With more after it, as in the test above,
    // the start would refuse.
    changeInTheLog(data, 1);
    // A frame is 24 + 4096 bytes, so 100 bytes before the end lies in the page of the last frame,
    // the one that completes the commit.
    changeFile(data + kDatabase + "-wal", [](QByteArray& log) { log[log.size() - 100] ^= '\x01'; });

    ServerProcess server(data);
    ASSERT_TRUE(server.start()) << server.errors().toStdString();
    expectSameLedger(readLedger(), made.ledger, "the reader's commits came before it");
    EXPECT_FALSE(server.stop());
    EXPECT_TRUE(server.errors().contains(QString("The last commit of %1%2-wal, frames 1 to ").arg(data, kDatabase)))
        << server.errors().toStdString();
    // Wallet 20001 was written with 100 hundredths and changed to 7777 only by the commit that was
    // left out, so 100 shows that no part of that commit was served.
    EXPECT_TRUE(recordsOf(data).value("wallets/20001").contains(R"("hundredths":100)")) << "served without it";
}

// The operator's files are read as what they are, and nothing that the server did not make is removed or made.
TEST_F(ServerStart, NoFileInTheDataDirectoryTurnsTheStartAgainstTheHost) {
    const QString original = scratchPath("made");
    makeReader(original);
    const auto dataLike = [&](const QString& name) {
        const QString data = scratchPath(name);
        EXPECT_TRUE(copyDirectory(original, data));
        return data;
    };
    {
        SCOPED_TRACE("a check's directory that is a link to another");
        const QString data = dataLike("linked");
        const QString elsewhere = scratchPath("elsewhere");
        QDir().mkpath(elsewhere);
        // The linked directory holds a server.db too. A cleanup that followed the link would find
        // what looks like its own copy there and delete it.
        for (const char* name : {"/server.db", "/keep.txt"})
            ASSERT_TRUE(writeFileAtomically(elsewhere + name, "someone else's"));
        ASSERT_TRUE(QFile::link(elsewhere, data + "/.server-check-AbCdEf"));
        ServerProcess server(data);
        ASSERT_TRUE(server.start()) << server.errors().toStdString();
        EXPECT_FALSE(server.stop());
        EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files, QDir::Name), (QStringList{"keep.txt", "server.db"}));
        // QFileInfo is asked about the link itself, so this holds only while the link is still
        // there, not just the directory it leads to.
        EXPECT_TRUE(QFileInfo(data + "/.server-check-AbCdEf").isSymLink()) << "not the server's to remove";
    }
    {
        SCOPED_TRACE("a lock that is a link to a file that is not there");
        const QString data = dataLike("lock-linked");
        const QString elsewhere = scratchPath("lock-elsewhere");
        QDir().mkpath(elsewhere);
        // The lock file came along with the copied directory and has to go before a link can take
        // its name.
        ASSERT_TRUE(QFile::remove(data + "/server.lock"));
        // The link leads to a file that does not exist. Opening the lock in the usual way,
        // creating it if needed, would follow the link and make that file in someone else's
        // directory.
        ASSERT_TRUE(QFile::link(elsewhere + "/made", data + "/server.lock"));
        ServerProcess server(data);
        EXPECT_FALSE(server.start());
        EXPECT_TRUE(server.hasRefused());
        EXPECT_TRUE(server.errors().contains(data + "/server.lock is a symbolic link"))
            << server.errors().toStdString();
        const CommandRun salvage = runServer(data, "--salvage");
        EXPECT_EQ(salvage.code, 1);
        EXPECT_TRUE(QDir(elsewhere).isEmpty()) << "the server made nothing where the link leads";
        EXPECT_FALSE(QFile::exists(data + "/server.salvaged.db"));
    }
    {
        SCOPED_TRACE("a salvaged copy that is a link, and a link where the database would be set aside");
        const QString data = dataLike("copy-linked");
        // The database is whole, so the salvage succeeds and leaves a proper copy. What is tried
        // next is only where that copy and its links lie.
        ASSERT_EQ(runServer(data, "--salvage").code, 0);
        const QString copy = data + "/server.salvaged.db";
        const QString away = scratchPath("copy-away.db");
        ASSERT_TRUE(QFile::rename(copy, away));
        ASSERT_TRUE(QFile::link(away, copy));
        const DatabaseFiles found = databaseFilesIn(data);
        const CommandRun linked = runServer(data, "--use-salvaged");
        EXPECT_EQ(linked.code, 1);
        EXPECT_TRUE(linked.errors.contains(copy + " is a symbolic link")) << linked.errors.toStdString();
        EXPECT_TRUE(databaseFilesIn(data) == found);
        EXPECT_FALSE(QFileInfo(data + kDatabase).isSymLink());

        // Removing the link leaves the file it leads to alone, so the real copy can be moved back
        // for the second half.
        ASSERT_TRUE(QFile::remove(copy));
        ASSERT_TRUE(QFile::rename(away, copy));
        const QString aside = data + kDatabase + ".damaged";
        // This link leads nowhere. A check that follows links would call the name free, and a
        // rename onto it would destroy the link, so the server has to see the name itself as taken
        // and go on to server.db.damaged2.
        ASSERT_TRUE(QFile::link(scratchPath("not-there"), aside));
        EXPECT_EQ(runServer(data, "--use-salvaged").code, 0);
        EXPECT_TRUE(QFileInfo(aside).isSymLink()) << "the operator's link is left where it lies";
        EXPECT_TRUE(QFileInfo(aside + "2").isFile());
        EXPECT_TRUE(QFileInfo(data + kDatabase).isFile());
    }
    {
        SCOPED_TRACE("a pipe in the database's place");
        const QString data = scratchPath("piped");
        QDir().mkpath(data);
        // Opening a pipe to read waits until someone opens it to write, and nobody does here. The
        // server has to look at what kind of file it is before it opens it.
        ASSERT_EQ(::mkfifo(QFile::encodeName(data + kDatabase).constData(), 0600), 0);
        ServerProcess server(data);
        EXPECT_FALSE(server.start());
        EXPECT_TRUE(server.hasRefused()) << "it ends rather than wait";
        EXPECT_TRUE(server.errors().contains(data + kDatabase + " is a pipe, not a plain file"))
            << server.errors().toStdString();
        const CommandRun salvage = runServer(data, "--salvage");
        EXPECT_EQ(salvage.code, 1);
        EXPECT_TRUE(salvage.errors.contains(" is a pipe")) << salvage.errors.toStdString();
    }
    {
        SCOPED_TRACE("the database moved away from beside its salvaged copy and the report");
        const QString data = dataLike("moved");
        ASSERT_TRUE(QFile::copy(data + kDatabase, data + "/server.salvaged.db"));
        ASSERT_TRUE(writeFileAtomically(data + "/salvage-20261230T120000000+0000.txt", "Kept 10 of 10 records"));
        // With server.db gone, the directory looks like that of a first start but for the salvaged
        // copy and the report. Those two must be enough to keep the server from making a new,
        // empty ledger.
        ASSERT_TRUE(QFile::rename(data + kDatabase, scratchPath("moved-away.db")));
        const DatabaseFiles found = databaseFilesIn(data);
        ServerProcess server(data);
        EXPECT_FALSE(server.start());
        EXPECT_TRUE(server.hasRefused());
        EXPECT_TRUE(server.errors().contains("server.salvaged.db")) << server.errors().toStdString();
        EXPECT_FALSE(QFile::exists(data + kDatabase)) << "no empty database is made in its place";
        EXPECT_TRUE(databaseFilesIn(data) == found);
    }
    {
        SCOPED_TRACE("the operator's steps on a directory that is not there");
        const QString missing = scratchPath("no-such-directory");
        for (const char* step : {"--salvage", "--use-salvaged"}) {
            const CommandRun run = runServer(missing, step);
            EXPECT_EQ(run.code, 1) << step;
            EXPECT_TRUE(run.errors.contains(missing + " is no data directory")) << run.errors.toStdString();
            EXPECT_FALSE(QFileInfo::exists(missing)) << step << " made nothing";
        }
    }
}

// SQLite stops at a count of pages in the header that the file's size does not bear out; a garbage index of the log
// it builds again. Neither loses a record, and the start serves them all.
TEST_F(ServerStart, WhatSqliteDoesNotRelyOnDoesNotStopAWholeFile) {
    const QString original = scratchPath("made");
    const Recharged made = makeRechargedReader(original);
    const auto countOf = [](qint64 change) {
        return [change](const QString& data) {
            changeFile(data + kDatabase, [change](QByteArray& file) {
                // Bytes 28 to 31 of the file hold its size in pages, high byte first. Only this
                // number changes: a file of 20 pages would claim 23 with a change of 3, or 18 with
                // -2, and still hold its 20.
                const quint32 count = qFromBigEndian<quint32>(file.constData() + 28);
                qToBigEndian<quint32>(static_cast<quint32>(count + change), file.data() + 28);
            });
        };
    };
    const struct {
        const char* damage;
        std::function<void(const QString& data)> make;
    } cases[] = {
        {"a header that counts more pages than the file holds", countOf(3)},
        {"a header that counts fewer", countOf(-2)},
        {"a garbage index of the log",
         [](const QString& data) {
             // The index is overwritten after the log is in place, so the log's commits are whole
             // and everything the index should say can be worked out from them.
             changeInTheLog(data);
             ASSERT_TRUE(writeFileAtomically(data + kDatabase + "-shm", QByteArray(32768, '\x5c')));
         }},
        {"frames of a transaction that never committed, a later commit written over their beginning",
         [](const QString& data) {
             const QString path = data + kDatabase;
             const QString stopped = scratchPath("stopped");
             QDir(stopped).removeRecursively();
             ASSERT_TRUE(copyDirectory(data, stopped));
             QMap<QString, QByteArray> left;
             {
                 // Its changes no longer fit in the cache, and go to the log before any commit.
                 SqliteConnection database(stopped + kDatabase);
                 server::Store::addDigest(database);
                 // A commit first, which the log keeps until a checkpoint: the next writer goes on after it.
                 ASSERT_TRUE(database.run("BEGIN"));
                 // Wallet 20005 is none of those that changeInTheLog touches here, so this commit
                 // and the later one can both be told apart in the records.
                 ASSERT_TRUE(database.run("UPDATE records SET body = ?1, checksum = record_digest(collection, id, ?1) "
                                          "WHERE collection = 'wallets' AND id = '20005'",
                                          {R"({"hundredths":5,"note":"committed"})"}));
                 addWalletLine(database, "20005", 2, 5);
                 ASSERT_TRUE(database.run("COMMIT"));
                 // The cache is cut to two pages only after the commit. The 400 rows that follow
                 // are 360,000 bytes of text, so most of their pages have to be written to the log
                 // while the transaction is still open.
                 database.run("PRAGMA cache_size = 2");
                 ASSERT_TRUE(database.run("BEGIN"));
                 for (int row = 0; row < 400; ++row)
                     ASSERT_TRUE(database.run("INSERT INTO records VALUES ('scratch', ?1, ?2, NULL)",
                                              {QString::number(row), QString(900, u's')}));
                 // The files are read in the middle of the transaction, when the log holds one
                 // commit and then many frames that belong to none.
                 for (const char* suffix : {"", "-wal"})
                     left.insert(suffix, readFile(stopped + kDatabase + suffix).value_or(QByteArray()));
                 database.keepFilesAsFound();
                 database.run("ROLLBACK");
             }
             for (const auto& [suffix, bytes] : left.asKeyValueRange())
                 ASSERT_TRUE(writeFileAtomically(path + suffix, bytes));
             // An index left from before would describe another log. Without one, SQLite goes
             // through the log itself and finds its last commit.
             removePath(path + "-shm");
             // There must be room for the next commit: more than three frames of 24 + 4096 = 4120
             // bytes, 12,360 in all.
             ASSERT_GT(left["-wal"].size(), 3 * (24 + kPageSize));
             changeInTheLog(data, 1);
             // The next writer goes on after the last commit, over the first of the abandoned
             // frames. An unchanged size proves that it did not reach their end, so old frames
             // still follow the new commit.
             ASSERT_EQ(QFileInfo(path + "-wal").size(), left["-wal"].size()) << "the commit lies within them";
         }},
    };
    for (const auto& [damage, make] : cases) {
        const QString data = scratchPath(QString("data-") + damage);
        QDir(data).removeRecursively();
        ASSERT_TRUE(copyDirectory(original, data));
        make(data);
        // As SQLite reads it, where it can; the header's count stops it, and then the records are those it had.
        const QString read = scratchPath(QString("read-") + damage);
        QDir(read).removeRecursively();
        // SQLite may write to a database as it opens it, folding in the log for one. It reads a
        // copy, so that the server still starts on the files as they were damaged.
        ASSERT_TRUE(copyDirectory(data, read));
        const QList<RecordRow> readAsSqlite = recordRowsOf(read);
        // No rows at all means that SQLite would not read the copy, as with the changed page
        // counts. The rows from before the damage are then the measure, since the damage touched
        // none of them.
        const QList<RecordRow>& expected = readAsSqlite.isEmpty() ? made.records : readAsSqlite;
        for (const char* start : {"the first start", "the next"}) {
            ServerProcess server(data);
            ASSERT_TRUE(server.start()) << damage << ", " << start << "\n" << server.errors().toStdString();
            expectSameLedger(readLedger(), made.ledger, damage);
            // The ledger alone would not show that the record of the credited receipt was lost.
            // The same receipt sent again does: it must be called used, not credited a second
            // time.
            EXPECT_EQ(checkReceipt(addressedNow(made.receipt)), PayCode::kReceiptUsed) << damage;
            EXPECT_FALSE(server.stop());
            const QMap<QString, QString> served = recordsOf(data);
            EXPECT_TRUE(
                std::ranges::all_of(expected, [&](const RecordRow& row) { return served.value(row.key) == row.body; }))
                << damage << ", " << start;
        }
    }
}

// An empty lock file lies there before the first start, and a killed server leaves its own behind.
// Neither may stop a start, so what counts is the lock that a running process holds, not the
// file's presence.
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
    // This kills the first server, which gets no chance to tidy up. The system gives up a
    // process's lock when the process ends, so the next start can have it.
    first.reset();
    ServerProcess again(data);
    EXPECT_TRUE(again.start()) << again.errors().toStdString();
}

TEST_F(ServerStart, ADatabaseThatCanBeReadButNotWrittenRefusesTheStart) {
    const QString data = scratchPath("data");
    makeReader(data);
    ASSERT_EQ(::chmod(QFile::encodeName(data + kDatabase).constData(), 0444), 0);

    ServerProcess server(data);
    // Root may write a file whatever its mode says, so without this the mode 0444 would mean
    // nothing when the tests run as root. It has to come before the start.
    server.keepToFileModes();
    EXPECT_FALSE(server.start());
    EXPECT_TRUE(server.hasRefused());
    EXPECT_TRUE(server.errors().contains(data + kDatabase + " can be read but not written"))
        << server.errors().toStdString();
}

// A row that rots while the server runs is met by the requests that read it: each fails, and the log names the file
// and the way on. The next start refuses it.
TEST_F(ServerStart, ARowThatFailsItsCheckInUseFailsItsRequestsAndIsNamed) {
    const QString data = scratchPath("data");
    ServerProcess server(data);
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(activateTheReader());
    recharge("com.pelio.beans.6", "6");
    // The balance still parses; only its check tells.
    ASSERT_TRUE(SqliteConnection(data + kDatabase)
                    .run("UPDATE records SET body = ? WHERE collection = 'wallets' AND id = ?",
                         {R"({"hundredths": 9990000})", userId()}));
    // The account request has to read the wallet, whose body was changed without its checksum. An
    // answer of 200 would mean that the server either trusted the 9990000 or took the reader for
    // one without a wallet.
    const Outcome account = call([](PayCompletion done) {
        PelioPaySDK::getUserAccountInfoWithParams(purchaseSharedParams(true), std::move(done));
    });
    EXPECT_NE(account.code, 200) << "neither the rotted balance nor a new reader's";
    EXPECT_FALSE(server.stop());
    EXPECT_TRUE(
        server.errors().contains(QString("The record %1 of wallets cannot be read: it fails its check").arg(userId())))
        << server.errors().toStdString();
    EXPECT_TRUE(namesTheWayOn(server.errors(), data)) << server.errors().toStdString();

    // The first server has been stopped, so the refusal comes from the row and not from the lock.
    ServerProcess again(data);
    EXPECT_FALSE(again.start());
    EXPECT_TRUE(again.hasRefused());
    EXPECT_TRUE(namesTheWayOn(again.errors(), data)) << again.errors().toStdString();
}

// A start that the server is killed in, at every point in turn, and started again on what it left.
struct KilledStartKind {
    // It becomes part of the test's name, so it is written as one word of letters.
    const char* name;
    // Turns the reader's data into the directory that the start begins on.
    std::function<void(const QString& made, const QString& start)> make;
};

const KilledStartKind kKilledStarts[] = {
    {"TakingInCollectionFiles", writeAsCollectionFiles},
    {"GivingOldRowsTheirChecks",
     [](const QString& made, const QString& start) {
         // As the server kept its rows before they had checks.
         ASSERT_TRUE(copyDirectory(made, start));
         // The records are copied into a table without the checksum column, which then takes the
         // old one's name. The bodies and their order stay as they were, and the start has only
         // the checks to add.
         SqliteConnection database(start + kDatabase);
         for (const char* step :
              {"BEGIN",
               "CREATE TABLE old (collection TEXT NOT NULL, id TEXT NOT NULL, body TEXT NOT NULL, PRIMARY KEY "
               "(collection, id))",
               "INSERT INTO old SELECT collection, id, body FROM records ORDER BY rowid", "DROP TABLE records",
               "ALTER TABLE old RENAME TO records", "COMMIT"})
             ASSERT_TRUE(database.run(step)) << step;
     }},
};

// googletest finds this function by its name and the parameter's type. Without it a failure would
// print the struct as raw bytes.
void PrintTo(const KilledStartKind& kind, std::ostream* stream) {
    *stream << kind.name;
}

// It does not build on ServerStart, so its test calls prepareTheApp itself.
class KilledStart : public testing::TestWithParam<KilledStartKind> {};

TEST_P(KilledStart, EndsWithAllThatCouldBeReadWhereverTheServerDies) {
    const KilledStartKind& kind = GetParam();
    // The points are counted in the server's process and read in the test's, so they have to lie
    // in memory that both share.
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
        // The records are read before readLedger sends its requests, as a request could add or
        // change some. The restarted servers below are read in the same order.
        expectedRecords = recordsOf(data);
        expected = readLedger();
        ASSERT_FALSE(server.stop());
    }
    expectSameLedger(expected, reader, "undisturbed");

    QStringList faults;
    // Points count from 1. If a start passes 40 of them, the rounds for 1 to 40 each kill the
    // server, and round 41 finds a count of 40, below its target, and ends the loop.
    qint64 target = 1;
    for (; target <= kMostPoints; ++target) {
        ASSERT_TRUE(copyDirectory(start, data));
        {
            ServerProcess killed(data, &points);
            // The point is armed only for the start under trial and disarmed right after it, so
            // that the server started again on the same data is not killed as well.
            points.arm(target);
            const bool listened = killed.start();
            points.disarm();
            // The start ended before it reached the target, so the points are used up. This
            // round's server was not disturbed and must be listening.
            if (points.count() < target) {
                EXPECT_TRUE(listened) << killed.errors().toStdString();
                break;
            }
            // The point was reached, yet the server lived on. The round then proves nothing about
            // a death there, so it is noted as a fault.
            if (!killed.wasKilled())
                faults.append(QString("point %1: the server outlived it").arg(target));
        }
        // The killed server's object is gone by now, and this one starts on exactly what it left:
        // a half-finished intake or rebuild has to be completed or begun again.
        ServerProcess again(data, &points);
        if (!again.start()) {
            faults.append(QString("point %1: no start again: %2").arg(target).arg(again.errors()));
            // Faults are gathered rather than ending the test, so one run shows all the points
            // that go wrong.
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
    // A loop that ran out leaves target at 5001, which fails here. One that ended by its break
    // leaves it at 5000 or below, one more than the points that were tried.
    ASSERT_LE(target, kMostPoints) << "the start never ended";
    expectNoFaults(kind.name, target - 1, faults, expected);
}

INSTANTIATE_TEST_SUITE_P(Starts, KilledStart, testing::ValuesIn(kKilledStarts),
                         [](const testing::TestParamInfo<KilledStartKind>& info) { return info.param.name; });

} // namespace
} // namespace pelio::test
