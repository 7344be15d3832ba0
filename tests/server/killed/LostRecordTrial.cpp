// Money whose records a damaged database lost, in part, is never paid or charged again: every credit and purchase
// keeps two records, its own row and a line of the ledger. The real server refuses to start on data that lacks one of
// them; started on the salvaged copy that lacks it, it answers the same request as one already done. A wallet whose
// row a salvage lost reads as its lines rebuild it, or as damaged, never as a new one; and a receipt or an order made
// before the last salvage, that neither record names, is held.
#include "server/killed/ServerTrial.h"

#include "CommonLibs/Database/SqliteConnection.h"
#include "Modules/Payment/PayCodes.h"
#include "Modules/Purchase/PurchaseRequests.h"
#include "server/Store.h"

#include <QDateTime>
#include <QJsonDocument>

namespace pelio::test {
namespace {

// Where a record lies: among the records, or in the ledger.
enum class Table { Records, Ledger };

// Takes one row out of the stopped server's data, as a salvage that could not keep its page would.
void lose(const QString& directory, Table table, const QString& collection, const QString& id) {
    SqliteConnection database(directory + "/server.db");
    const auto removed = database.run(QString("DELETE FROM %1 WHERE collection = ? AND id = ? RETURNING 1")
                                          .arg(table == Table::Records ? "records" : "ledger"),
                                      {collection, id});
    ASSERT_TRUE(removed && removed->size() == 1) << "no row " << collection.toStdString() << " " << id.toStdString();
}

// The transaction that a store receipt names in its signed content.
QString transactionOf(const Kept& kept) {
    return QJsonDocument::fromJson(QByteArray::fromBase64(kept.receipt.receipt.split('.').first()))
        .object()["transactionId"]
        .toString();
}

// One credit or purchase: what it is, the request that makes it and its answer when it is sent again.
struct Money {
    const char* name;
    std::function<Kept()> make;
    std::function<int(const Kept&)> send;
    int answerAgain;
    // The collection and id of its record among the records, and of its line in the ledger.
    std::function<std::pair<QString, QString>(const Kept&)> ownRow;
    std::function<std::pair<QString, QString>(const Kept&)> ledgerLine;
};

const Money kMoney[] = {
    {"StoreReceipt", [] { return paidAtTheStore("com.pelio.beans.6", "6"); }, checkReceipt, PayCode::kReceiptUsed,
     [](const Kept& kept) { return std::pair<QString, QString>("creditedReceipts", transactionOf(kept)); },
     [](const Kept& kept) { return std::pair<QString, QString>("creditedReceipts", transactionOf(kept)); }},
    {"Chapter",
     [] {
         return Kept{.params = spendParams({{"bookId", "300"}, {"buyType", "2"}, {"chapter", "3004"}, {"price", "5"}})};
     },
     buy, SpendCode::kChapterBought,
     [](const Kept&) { return std::pair<QString, QString>("purchases", userId() + "/300"); },
     [](const Kept&) { return std::pair<QString, QString>("bought", userId() + "/300/3004"); }},
    {"WholeBook",
     [] {
         return Kept{.params = spendParams({{"bookId", "400"}, {"buyType", "1"}, {"price", "30"}})};
     },
     buy, SpendCode::kBookBought,
     [](const Kept&) { return std::pair<QString, QString>("purchases", userId() + "/400"); },
     [](const Kept&) { return std::pair<QString, QString>("bought", userId() + "/400/*"); }},
    {"WeChatPayOrder", [] { return ordered(1, "6", false); }, reportPaid, 1,
     [](const Kept& kept) { return std::pair<QString, QString>("outsideOrders", kept.order); },
     [](const Kept& kept) { return std::pair<QString, QString>("creditedOrders", kept.order); }},
    {"TolvexOrder", [] { return ordered(2, "6", false); }, reportPaid, 1,
     [](const Kept& kept) { return std::pair<QString, QString>("outsideOrders", kept.order); },
     [](const Kept& kept) { return std::pair<QString, QString>("creditedOrders", kept.order); }},
};

struct LostRecord {
    const Money* money;
    Table table;
};

void PrintTo(const LostRecord& lost, std::ostream* stream) {
    *stream << lost.money->name << (lost.table == Table::Records ? "WithoutItsOwnRow" : "WithoutItsLedgerLine");
}

QList<LostRecord> lostRecords() {
    QList<LostRecord> all;
    for (const Money& money : kMoney)
        for (const Table table : {Table::Records, Table::Ledger})
            all.append({&money, table});
    return all;
}

class LostRecord_ : public testing::TestWithParam<LostRecord> {};

TEST_P(LostRecord_, MoneyThatEitherRecordNamesIsDoneAndNeverPaidTwice) {
    const auto [money, table] = GetParam();
    prepareTheApp();
    const QString data = scratchPath("data");
    Kept kept;
    Ledger done;
    {
        ServerProcess server(data);
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(activateTheReader());
        // Beans enough for every purchase of the table.
        recharge("com.pelio.beans.6", "6");
        kept = money->make();
        ASSERT_NE(money->send(addressedNow(kept)), -1);
        done = readLedger();
        ASSERT_FALSE(server.stop());
    }
    const auto [collection, id] = table == Table::Records ? money->ownRow(kept) : money->ledgerLine(kept);
    lose(data, table, collection, id);
    {
        // Without a salvage to account for it, one record without the other is damage.
        const DatabaseFiles found = databaseFilesIn(data);
        ServerProcess refused(data);
        EXPECT_FALSE(refused.start());
        EXPECT_TRUE(refused.hasRefused());
        EXPECT_TRUE(refused.errors().contains(id)) << refused.errors().toStdString();
        EXPECT_TRUE(namesTheWayOn(refused.errors(), data)) << refused.errors().toStdString();
        EXPECT_TRUE(databaseFilesIn(data) == found) << "left as it was found";
    }
    markSalvaged(data);

    ServerProcess server(data);
    ASSERT_TRUE(server.start()) << server.errors().toStdString();
    EXPECT_EQ(money->send(addressedNow(kept)), money->answerAgain) << "answered as done already";
    const Ledger after = readLedger();
    EXPECT_EQ(after.balance, done.balance) << "nothing is paid or charged twice: " << after.describe().toStdString();
    EXPECT_EQ(after.rest["bill"], done.rest["bill"]) << "and the bill has no second line";
    ASSERT_FALSE(server.stop());
}

INSTANTIATE_TEST_SUITE_P(Money, LostRecord_, testing::ValuesIn(lostRecords()),
                         [](const testing::TestParamInfo<LostRecord>& info) {
                             std::ostringstream name;
                             PrintTo(info.param, &name);
                             return name.str();
                         });

TEST(LostWallet, IsRebuiltFromWholeLinesAndOtherwiseReadsAsDamaged) {
    prepareTheApp();
    const QString prepared = scratchPath("prepared");
    qint64 balance = 0;
    {
        ServerProcess server(prepared);
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(activateTheReader());
        recharge("com.pelio.beans.6", "6");
        ASSERT_EQ(buy(Kept{.params = spendParams(
                               {{"bookId", "300"}, {"buyType", "2"}, {"chapter", "3004"}, {"price", "5"}})}),
                  PayCode::kSuccess);
        balance = readLedger().balance;
        ASSERT_FALSE(server.stop());
    }
    ASSERT_EQ(balance, 2000 + 60000 - 500);

    const struct {
        const char* what;
        QStringList lostLines;
        std::optional<qint64> reads;
    } cases[] = {
        {"with every line whole", {}, balance},
        {"with its first line lost", {"000000000000001"}, std::nullopt},
        {"with its last line lost", {"000000000000002"}, std::nullopt},
        {"with every line lost", {"000000000000001", "000000000000002"}, std::nullopt},
    };
    for (const auto& [what, lostLines, reads] : cases) {
        SCOPED_TRACE(what);
        const QString data = scratchPath(QString("data-%1").arg(lostLines.join(u'-')));
        ASSERT_TRUE(copyDirectory(prepared, data));
        lose(data, Table::Records, "wallets", userId());
        for (const QString& line : lostLines)
            lose(data, Table::Ledger, "walletLines", userId() + u'/' + line);
        markSalvaged(data);
        ServerProcess server(data);
        ASSERT_TRUE(server.start()) << server.errors().toStdString();
        EXPECT_EQ(accountBalance(), reads) << "never a new wallet of 20 beans";
        ASSERT_FALSE(server.stop());
    }
}

// Takes out every row of `collection` of the reader, under its id or its id and a slash, as a salvage that could not
// keep their pages would.
void loseAllOf(const QString& directory, Table table, const QString& collection) {
    SqliteConnection database(directory + "/server.db");
    const auto removed = database.run(QString("DELETE FROM %1 WHERE collection = ?1 AND (id = ?2 OR (id > ?2 || '/' "
                                              "AND id < ?2 || '0')) RETURNING 1")
                                          .arg(table == Table::Records ? "records" : "ledger"),
                                      {collection, userId()});
    ASSERT_TRUE(removed && !removed->isEmpty()) << "no rows of " << collection.toStdString();
}

// A reader who recharged at the store and by an outside order and bought a chapter, whose wallet and its lines a
// salvage lost with every other record of that money but one, still has money that the one names: the wallet reads as
// one that could not be loaded, never as a new one of 20 beans.
TEST(LostWallet, WithMoneyThatAnythingNamesReadsAsDamagedNeverAsNew) {
    prepareTheApp();
    const QString prepared = scratchPath("recharged");
    {
        ServerProcess server(prepared);
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(activateTheReader());
        recharge("com.pelio.beans.6", "6");
        ASSERT_EQ(reportPaid(ordered(1, "6", false)), 1);
        boughtChapter();
        ASSERT_FALSE(server.stop());
    }
    // Every record of the reader's money, by its table and collection: under the reader's id, or naming it.
    const QList<std::pair<Table, QString>> money{
        {Table::Records, "billLines"},       {Table::Records, "creditedReceipts"}, {Table::Records, "outsideOrders"},
        {Table::Records, "purchases"},       {Table::Records, "buyLogLines"},      {Table::Records, "buyRecords"},
        {Table::Ledger, "creditedReceipts"}, {Table::Ledger, "creditedOrders"},    {Table::Ledger, "bought"},
    };
    const auto rowsOfTheReader = [](const QString& data, Table table, const QString& collection, bool isLost) {
        SqliteConnection database(data + "/server.db");
        return database
            .run(QString("%1 FROM %2 WHERE collection = ?1 AND (id = ?2 OR (id > ?2 || '/' AND id < ?2 || '0') OR "
                         "json_extract(body, '$.userId') = ?2)%3")
                     .arg(isLost ? "DELETE" : "SELECT 1", table == Table::Records ? "records" : "ledger",
                          isLost ? " RETURNING 1" : ""),
                 {collection, userId()})
            .value_or(SqliteConnection::Rows())
            .size();
    };
    for (const auto& [keptTable, kept] : money) {
        SCOPED_TRACE(QString("named by its %1 alone, %2")
                         .arg(kept, keptTable == Table::Records ? "among the records" : "in the ledger")
                         .toStdString());
        const QString data = scratchPath(QString("data-%1-%2").arg(int(keptTable)).arg(kept));
        ASSERT_TRUE(copyDirectory(prepared, data));
        loseAllOf(data, Table::Records, "wallets");
        loseAllOf(data, Table::Ledger, "walletLines");
        ASSERT_GT(rowsOfTheReader(data, keptTable, kept, false), 0) << "the reader's money has such a record";
        for (const auto& [table, collection] : money) {
            if (table != keptTable || collection != kept)
                rowsOfTheReader(data, table, collection, true);
        }
        markSalvaged(data);
        ServerProcess server(data);
        ASSERT_TRUE(server.start()) << server.errors().toStdString();
        EXPECT_EQ(accountBalance(), std::nullopt) << "never a new wallet of 20 beans";
        ASSERT_FALSE(server.stop());
    }
}

// A wallet's row that no longer holds what its newest line does, as a page put back from an older copy of the file
// holds it, fails every request that reads it while the server runs: the app reads a balance that could not be
// loaded, and nothing is spent of it.
TEST(OlderWallet, FailsTheRequestsThatReadIt) {
    prepareTheApp();
    const QString data = scratchPath("data");
    ServerProcess server(data);
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(activateTheReader());
    recharge("com.pelio.beans.6", "6");
    ASSERT_EQ(accountBalance(), 2000 + 60000);
    {
        SqliteConnection database(data + "/server.db");
        server::Store::addDigest(database);
        ASSERT_TRUE(database.run("UPDATE records SET body = ?1, checksum = record_digest(collection, id, ?1) WHERE "
                                 "collection = 'wallets' AND id = ?2",
                                 {R"({"hundredths":2000})", userId()}));
    }
    EXPECT_EQ(accountBalance(), std::nullopt) << "never the row's older balance";
    EXPECT_NE(
        buy(Kept{.params = spendParams({{"bookId", "300"}, {"buyType", "2"}, {"chapter", "3004"}, {"price", "5"}})}),
        PayCode::kSuccess);
    ASSERT_FALSE(server.stop());
}

// Data kept before the ledger gets the ledger's records from its rows once, at its first start; from then on it is
// checked as any other, and a purchase whose row a salvage lost is never charged again.
TEST(LedgerOfOlderData, IsTakenInOnceFromTheRowsAndThenStandsForThem) {
    prepareTheApp();
    const QString data = scratchPath("data");
    Kept purchase;
    Ledger done;
    {
        ServerProcess server(data);
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(activateTheReader());
        recharge("com.pelio.beans.6", "6");
        purchase = boughtChapter();
        done = readLedger();
        ASSERT_FALSE(server.stop());
    }
    ASSERT_TRUE(SqliteConnection(data + "/server.db").run("DROP TABLE ledger")) << "as the server kept it before";

    for (const bool isFirst : {true, false}) {
        ServerProcess server(data);
        ASSERT_TRUE(server.start()) << server.errors().toStdString();
        EXPECT_TRUE(sameLedger(readLedger(), done));
        ASSERT_FALSE(server.stop());
        // The wallet's line, the receipt and the chapter.
        EXPECT_EQ(server.errors().contains(" took in 3 records of money from its rows"), isFirst)
            << server.errors().toStdString();
    }
    lose(data, Table::Records, "purchases", userId() + "/300");
    {
        ServerProcess refused(data);
        EXPECT_FALSE(refused.start());
        EXPECT_TRUE(refused.errors().contains("the ledger names the purchase " + userId() + "/300/3004"))
            << refused.errors().toStdString();
    }
    markSalvaged(data);
    ServerProcess server(data);
    ASSERT_TRUE(server.start()) << server.errors().toStdString();
    EXPECT_EQ(buy(addressedNow(purchase)), SpendCode::kChapterBought) << "answered as bought";
    EXPECT_EQ(readLedger().balance, done.balance) << "never charged again";
    ASSERT_FALSE(server.stop());
}

TEST(SalvagedData, HoldsAReceiptOrAnOrderMadeBeforeTheSalvageThatNeitherRecordNames) {
    prepareTheApp();
    const QString data = scratchPath("data");
    Kept before;
    QList<Kept> orders;
    qint64 balance = 0;
    {
        ServerProcess server(data);
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(activateTheReader());
        before = paidAtTheStore("com.pelio.beans.6", "6");
        orders = {ordered(1, "6", false), ordered(2, "6", false)};
        balance = readLedger().balance;
        ASSERT_FALSE(server.stop());
    }
    markSalvaged(data);

    ServerProcess server(data);
    ASSERT_TRUE(server.start()) << server.errors().toStdString();
    for (int time = 0; time < 2; ++time)
        EXPECT_EQ(checkReceipt(addressedNow(before)), PayCode::kStoreServerSilent)
            << "the app keeps the receipt and asks again later, each time";
    // The payment services' reports of orders made before it are taken, and the orders held too.
    for (const Kept& order : orders)
        for (int time = 0; time < 2; ++time)
            EXPECT_EQ(reportPaid(addressedNow(order)), 1);
    EXPECT_EQ(readLedger().balance, balance) << "nothing is credited";
    const QMap<QString, QString> records = recordsOf(data);
    for (const QString& key :
         {"receipt/" + transactionOf(before), "order/" + orders[0].order, "order/" + orders[1].order})
        EXPECT_TRUE(records.contains("heldCredits/" + key)) << key.toStdString() << " is kept for the operator";
    const auto held =
        std::ranges::count_if(records.keys(), [](const QString& key) { return key.startsWith("heldCredits/"); });
    EXPECT_EQ(held, 3) << "each once";
    // One made since the salvage is credited as ever.
    recharge("com.pelio.beans.6", "6");
    EXPECT_EQ(readLedger().balance, balance + 60000);
    ASSERT_FALSE(server.stop());
}

// A partner recharge handed over to WeChat, whose row was then lost with what a salvage could not keep: its report
// is taken, and held for review as an outside order's is, never refused or credited.
TEST(SalvagedData, HoldsAPartnerHandOffWhoseRowWasLost) {
    prepareTheApp();
    const QString data = scratchPath("data");
    QString token;
    QString handOff;
    {
        ServerProcess server(data);
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(activateTheReader());
        token = partnerTokenOfTheReader();
        ASSERT_FALSE(token.isEmpty());
        handOff = partnerHandOff(token).payInfo["prepayId"].toString();
        ASSERT_FALSE(handOff.isEmpty());
        ASSERT_FALSE(server.stop());
    }
    const QString before = "5.00";
    lose(data, Table::Records, "partnerHandOffs", handOff);
    markSalvaged(data);

    ServerProcess server(data);
    ASSERT_TRUE(server.start()) << server.errors().toStdString();
    const Kept paid{.params = {{"thirdPartyType", "1"}}, .payInfo = QJsonObject{{"prepayId", handOff}}};
    for (int time = 0; time < 2; ++time)
        EXPECT_EQ(reportPaid(addressedNow(paid)), 1) << "the report is taken";
    EXPECT_EQ(partnerBalance(token), before) << "and nothing is credited";
    const QMap<QString, QString> records = recordsOf(data);
    EXPECT_TRUE(records.contains("heldCredits/partnerOrder/" + handOff)) << "it is kept for the operator";
    // An id that the server never handed over is no payment at all.
    const Kept madeUp{.params = {{"thirdPartyType", "1"}},
                      .payInfo =
                          QJsonObject{{"prepayId", QString(handOff).replace(1, 1, handOff[1] == u'0' ? "1" : "0")}}};
    EXPECT_EQ(reportPaid(addressedNow(madeUp)), 0);
    ASSERT_FALSE(server.stop());
}

} // namespace
} // namespace pelio::test
