#pragma once

#include <QFileInfo>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <utility>

namespace pelio {
class SqliteConnection;
}

namespace pelio::server {

// What the server keeps across restarts: JSON objects by collection and id, all of them rows of one SQLite database in
// the data directory. Collections and member paths are named by the code, never by a request.
//
// Each row carries a check over its collection, id and body. A start serves only a whole database. Before SQLite
// opens the file, its journal and write-ahead log are read for what SQLite would act on unseen; then a private copy
// is opened, and its trees, every row's check, the key index and each member index, in their order too, are read
// beside one another. Anything wrong refuses the start and leaves every file as it was found, for the operator's
// salvage. A row that fails its check later is an error of the requests that read it, never a missing row.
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

    // Whether a row of the ledger's `collection` holds the text `value` at the member `path`. The ledger is read for it
    // once, and what is appended afterwards is added as it is.
    bool appendedNames(const QString& collection, const QString& path, const QString& value);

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
    // Each gives the refusal, or nothing.
    QString start();
    // What a look at a private copy of the database finds wrong, in the words of a refusal.
    QString survey();
    QString makeNew();
    QString open();
    QString addChecks();
    QString takeInCollectionFiles();
    QString takeInLedger();
    // The refusal of a database found damaged: what is wrong with it, and how its operator goes on.
    QString refusalOfDamage(const QString& damage) const;
    // How the operator goes from damaged data to served data.
    QString salvageSteps() const;
    void connect();
    void removeStaleChecks() const;
    void setAsideCollectionFiles(const QFileInfoList& files);
    // Where the file was moved, or nothing.
    QString moveAside(const QFileInfo& file);
    // A row as a statement read it: its body, and whether it passes its check. Throws when it cannot be read.
    QJsonObject objectOf(const QString& collection, const QString& id, const QString& body,
                         const QString& isChecked) const;
    QList<Entry> entriesOf(const QString& collection, const QList<QStringList>& rows) const;
    QList<QStringList> read(const QString& sql, const QStringList& values);
    bool ensureIndex(const QString& collection, const QString& path, bool folded);
    bool write(const QString& sql, const QStringList& values);

    QString m_directory;
    QString m_path;
    QString m_refusal;
    std::unique_ptr<SqliteConnection> m_connection;
    QSet<QString> m_indexes;
    // What appendedNames() read, by collection and member path.
    QHash<std::pair<QString, QString>, QSet<QString>> m_appendedValues;
    bool m_isInTransaction = false;
    bool m_hasFailedWrite = false;
};

} // namespace pelio::server
