#pragma once

#include "server/Store.h"

#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

namespace pelio::server {

// The second record of money. Each credit and each purchase leaves its own row among the records and, in the same
// transaction, a row in the store's ledger that names it, on pages of the ledger's own: a damaged page, and what a
// salvage could not keep of it, never loses both. A receipt, order or chapter that either names is done, and is never
// paid, charged or handed out again. Each change of a wallet leaves a line there too, from which a lost wallet row is
// rebuilt.
class MoneyTrail {
public:
    // What the ledger names, each under a key of its own.
    enum class Kind {
        // A store receipt credited, by its transaction.
        Receipt,
        // An order of WeChat Pay or Tolvex credited.
        OutsideOrder,
        // A recharge of the partner platform credited, by its order.
        PartnerOrder,
        // A chapter bought, under "user/book/chapter", or a whole book, under "user/book/*".
        Bought,
        // The same for the partner platform, under "partner user|book|cid" and "partner user|book|*".
        PartnerBought,
        // A membership bought with beans, by its order, with the answer that it got.
        MonthlyOrder,
    };

    explicit MoneyTrail(Store& store) : m_store(store) {}

    // The key of a whole book among the purchases.
    static QString wholeBookKey(const QString& prefix) { return prefix + u'*'; }

    void name(Kind kind, const QString& key, const QJsonObject& what = {});
    bool names(Kind kind, const QString& key);
    // What was kept with the name; empty when it is not named.
    QJsonObject named(Kind kind, const QString& key);
    // The keys named that begin with `prefix`, in their order.
    QStringList namedWithPrefix(Kind kind, const QString& prefix);

    // Keeps a line of the wallet of `owner`: what changed and what it holds now, in whole hundredths.
    void walletChanged(const QString& owner, qint64 change, qint64 balance);
    bool hasWalletLines(const QString& owner);
    // Whether the ledger names `owner` in a record of money other than its wallet's lines: a credit made to it, or a
    // purchase or membership under its id.
    bool namesOwner(const QString& owner);
    // The balance of the wallet of `owner`, whose row reads `wallet` (empty when there is none): the row's, when its
    // newest line holds the same; or, when the row was lost, the last of its lines when they are whole and `start` and
    // the owner's bill come to it too. `start` for an owner that has neither a row, nor a line, nor anything of money
    // that `hasHistory` finds or the ledger names. Throws when the row and its line disagree, or when the row was lost
    // and its lines cannot stand for it, so that the reader reads a wallet that could not be loaded, never a wrong or a
    // new one.
    qint64 balanceOf(const QString& owner, const QJsonObject& wallet, qint64 start,
                     const std::function<bool()>& hasHistory);

    // When the data was last salvaged, in milliseconds since the epoch; nothing when it never was.
    std::optional<qint64> lastSalvage();
    // Whether money made at `madeAt` (milliseconds; nothing when unknown) may be one that a salvage lost the record of:
    // it was made before the last salvage, and neither record names it.
    bool predatesSalvage(std::optional<qint64> madeAt);
    // Keeps a credit for the operator to review, rather than credit it: `kind` is "receipt", "order" or
    // "partnerOrder". The first hold of a key is kept.
    void hold(const QString& kind, const QString& key, const QJsonObject& what);
    bool isHeld(const QString& kind, const QString& key);

private:
    Store& m_store;
};

} // namespace pelio::server
