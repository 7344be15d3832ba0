#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The platform's store for purchases inside the app. There is none on this platform: a stand-in plays it. It keeps its
// transactions on disk and charges through the store's server (the local server's sandbox); a payment is confirmed or
// cancelled by the reader in a sheet that the app draws. Main thread only.
namespace pelio::PlatformStore {

struct Product {
    QString productId;
    QString title;
    // As the store shows it, in yuan.
    QString price;
};

// The numbers are those the purchase engine logs.
enum class TransactionState { Purchasing = 0, Purchased = 1, Failed = 2, Restored = 3, Deferred = 4 };

struct Transaction {
    QString transactionId;
    QString productId;
    // The buyer's note that travels with the payment; empty when none was given.
    QString applicationUsername;
    TransactionState state = TransactionState::Purchasing;
    // The store's receipt of a purchased transaction: new bytes for each payment.
    QByteArray receipt;
    // Why a failed transaction failed; 0 for the reader's cancel.
    int errorCode = 0;
};

class TransactionObserver {
public:
    virtual ~TransactionObserver() = default;

    // Every change of state, and at registration every transaction that is not finished yet.
    virtual void updatedTransactions(const QList<Transaction>& transactions) = 0;
};

struct ProductsAnswer {
    QList<Product> products;
    QStringList invalidProductIdentifiers;
};

// Asks the reader to confirm a payment; `decide` must be called once, true to pay.
using ConfirmationSheet = std::function<void(const Product& product, std::function<void(bool pay)> decide)>;

// Where the store's server is; without an address there is no store and payments are not allowed.
void configure(const QString& serverAddress);
void setConfirmationSheet(ConfirmationSheet sheet);

// The device's "payments allowed" switch, kept across runs.
bool canMakePayments();
void setPaymentsAllowed(bool allowed);
// While on, confirmed payments wait for a grown-up's approval (deferred) until approveDeferredPayments().
void setAskToBuy(bool on);
void approveDeferredPayments();

// Why the store gave no answer: the status of a refusal, or this when it could not be reached at all.
constexpr int kStoreUnreachable = -1;

// The completion runs once, later, unless the owner is gone: the answer, or nothing and why.
void requestProducts(const QStringList& productIds, const QObject* owner,
                     std::function<void(std::optional<ProductsAnswer>, int errorCode)> completion);

// Gives the new transaction's id; the observer hears of the payment from then on, each change on a later turn of the
// main loop. The product must have come from requestProducts.
QString addPayment(const Product& product, const QString& applicationUsername);
// Forgets a purchased or failed transaction; until then it is delivered again at every registration.
void finishTransaction(const QString& transactionId);

// Null removes it. Unfinished transactions are delivered to a new observer on a later turn of the main loop.
void setObserver(TransactionObserver* observer);

// The transactions kept on disk, for tests and diagnostics.
QList<Transaction> queue();

} // namespace pelio::PlatformStore
