#pragma once

#include "CommonLibs/Network/RequestTypes.h"
#include "Modules/Payment/PelioReceiptModel.h"
#include "Platform/Services/PlatformStore.h"

#include <QObject>

#include <functional>
#include <optional>

namespace pelio {

// The store side of a store recharge. It buys the one product, keeps each receipt with its recharge's user and price in
// the encrypted receipts file before the transaction is finished, and keeps each recharge's parameters under its
// identifier, so that a payment that completes after a restart still finds its user. Main thread only.
class PelioIAPPay : public QObject, public PlatformStore::TransactionObserver {
public:
    // (20119, 20123 or 20124, nothing) on failure; (20122, the record) once the payment is stored.
    using StoreBlock = std::function<void(int code, const std::optional<PelioReceiptModel>& record)>;

    static PelioIAPPay& sharedInstance();

    // Registers with the store; from then on transactions arrive whether a recharge runs or not.
    void start();

    // The block hears only of this recharge's own transaction, once.
    void buyProductWithProductId(const QString& productId, const RequestParams& rechargeParams, StoreBlock block);

    // The valid stored receipts, in stored order.
    QList<PelioReceiptModel> getExistReceipts();
    // Removes the stored receipts of that product and session.
    void clearReceiptWithProductId(const QString& productId, const QString& iosSession);

    bool isRecharging() const { return m_isRecharging; }
    void setIsRecharging(bool recharging) { m_isRecharging = recharging; }
    void setUid(const QString& uid) { m_uid = uid; }

    static QString getReceiptPath();
    static QString getRechargeParamsDictPath();
    // The identifier that stands in for a payment that carries none.
    static constexpr const char* kNoIdentifier = "under7.0";

    void updatedTransactions(const QList<PlatformStore::Transaction>& transactions) override;

private:
    PelioIAPPay() = default;

    void generateRechargeIdentifier(const RequestParams& params);
    void productsAnswered(const QString& productId, const std::optional<PlatformStore::ProductsAnswer>& answer,
                          int errorCode);
    void completeTranscation(const PlatformStore::Transaction& transaction);
    void failedTranscation(const PlatformStore::Transaction& transaction);
    void deferredTransaction(const PlatformStore::Transaction& transaction);
    bool isOwnTransaction(const PlatformStore::Transaction& transaction) const;
    void report(int code, const std::optional<PelioReceiptModel>& record);
    // Ends the running recharge before the store took a payment for it.
    void endBeforePayment(int code);

    std::optional<RequestParams> paramsForIdentifier(const QString& identifier);
    // Gives whether the receipt is on disk, and the record that goes to the server check.
    std::pair<bool, PelioReceiptModel> saveReceipt(const QByteArray& receipt, const QString& identifier,
                                                   const QString& productId);
    const PelioReceiptModel* storedReceipt(const QByteArray& receipt);
    QList<PelioReceiptModel>& receiptsArray();
    bool saveReceipstFileWithReceipts(const QList<PelioReceiptModel>& receipts);

    std::optional<QString> readRechargeInfoWithParamId(const QString& identifier);
    void saveRechargeInfoWithParamId(const QString& identifier, const QString& protectedParams);
    void deleteRechargeInfoWithParamId(const QString& identifier);

    QString encryptParams(const RequestParams& params) const;
    std::optional<RequestParams> decryptParams(const QString& text) const;

    void track(int number, const QString& attribute = {}, const QString& attributeName = "PelioPayRechargeReceipt");
    QString attribute(const QString& uid, const QString& productId) const;

    bool m_isRecharging = false;
    StoreBlock m_returnBlock;
    QString m_uid;
    QString m_rechargeIdentifierKey;
    // The store's transaction of the running recharge: only it is reported to the block.
    QString m_runningTransaction;
    // The running purchase's identifier and its protected parameters.
    QHash<QString, QString> m_rechargeIdentifierDict;
    RequestParams m_rechargeParams;
    bool m_hasRechargeParams = false;
    std::optional<QList<PelioReceiptModel>> m_receiptsArray;
};

} // namespace pelio
