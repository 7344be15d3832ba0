#include "server/MoneyCheck.h"

#include "CommonLibs/Database/SqliteConnection.h"
#include "CommonLibs/Utilities/Json.h"
#include "Platform/System/Clock.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <vector>

namespace pelio::server {

namespace {

// Under this collection the ledger keeps each time it took in the rows' records, by the time it did.
constexpr const char* kTakenIn = "ledgerTakenIn";
// Disagreements named in a refusal, of each kind.
constexpr int kNamed = 5;
// A line's id is its owner's, a slash and fifteen digits.
constexpr qsizetype kLineSuffix = 16;

// One kind of money, as its rows show it and as the ledger does. The rows' statement gives a key and a value (a
// wallet's balance, empty for the rest), or, for purchases, the row's id and body; the ledger's gives a key, a value
// and the time at which its record was added.
struct Kind {
    // What a key names, in a refusal: "the purchase 9001/300/3004".
    const char* what;
    // Its rows, as `r`, with a condition to which more can be added.
    const char* rows;
    const char* ledger;
    // The ledger holds lines of each owner, of which the newest stands for the row.
    bool isLines = false;
    // The rows hold chapters and a whole book, each a record of the ledger under the row's id, this and the chapter, or
    // a star for the whole book, which the member `whole` holds.
    char chapterSeparator = 0;
    const char* whole = nullptr;
    // Statements over parts of the rows, for kinds that have many.
    int parts = 1;
    // The ledger's collection, and the keys and bodies of the records that the ledger takes in from the rows.
    const char* collection;
    const char* takenIn;
};

const Kind kMoney[MoneyCheck::kKinds] = {
    {.what = "the wallet of",
     .rows = "SELECT r.id, json_extract(r.body, '$.hundredths') FROM records AS r WHERE r.collection IN ('wallets', "
             "'partnerWallets')",
     .ledger = "SELECT id, json_extract(body, '$.balance'), time FROM ledger WHERE collection = 'walletLines' ORDER BY "
               "id",
     .isLines = true,
     .collection = "walletLines",
     // The first line of a wallet that has none: its balance as it stands.
     .takenIn = "SELECT w.id || '/000000000000001', json_object('change', 0, 'balance', json_extract(w.body, "
                "'$.hundredths')) FROM records AS w WHERE w.collection IN ('wallets', 'partnerWallets') AND "
                "json_type(w.body, '$.hundredths') = 'integer' AND NOT EXISTS (SELECT 1 FROM ledger WHERE collection "
                "= 'walletLines' AND id > w.id || '/' AND id < w.id || '0')"},
    {.what = "the credited receipt",
     .rows = "SELECT r.id, '' FROM records AS r WHERE r.collection = 'creditedReceipts'",
     .ledger = "SELECT id, '', time FROM ledger WHERE collection = 'creditedReceipts'",
     .collection = "creditedReceipts",
     .takenIn = "SELECT id, json_object('userId', json_extract(body, '$.userId')) FROM records WHERE collection = "
                "'creditedReceipts'"},
    {.what = "the credited order",
     .rows = "SELECT r.id, '' FROM records AS r WHERE r.collection = 'outsideOrders' AND json_extract(r.body, "
             "'$.state') = 'credited'",
     .ledger = "SELECT id, '', time FROM ledger WHERE collection = 'creditedOrders'",
     .collection = "creditedOrders",
     .takenIn = "SELECT id, json_object('userId', json_extract(body, '$.userId')) FROM records WHERE collection = "
                "'outsideOrders' AND json_extract(body, '$.state') = 'credited'"},
    {.what = "the credited partner order",
     .rows = "SELECT r.id, '' FROM records AS r WHERE r.collection = 'partnerRecharges'",
     .ledger = "SELECT id, '', time FROM ledger WHERE collection = 'creditedPartnerOrders'",
     .collection = "creditedPartnerOrders",
     .takenIn = "SELECT id, json_object('user', json_extract(body, '$.user')) FROM records WHERE collection = "
                "'partnerRecharges'"},
    {.what = "the membership order",
     .rows = "SELECT r.id, '' FROM records AS r WHERE r.collection = 'membershipOrders'",
     .ledger = "SELECT id, '', time FROM ledger WHERE collection = 'membershipOrders'",
     .collection = "membershipOrders",
     .takenIn = "SELECT id, body FROM records WHERE collection = 'membershipOrders'"},
    {.what = "the purchase",
     .rows = "SELECT r.id, r.body FROM records AS r WHERE r.collection = 'purchases'",
     .ledger = "SELECT id, '', time FROM ledger WHERE collection = 'bought'",
     .chapterSeparator = '/',
     .whole = "wholeBook",
     .parts = 4,
     .collection = "bought",
     .takenIn = "SELECT r.id || '/' || c.value, '{}' FROM records AS r, json_each(r.body, '$.chapters') AS c WHERE "
                "r.collection = 'purchases' AND json_type(r.body, '$.chapters') = 'array' UNION ALL SELECT id || '/*', "
                "'{}' FROM records WHERE collection = 'purchases' AND json_extract(body, '$.wholeBook') IS 1"},
    {.what = "the partner purchase",
     .rows = "SELECT r.id, r.body FROM records AS r WHERE r.collection = 'partnerBought'",
     .ledger = "SELECT id, '', time FROM ledger WHERE collection = 'partnerBought'",
     .chapterSeparator = '|',
     .whole = "whole",
     .collection = "partnerBought",
     .takenIn = "SELECT r.id || '|' || c.value, '{}' FROM records AS r, json_each(r.body, '$.chapters') AS c WHERE "
                "r.collection = 'partnerBought' AND json_type(r.body, '$.chapters') = 'array' UNION ALL SELECT id || "
                "'|*', '{}' FROM records WHERE collection = 'partnerBought' AND json_extract(body, '$.whole') IS 1"},
};

QByteArrayView textAt(sqlite3_stmt* row, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
    return text ? QByteArrayView(text, sqlite3_column_bytes(row, column)) : QByteArrayView();
}

// Each key and value of the rows of one part of `parts`, the chapters and whole books of a purchase each under its own
// key. False when they cannot be read.
bool eachRowItem(SqliteConnection& connection, const Kind& kind, int part, int parts,
                 const std::function<void(QByteArrayView, QByteArrayView)>& take) {
    const QString sql = parts > 1 ? QString(kind.rows) + QString(" AND r.rowid % ") + QString::number(parts) + " = " +
                                        QString::number(part)
                                  : QString(kind.rows);
    if (kind.chapterSeparator == 0)
        return connection.each(sql, [&](sqlite3_stmt* row) {
            take(textAt(row, 0), textAt(row, 1));
            return true;
        });
    // Read here rather than by SQLite's JSON functions, whose allocations the parts' threads would wait on each other
    // for.
    return connection.each(sql, [&](sqlite3_stmt* row) {
        const QByteArray key = textAt(row, 0).toByteArray() + kind.chapterSeparator;
        const QByteArrayView body = textAt(row, 1);
        const QJsonObject object = QJsonDocument::fromJson(QByteArray::fromRawData(body.data(), body.size())).object();
        for (const QJsonValue chapter : object.value("chapters").toArray())
            take(key + jsonText(chapter).toUtf8(), {});
        const QJsonValue whole = object.value(kind.whole);
        if (whole.toBool() || (whole.isDouble() && whole.toDouble() == 1))
            take(key + '*', {});
        return true;
    });
}

struct Recorded {
    QByteArray value;
    qint64 time = 0;
    bool hasRow = false;
};

// Each record of the ledger's side, with its value and time; for lines, each owner's newest. False when it cannot be
// read.
bool eachRecorded(SqliteConnection& connection, const Kind& kind,
                  const std::function<void(QByteArrayView, QByteArrayView, qint64)>& take) {
    QByteArray owner;
    QByteArray value;
    qint64 time = 0;
    const bool isRead = connection.each(kind.ledger, [&](sqlite3_stmt* row) {
        const QByteArrayView key = textAt(row, 0);
        if (!kind.isLines) {
            take(key, textAt(row, 1), sqlite3_column_int64(row, 2));
            return true;
        }
        const QByteArrayView lineOwner = key.chopped(std::min(key.size(), kLineSuffix));
        if (!owner.isNull() && lineOwner != owner)
            take(owner, value, time);
        owner = lineOwner.toByteArray();
        value = textAt(row, 1).toByteArray();
        time = sqlite3_column_int64(row, 2);
        return true;
    });
    if (isRead && !owner.isNull())
        take(owner, value, time);
    return isRead;
}

QString beans(QByteArrayView hundredths) {
    if (hundredths.isEmpty())
        return "nothing";
    const qint64 value = hundredths.toLongLong();
    return QString("%1%2.%3")
        .arg(value < 0 ? "-" : "")
        .arg(std::abs(value) / 100)
        .arg(std::abs(value) % 100, 2, 10, QChar(u'0'));
}

} // namespace

MoneyCheck::MoneyCheck(SqliteConnection& connection, bool hasLedger) : m_hasLedger(hasLedger) {
    const auto salvaged =
        connection.run("SELECT max(json_extract(body, '$.time')) FROM records WHERE collection = 'salvages'");
    if (salvaged && !salvaged->isEmpty() && !salvaged->first().first().isEmpty())
        m_salvagedAt = salvaged->first().first().toLongLong();
    std::optional<qint64> takenIn;
    if (hasLedger) {
        const auto taken =
            connection.run(QString("SELECT max(time) FROM ledger WHERE collection = '%1'").arg(kTakenIn));
        if (taken && !taken->isEmpty() && !taken->first().first().isEmpty())
            takenIn = taken->first().first().toLongLong();
    }
    m_isTakingIn = !takenIn || (m_salvagedAt && *takenIn < *m_salvagedAt);
}

void MoneyCheck::Tally::add(QByteArrayView key, QByteArrayView value) {
    const auto digest = static_cast<quint64>(qHashBits(key.data(), key.size(), 1)) * 1099511628211ULL ^
                        static_cast<quint64>(qHashBits(value.data(), value.size(), 2));
    ++count;
    sum += digest;
    squares += digest * digest;
}

MoneyCheck::Tally& MoneyCheck::Tally::operator+=(const Tally& other) {
    count += other.count;
    sum += other.sum;
    squares += other.squares;
    return *this;
}

int MoneyCheck::partsOf(int kind) {
    return kMoney[kind].parts;
}

std::optional<MoneyCheck::Tally> MoneyCheck::tallyOfRows(SqliteConnection& connection, int kind, int part) {
    Tally tally;
    if (!eachRowItem(connection, kMoney[kind], part, kMoney[kind].parts,
                     [&](QByteArrayView key, QByteArrayView value) { tally.add(key, value); }))
        return std::nullopt;
    return tally;
}

std::optional<MoneyCheck::Tally> MoneyCheck::tallyOfLedger(SqliteConnection& connection, int kind) const {
    Tally tally;
    if (m_hasLedger && !eachRecorded(connection, kMoney[kind],
                                     [&](QByteArrayView key, QByteArrayView value, qint64) { tally.add(key, value); }))
        return std::nullopt;
    return tally;
}

std::optional<QString> MoneyCheck::disagreementOf(SqliteConnection& connection, int index) const {
    const Kind& kind = kMoney[index];
    const QString unreadable = QString("its money (%1 ...) cannot be read against its ledger").arg(kind.what);
    QHash<QByteArray, Recorded> recorded;
    QStringList named;
    qint64 count = 0;
    const auto name = [&](const QString& disagreement) {
        if (++count <= kNamed)
            named.append(disagreement);
    };
    const bool isRead =
        (!m_hasLedger || eachRecorded(connection, kind,
                                      [&](QByteArrayView key, QByteArrayView value, qint64 time) {
                                          recorded.insert(key.toByteArray(),
                                                          {.value = value.toByteArray(), .time = time});
                                      })) &&
        eachRowItem(connection, kind, 0, 1, [&](QByteArrayView keyBytes, QByteArrayView value) {
            const QByteArray key = keyBytes.toByteArray();
            const auto found = recorded.find(key);
            if (found == recorded.end()) {
                // Taken in once, from the row as it stands: but a wallet without a balance has none
                // to take in.
                if (!m_isTakingIn || (kind.isLines && value.isEmpty()))
                    name(kind.isLines ? QString("%1 %2 has no line in the ledger").arg(kind.what, key)
                                      : QString("%1 %2 has no record in the ledger").arg(kind.what, key));
                return;
            }
            found->hasRow = true;
            if (found->value != value)
                name(QString("%1 %2 holds %3, and its newest line in the ledger %4")
                         .arg(kind.what, key, beans(value), beans(found->value)));
        });
    if (!isRead)
        return unreadable;
    for (auto it = recorded.cbegin(); it != recorded.cend(); ++it) {
        // The salvage could not keep its row, and the ledger stands for it.
        const bool isSalvaged = m_salvagedAt && it->time <= *m_salvagedAt;
        if (!it->hasRow && !isSalvaged)
            name(kind.isLines ? QString("%1 %2 has lines in the ledger but no row").arg(kind.what, it.key())
                              : QString("the ledger names %1 %2, which no row holds").arg(kind.what, it.key()));
    }
    if (count == 0)
        return std::nullopt;
    return QString("%1 of its records of money disagree with the ledger: %2%3")
        .arg(count)
        .arg(named.join("; "), count > named.size() ? "; ..." : "");
}

std::optional<bool> MoneyCheck::lacksRecords(SqliteConnection& connection, int kind) {
    // Digests of 128 bits: two keys share one once in billions of billions of billions. Their seeds are drawn afresh
    // each time, so that no file can be made whose keys are sure to share them.
    using Digest = std::pair<size_t, size_t>;
    const Digest seeds(QRandomGenerator::system()->generate64(), QRandomGenerator::system()->generate64());
    const auto digestOf = [&seeds](QByteArrayView key) {
        return Digest(qHash(key, seeds.first), qHash(key, seeds.second));
    };
    std::vector<Digest> recorded;
    const bool isRecordedRead = connection.each(
        QString("SELECT id FROM ledger WHERE collection = '%1'").arg(kMoney[kind].collection), [&](sqlite3_stmt* row) {
            recorded.push_back(digestOf(textAt(row, 0)));
            return true;
        });
    if (!isRecordedRead)
        return std::nullopt;
    bool isText = true;
    std::vector<Digest> shown;
    const bool isRead =
        connection.each(QString("SELECT * FROM (%1)").arg(kMoney[kind].takenIn), [&](sqlite3_stmt* row) {
            isText = sqlite3_column_type(row, 0) == SQLITE_TEXT;
            shown.push_back(digestOf(textAt(row, 0)));
            return isText;
        });
    if (!isText)
        return true;
    if (!isRead)
        return std::nullopt;
    // Both in order, and gone through side by side: many times sooner than a search for each.
    std::ranges::sort(recorded);
    std::ranges::sort(shown);
    const auto [last, end] = std::ranges::unique(shown);
    shown.erase(last, end);
    return !std::ranges::includes(recorded, shown);
}

std::optional<bool> MoneyCheck::lacksAnyRecord(SqliteConnection& connection, int kind) {
    const auto found = connection.run(QString("WITH r(k, b) AS (%1) SELECT 1 FROM r WHERE NOT EXISTS (SELECT 1 FROM "
                                              "ledger AS l WHERE l.collection = '%2' AND l.id = r.k) LIMIT 1")
                                          .arg(kMoney[kind].takenIn, kMoney[kind].collection));
    if (!found)
        return std::nullopt;
    return !found->isEmpty();
}

std::optional<qint64> MoneyCheck::takeIn(SqliteConnection& connection, const std::function<bool(int kind)>& isTaken) {
    const QString now = QString::number(Clock::millisecondsSinceEpoch());
    const auto changes = [&connection]() -> qint64 {
        const auto total = connection.run("SELECT total_changes()");
        return total && !total->isEmpty() ? total->first().first().toLongLong() : 0;
    };
    if (!connection.run("BEGIN IMMEDIATE"))
        return std::nullopt;
    const qint64 before = changes();
    bool isWritten = true;
    const auto insert = [&](const QString& collection, const QString& keysAndBodies) {
        isWritten = isWritten &&
                    connection
                        .run(QString("WITH r(k, b) AS (%2), n(t) AS (SELECT CAST(?1 AS INTEGER)) INSERT INTO ledger "
                                     "(collection, id, body, time, checksum) SELECT '%1', k, b, t, record_digest('%1', "
                                     "k, b, t) FROM r, n WHERE NOT EXISTS (SELECT 1 FROM ledger AS l WHERE "
                                     "l.collection = '%1' AND l.id = k) ON CONFLICT (collection, id) DO NOTHING")
                                 .arg(collection, keysAndBodies),
                             {now})
                        .has_value();
    };
    for (int kind = 0; kind < kKinds; ++kind) {
        if (!isTaken || isTaken(kind))
            insert(kMoney[kind].collection, kMoney[kind].takenIn);
    }
    const qint64 taken = changes() - before;
    insert(kTakenIn, QString("SELECT '%1', json_object('records', %2)").arg(now).arg(taken));
    if (!isWritten || !connection.run("COMMIT")) {
        if (connection.isInTransaction())
            connection.run("ROLLBACK");
        return std::nullopt;
    }
    return taken;
}

} // namespace pelio::server
