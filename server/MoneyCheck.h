#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

namespace pelio {
class SqliteConnection;
}

namespace pelio::server {

// Money as the records of a database hold it, held against its second record in the ledger, both ways: each wallet
// against its newest line, and each credited receipt, order and membership and each purchase against the ledger's
// record of it, and each of those records against its row. One page put back from an older copy of the file passes
// every check of its own, but not this one.
//
// Rows kept before the ledger had their records have none: the ledger takes theirs in, once, from the rows as they
// stand. So does the first start after a salvage, whose copy may lack ledger records that its rows still show. A
// record of the ledger made before the last salvage may lack its row: the salvage could not keep it, and the ledger
// stands for it.
class MoneyCheck {
public:
    // What is compared, each on a connection of its own if need be.
    static constexpr int kKinds = 7;

    // Reads, on `connection`, whether the ledger is to take in the rows' records, and when the data was last salvaged.
    // `hasLedger` is false for a file without the ledger's table.
    MoneyCheck(SqliteConnection& connection, bool hasLedger);

    // Sums over the keys and values of one side, in whatever order they come, to hold against the other side's: most
    // starts find both sides alike by their sums alone, without keeping either in memory.
    struct Tally {
        qint64 count = 0;
        quint64 sum = 0;
        quint64 squares = 0;

        void add(QByteArrayView key, QByteArrayView value);
        Tally& operator+=(const Tally& other);
        bool operator==(const Tally&) const = default;
    };
    // The rows of a kind are read in this many parts, each on a connection of its own if need be.
    static int partsOf(int kind);
    // Nothing when they cannot be read.
    static std::optional<Tally> tallyOfRows(SqliteConnection& connection, int kind, int part);
    std::optional<Tally> tallyOfLedger(SqliteConnection& connection, int kind) const;

    // Where the money of one kind disagrees with its second record, in words, when the tallies differ: nothing when it
    // agrees after all, as where rows are yet to be taken into the ledger.
    std::optional<QString> disagreementOf(SqliteConnection& connection, int kind) const;

    // Whether the ledger is to take in the records of the rows.
    bool isTakingIn() const { return m_isTakingIn; }
    // Writes the ledger's records of the rows that have none, in one transaction, on a connection that may write and
    // that has record_digest(...), of each kind or of those that `isTaken` gives. How many were written, or nothing
    // when the transaction failed.
    static std::optional<qint64> takeIn(SqliteConnection& connection,
                                        const std::function<bool(int kind)>& isTaken = {});
    // Whether the rows of a kind show a record that the ledger lacks, as their keys' digests and the ledger's tell; a
    // kind that shows none is left out of takeIn(), which would otherwise look up each of its records in the ledger.
    // Nothing when they cannot be read.
    static std::optional<bool> lacksRecords(SqliteConnection& connection, int kind);
    // The same, by a look in the ledger for each record that the rows show: sooner for a few rows, such as those of a
    // temporary table that stands for the records under their name.
    static std::optional<bool> lacksAnyRecord(SqliteConnection& connection, int kind);

private:
    bool m_hasLedger = false;
    bool m_isTakingIn = false;
    std::optional<qint64> m_salvagedAt;
};

} // namespace pelio::server
