#pragma once

#include <QFileInfo>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

namespace pelio {
class SqliteConnection;
}

namespace pelio::server {

// What the server keeps across restarts: JSON objects by collection and id, all of them rows of one SQLite database in
// the data directory. Collections and member paths are named by the code, never by a request.
//
// Each row carries a check over its collection, id and body, and the start compares every row with it and the key index
// with the rows. A row that fails its check stays where it was found: it is damage, which its readers meet as an error,
// and the lookups that could have been meant for it fail too, rather than find nothing.
//
// Outside a transaction every write is committed by itself. Inside one (the site runs one around each request) the
// writes are kept together and reach the disk at commit(), or not at all. Not thread-safe: the site lets one caller
// in at a time.
class Store {
public:
    // The database file, in the data directory.
    static constexpr const char* kFileName = "server.db";
    // Its table of records.
    static constexpr const char* kTableName = "records";
    // The statement that makes that table, with the rows' checks or as the server made it before them.
    static QString tableDefinition(bool hasChecks = true);
    // Its ledger (see append()), which a salvage keeps beside the records.
    static constexpr const char* kLedgerName = "ledger";
    static QString ledgerDefinition();

    explicit Store(const QString& directory);
    ~Store();
    Q_DISABLE_COPY_MOVE(Store)

    // False when the start refused the data directory, in which case nothing is read or kept.
    bool isUsable() const;
    // Why, for the one who started the server: the file that could not be read, written or taken in.
    const QString& refusal() const { return m_refusal; }

    // The readers throw when a row cannot be read, so that a request that needs it fails rather than take a default.

    // Empty when there is none.
    QJsonObject get(const QString& collection, const QString& id);
    // Every object of the collection under its id.
    QJsonObject all(const QString& collection);
    // On disk when the call returns, or at the commit of the transaction around it.
    void put(const QString& collection, const QString& id, const QJsonObject& object);
    void remove(const QString& collection, const QString& id);

    using Entry = std::pair<QString, QJsonObject>;
    // The objects whose ids begin with `prefix`, in the order of their ids, the last first when `latestFirst`.
    QList<Entry> withPrefix(const QString& collection, const QString& prefix, bool latestFirst = false);
    // The objects whose member at `path` ("phone", "outsideIds.3") is the text `value`, found through an index of
    // their own. With `folded`, letters A to Z match either case.
    QList<Entry> where(const QString& collection, const QString& path, const QString& value, bool folded = false);

    // The ledger: rows of the same kind as the records, in a table of their own, so on pages of their own, to which
    // rows are only ever added. What must outlive the loss of any one page keeps a second row here, written with its
    // first. A row of an id that the collection holds already leaves that one as it is.
    void append(const QString& collection, const QString& id, const QJsonObject& object);
    // Empty when there is none.
    QJsonObject appended(const QString& collection, const QString& id);
    // The ledger's objects whose ids begin with `prefix`, in the order of their ids, the last first when `latestFirst`;
    // no more than `limit` of them when it is above 0.
    QList<Entry> appendedWithPrefix(const QString& collection, const QString& prefix, bool latestFirst = false,
                                    int limit = 0);

    // Makes the index that where() uses for the path, so that the first request that needs it does not wait for it.
    void index(const QString& collection, const QString& path, bool folded = false);

    // Lets statements of a connection of its own call record_digest(...), of which a row's check is made:
    // record_digest(collection, id, body).
    static bool addDigest(SqliteConnection& connection);

    // Begins the transaction that holds every write up to commit() or rollback(). Transactions do not nest.
    void begin();
    // False, with nothing kept, when a write of the transaction failed or the commit itself did.
    bool commit();
    void rollback();
    bool isInTransaction() const { return m_isInTransaction; }

private:
    // A row that failed its check at the start, as it reads now.
    struct DamagedRow {
        qint64 rowId = 0;
        // As the row reads, and as the key index held it before it was built again.
        QSet<QString> collections;
        QSet<QString> ids;
        // Whether its key may be what went wrong, so that it may be the row of a key that now finds nothing.
        bool isKeyInDoubt = false;
    };

    // Each gives the refusal, or nothing.
    QString start();
    QString open();
    QString salvage();
    // Whether the database's trees are whole and its indexes hold each row as the row itself does; indexes that alone
    // went wrong are built again first.
    bool isWhole();
    static bool isWhole(SqliteConnection& connection);
    bool isWholeAndIndexed(bool mayMend = true);
    bool hasMembersOfTheRows(SqliteConnection& connection) const;
    bool mendIndexes();
    QString addChecks();
    void findDamagedRows();
    // Throw when a damaged row could be the one of that key, or one of that collection.
    void refuseMissingIfDamaged(const QString& collection, const QString& id) const;
    void refuseScanIfDamaged(const QString& collection) const;
    QString takeInCollectionFiles();
    void connect();
    void setAsideCollectionFiles(const QFileInfoList& files);
    // Where the file was moved, or nothing.
    QString moveAside(const QFileInfo& file);
    QList<QStringList> read(const QString& sql, const QStringList& values);
    bool ensureIndex(const QString& collection, const QString& path, bool folded);
    bool write(const QString& sql, const QStringList& values);

    QString m_directory;
    QString m_path;
    QString m_refusal;
    std::unique_ptr<SqliteConnection> m_connection;
    QSet<QString> m_indexes;
    QList<DamagedRow> m_damagedRows;
    // Rows found to fail their checks by the last count, and those whose keys were in doubt.
    std::optional<qint64> m_failingRows;
    QList<DamagedRow> m_rowsOfDoubtfulKeys;
    bool m_isInTransaction = false;
    bool m_hasFailedWrite = false;
};

} // namespace pelio::server
