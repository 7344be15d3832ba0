/*
 * Carries a store purchase from the product request to the stored receipt. A purchase first writes
 * its encrypted parameters to a property list under a fresh identifier, then asks for the product
 * and adds a payment that carries the identifier. Transactions come back through
 * updatedTransactions(), also for payments of earlier runs, and the identifier leads a payment
 * back to its user and price. The receipt is archived before the parameters are deleted and the
 * transaction is finished, so an interruption leaves one or the other on disk. start() has to run
 * first, or no transaction reaches this object.
 */
#include "Modules/Payment/PelioIAPPay.h"

#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/Utilities/Json.h"
#include "Modules/Payment/PayCodes.h"
#include "Modules/Payment/PelioPayUtil.h"
#include "Platform/Services/Analytics.h"
#include "Platform/System/AppPaths.h"
#include "Platform/System/Clock.h"
#include "Platform/System/Files.h"
#include "Platform/System/PropertyList.h"

#include <QFileInfo>
#include <QJsonObject>

namespace pelio {

namespace {

using PlatformStore::Transaction;
using PlatformStore::TransactionState;

// One key protects both the receipts archive and the stored recharge parameters, so changing this
// setting makes what is already on disk unreadable.
QString storageKey() {
    return appConfig("paymentStorageKey");
}

QJsonObject toJson(const RequestParams& params) {
    QJsonObject object;
    for (auto it = params.begin(); it != params.end(); ++it)
        object[it.key()] = it.value();
    return object;
}

// The file as it is on disk; nothing when a file with content cannot be read, which is then set aside so that no
// later write destroys the receipts in it.
QList<PelioReceiptModel> readReceiptsFile(const QString& path) {
    const std::optional<QByteArray> bytes = readFile(path);
    const std::optional<QList<PelioReceiptModel>> receipts =
        bytes ? ReceiptsArchive::decode(*bytes, storageKey()) : std::nullopt;
    if (receipts || !QFileInfo::exists(path))
        return receipts.value_or(QList<PelioReceiptModel>());
    PelioPayLog::write("本地票据文件无法读取，已另存");
    setAsideDamagedFile(path);
    return {};
}

} // namespace

// Created on first use and never destroyed, so the observer registered in start() stays valid
// until the process ends.
PelioIAPPay& PelioIAPPay::sharedInstance() {
    static auto* engine = new PelioIAPPay;
    return *engine;
}

void PelioIAPPay::start() {
    PlatformStore::setObserver(this);
}

// Asking for the path also creates the file, empty and open to its owner only, when it does not
// exist yet.
QString PelioIAPPay::getReceiptPath() {
    const QString path = AppPaths::documents() + "/.receipts";
    if (!QFileInfo::exists(path))
        writeFileAtomically(path, {}, FileAccess::OwnerOnly);
    return path;
}

QString PelioIAPPay::getRechargeParamsDictPath() {
    return AppPaths::documents() + "/rechargeInfoParams.plist";
}

void PelioIAPPay::buyProductWithProductId(const QString& productId, const RequestParams& rechargeParams,
                                          StoreBlock block) {
    m_rechargeParams = rechargeParams;
    m_hasRechargeParams = true;
    // Has to be emptied before generateRechargeIdentifier(), which puts the new entry in. That
    // call also writes the parameters to disk before the store is asked for anything, so a payment
    // that completes after a restart can still be matched.
    m_rechargeIdentifierDict.clear();
    generateRechargeIdentifier(rechargeParams);
    m_uid = rechargeParams.value("user_id");
    m_returnBlock = std::move(block);
    // Until productsAnswered() adds the payment, no transaction counts as this recharge's own. An
    // older payment that arrives in the meantime therefore cannot use up the new block.
    m_runningTransaction.clear();

    if (!PlatformStore::canMakePayments()) {
        track(120019);
        return endBeforePayment(PayCode::kPaymentsNotAllowed);
    }
    track(120018);
    PlatformStore::requestProducts({productId}, this, [this, productId](auto answer, int errorCode) {
        productsAnswered(productId, answer, errorCode);
    });
}

void PelioIAPPay::generateRechargeIdentifier(const RequestParams& params) {
    const QString protectedParams = encryptParams(params);
    // The user and the second; a recharge whose payment is still pending under the same name keeps it, and this one
    // gets a number after it.
    const QString base = QString("%1_%2").arg(params.value("user_id")).arg(Clock::secondsSinceEpoch());
    m_rechargeIdentifierKey = base;
    // User 7 at second 1000 gets "7_1000"; if that name is still on disk the loop tries
    // "7_1000_2", then "7_1000_3". Reusing a name would overwrite the parameters of a payment
    // still pending.
    for (int n = 2; readRechargeInfoWithParamId(m_rechargeIdentifierKey); ++n)
        m_rechargeIdentifierKey = QString("%1_%2").arg(base).arg(n);
    // Empty text means that encryption failed. Nothing is stored then, but the identifier stays
    // set and still goes out with the payment.
    if (protectedParams.isEmpty())
        return;
    saveRechargeInfoWithParamId(m_rechargeIdentifierKey, protectedParams);
    m_rechargeIdentifierDict.insert(m_rechargeIdentifierKey, protectedParams);
    PelioPayLog::write("需要传给苹果的标识的为" + m_rechargeIdentifierKey);
}

void PelioIAPPay::productsAnswered(const QString& productId, const std::optional<PlatformStore::ProductsAnswer>& answer,
                                   int errorCode) {
    if (!answer) {
        PelioPayLog::write(QString("request:products(%1) didFailWithError:%2").arg(productId).arg(errorCode));
        track(120021, QString::number(errorCode), "PelioPaySKRequestErrorCode");
        return endBeforePayment(PayCode::kStoreUnreachable);
    }
    // The answer is told first and the end of the request after it, in the order the two come from the store.
    track(120023);
    PelioPayLog::write(QString("RequestResponse,invalidProductIdentifiers=%1,products=%2")
                           .arg(answer->invalidProductIdentifiers.size())
                           .arg(answer->products.size()));
    if (answer->products.isEmpty()) {
        PelioPayLog::write("未传入有效的商品ID，购买失败");
        track(120020);
        endBeforePayment(PayCode::kStoreFailed);
    } else {
        const PlatformStore::Product& product = answer->products.first();
        PelioPayLog::write(
            QString("product title = %1, price = %2, id = %3").arg(product.title, product.price, productId));
        // The identifier travels with the payment and is read back later as the transaction's
        // applicationUsername. The returned id is what isOwnTransaction() compares with.
        m_runningTransaction = PlatformStore::addPayment(product, m_rechargeIdentifierKey);
    }
    PelioPayLog::write("requestDidFinish");
    track(120022);
}

void PelioIAPPay::endBeforePayment(int code) {
    // No payment will ever name these parameters.
    deleteRechargeInfoWithParamId(m_rechargeIdentifierKey);
    report(code, std::nullopt);
}

// The test for an empty id keeps a transaction without an id from matching when no payment is
// running. Once report() has run, the same transaction delivered again no longer counts as own.
bool PelioIAPPay::isOwnTransaction(const Transaction& transaction) const {
    return m_returnBlock && !m_runningTransaction.isEmpty() && transaction.transactionId == m_runningTransaction;
}

void PelioIAPPay::report(int code, const std::optional<PelioReceiptModel>& record) {
    // The block belongs to one recharge and hears of it once.
    m_runningTransaction.clear();
    // Both members are cleared before the block runs, because the block may start the next
    // recharge at once. Clearing them afterwards would wipe the new recharge's block and
    // transaction.
    if (StoreBlock block = std::exchange(m_returnBlock, {}))
        block(code, record);
}

void PelioIAPPay::updatedTransactions(const QList<Transaction>& transactions) {
    PelioPayLog::write("updatedTransactions");
    for (const Transaction& transaction : transactions) {
        if (transaction.state != TransactionState::Purchasing)
            track(120024, QString::number(static_cast<int>(transaction.state)), "PelioPaySKPaymentUpdatedTransactions");
        switch (transaction.state) {
        case TransactionState::Purchasing:
            PelioPayLog::write("SKPaymentTransactionStatePurchasing...");
            break;
        case TransactionState::Purchased:
            completeTranscation(transaction);
            break;
        case TransactionState::Failed:
            failedTranscation(transaction);
            break;
        case TransactionState::Restored:
            PelioPayLog::write("SKPaymentTransactionStateRestored...");
            break;
        case TransactionState::Deferred:
            deferredTransaction(transaction);
            break;
        }
    }
}

void PelioIAPPay::failedTranscation(const Transaction& transaction) {
    PelioPayLog::write(QString("苹果服务器扣费失败 %1").arg(transaction.errorCode));
    track(120014, QString::number(transaction.errorCode));
    const QString& identifier = transaction.applicationUsername;
    if (!identifier.isEmpty() && identifier != kNoIdentifier)
        deleteRechargeInfoWithParamId(identifier);
    const bool own = isOwnTransaction(transaction);
    // Finished before the report, so a block that buys again at once does so with the failed
    // transaction already closed.
    PlatformStore::finishTransaction(transaction.transactionId);
    if (own)
        report(PayCode::kStoreFailed, std::nullopt);
}

void PelioIAPPay::deferredTransaction(const Transaction& transaction) {
    // The payment may still go through later; it is then stored like any late payment and left to the retry.
    if (isOwnTransaction(transaction))
        report(PayCode::kStoreFailed, std::nullopt);
}

void PelioIAPPay::completeTranscation(const Transaction& transaction) {
    const bool own = isOwnTransaction(transaction);
    const QString& productId = transaction.productId;
    // This return and the one for an empty receipt leave the transaction unfinished, so it stays
    // open with the store while the running recharge is told of the failure.
    if (productId.isEmpty()) {
        track(120004, attribute(m_uid, productId));
        if (own)
            report(PayCode::kStoreFailed, std::nullopt);
        return;
    }
    track(120003);
    const QString identifier = transaction.applicationUsername;
    if (transaction.receipt.isEmpty()) {
        PelioPayLog::write("receipt is null");
        track(120005, attribute(m_uid, productId));
        if (own)
            report(PayCode::kStoreFailed, std::nullopt);
        return;
    }

    // The order from here on matters: receipt on disk, parameters deleted, transaction finished.
    // If the process ends before the last step, the store delivers the transaction again and
    // saveReceipt() finds the receipt already stored, with its user, so the deleted parameters are
    // not needed.
    const auto [stored, record] = saveReceipt(transaction.receipt, identifier, productId);
    if (stored) {
        if (own) {
            m_rechargeIdentifierKey.clear();
            m_rechargeIdentifierDict.clear();
        }
        if (!identifier.isEmpty() && identifier != kNoIdentifier)
            deleteRechargeInfoWithParamId(identifier);
        PlatformStore::finishTransaction(transaction.transactionId);
    }
    // A receipt that could not be written still goes to the running recharge's check; the store delivers the
    // transaction again later.
    if (own)
        report(PayCode::kStorePaid, record);
}

std::optional<RequestParams> PelioIAPPay::paramsForIdentifier(const QString& identifier) {
    const bool named = !identifier.isEmpty() && identifier != kNoIdentifier;
    // A payment without a name can only be given the parameters of the latest purchase of this
    // process. After a restart there are none, and the receipt is stored without a user.
    if (!named)
        return m_hasRechargeParams ? std::optional(m_rechargeParams) : std::nullopt;

    // The payment names its recharge: its own parameters, never another recharge's.
    if (m_rechargeIdentifierDict.contains(identifier)) {
        // The copy in memory is tried first and the one on disk second, so the running recharge
        // finds its parameters even if writing them to disk failed.
        if (auto params = decryptParams(m_rechargeIdentifierDict.value(identifier)))
            return params;
        track(120010);
    } else {
        track(120009);
    }
    if (const std::optional<QString> stored = readRechargeInfoWithParamId(identifier))
        return decryptParams(*stored);
    return std::nullopt;
}

std::pair<bool, PelioReceiptModel> PelioIAPPay::saveReceipt(const QByteArray& receipt, const QString& identifier,
                                                            const QString& productId) {
    // A receipt already stored counts as success and comes back with its first session id, so a
    // repeated delivery adds no second record and the caller can finish the transaction.
    if (const PelioReceiptModel* existing = storedReceipt(receipt)) {
        track(120013, attribute(existing->uid, productId));
        return {true, *existing};
    }

    PelioReceiptModel record;
    record.productId = productId;
    record.iosSession = PelioPayUtil::createSessionID();
    record.receipt = receipt;
    if (const std::optional<RequestParams> params = paramsForIdentifier(identifier)) {
        record.type = "0";
        record.uid = params->value("user_id");
        record.price = params->value("price");
        record.rechargeType = params->value("rechargeType");
        record.host = params->value("host");
        // The presence of the key decides, not its value: parameters with "month" make a record of
        // type "1" with the monthly fields filled, others stay at type "0".
        if (params->contains("month")) {
            record.type = "1";
            record.month = params->value("month");
            record.bookId = params->value("bookId");
            record.givenType = params->value("givenType");
            record.givenAmount = params->value("givenAmount");
            record.monthlyAutoRenewSwitch = params->value("monthlyAutoRenewSwitch");
        }
    } else {
        track(120012, attribute(m_uid, productId));
    }

    // The new record goes into a copy. If the write fails, the list in memory stays without it, so
    // the next delivery is not mistaken for a duplicate of a receipt that never reached the disk.
    QList<PelioReceiptModel> receipts = receiptsArray();
    receipts.append(record);
    const bool written = saveReceipstFileWithReceipts(receipts);
    track(written ? 120001 : 120002, attribute(record.uid, productId));
    return {written, record};
}

// The pointer leads into m_receiptsArray and holds only until that list is changed or replaced, as
// a save or getExistReceipts() does. Copy the record before calling either.
const PelioReceiptModel* PelioIAPPay::storedReceipt(const QByteArray& receipt) {
    for (const PelioReceiptModel& stored : receiptsArray()) {
        if (stored.isReceiptValid() && stored.receipt == receipt)
            return &stored;
    }
    return nullptr;
}

QList<PelioReceiptModel>& PelioIAPPay::receiptsArray() {
    if (!m_receiptsArray)
        m_receiptsArray = readReceiptsFile(getReceiptPath());
    return *m_receiptsArray;
}

bool PelioIAPPay::saveReceipstFileWithReceipts(const QList<PelioReceiptModel>& receipts) {
    const QByteArray archive = ReceiptsArchive::encode(receipts, storageKey());
    // An empty archive counts as a failure, since writing it would replace the stored receipts
    // with an empty file.
    if (archive.isEmpty() || !writeFileAtomically(getReceiptPath(), archive, FileAccess::OwnerOnly)) {
        PelioPayLog::write("更新本地票据失败");
        return false;
    }
    // Memory follows the disk, never the other way round.
    m_receiptsArray = receipts;
    PelioPayLog::write(QString("更新本地票据成功, 本地现有票据%1条").arg(receipts.size()));
    return true;
}

// Reads the file again on each call and replaces the list in memory, whereas receiptsArray() reads
// it only the first time.
QList<PelioReceiptModel> PelioIAPPay::getExistReceipts() {
    m_receiptsArray = readReceiptsFile(getReceiptPath());
    PelioPayLog::write(QString("从本地取得%1条票据").arg(m_receiptsArray->size()));
    return *m_receiptsArray;
}

void PelioIAPPay::clearReceiptWithProductId(const QString& productId, const QString& iosSession) {
    // Only a receipt named by both its product and its session goes; the valid rest is written back.
    QList<PelioReceiptModel> receipts = getExistReceipts();
    // Both arguments must have content. Otherwise an empty session would match records whose own
    // session is empty and delete receipts nobody named.
    const qsizetype removed = receipts.removeIf([&](const PelioReceiptModel& receipt) {
        return !productId.isEmpty() && !iosSession.isEmpty() && receipt.productId == productId &&
               receipt.iosSession == iosSession;
    });
    PelioPayLog::write(QString("删除了本地的%1条票据").arg(removed));
    saveReceipstFileWithReceipts(receipts);
}

std::optional<QString> PelioIAPPay::readRechargeInfoWithParamId(const QString& identifier) {
    PelioPayLog::write("读取本地存储的请求参数");
    if (identifier.isEmpty() || !QFileInfo::exists(getRechargeParamsDictPath()))
        return std::nullopt;
    track(120015);
    // A missing entry and an entry without text both come out as an empty string, and so as no
    // value.
    const QString text = PropertyList::read(getRechargeParamsDictPath()).toMap().value(identifier).toString();
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

void PelioIAPPay::saveRechargeInfoWithParamId(const QString& identifier, const QString& protectedParams) {
    PelioPayLog::write("保存本地存储的请求参数");
    if (identifier.isEmpty() || protectedParams.isEmpty())
        return;
    QVariantMap entries = PropertyList::readOrSetAside(getRechargeParamsDictPath()).toMap();
    entries[identifier] = protectedParams;
    if (PropertyList::write(getRechargeParamsDictPath(), entries, FileAccess::OwnerOnly))
        track(120016);
}

void PelioIAPPay::deleteRechargeInfoWithParamId(const QString& identifier) {
    PelioPayLog::write("删除本地存储的请求参数");
    if (identifier.isEmpty() || !QFileInfo::exists(getRechargeParamsDictPath()))
        return;
    const QVariant file = PropertyList::read(getRechargeParamsDictPath());
    // A file that does not hold a map is left untouched, because writing entries back would
    // replace its content.
    if (file.typeId() != QMetaType::QVariantMap)
        return;
    QVariantMap entries = file.toMap();
    if (entries.remove(identifier) > 0 &&
        PropertyList::write(getRechargeParamsDictPath(), entries, FileAccess::OwnerOnly))
        track(120017);
}

// The parameters become JSON, are encrypted and then turned into Base64, so that they fit into the
// property list as a string. Failure gives an empty string, which the callers take as nothing to
// store.
QString PelioIAPPay::encryptParams(const RequestParams& params) const {
    const std::optional<QByteArray> sealed =
        PelioPayUtil::AES256EncryptWithKey(storageKey(), toJsonText(toJson(params)).toUtf8());
    return sealed ? QString::fromLatin1(sealed->toBase64()) : QString();
}

std::optional<RequestParams> PelioIAPPay::decryptParams(const QString& text) const {
    // Decoding is strict: one invalid character refuses the whole text instead of being skipped,
    // which would pass altered bytes on to decryption.
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const std::optional<QByteArray> clear = PelioPayUtil::AES256DecryptWithKey(storageKey(), *decoded);
    const std::optional<QJsonObject> object = clear ? parseJsonObject(*clear) : std::nullopt;
    // An object without user_id is refused as well, since the receipt record takes its user from
    // it.
    if (!object || jsonText(object->value("user_id")).isEmpty())
        return std::nullopt;
    RequestParams params;
    for (auto it = object->begin(); it != object->end(); ++it)
        params[it.key()] = jsonText(it.value());
    return params;
}

void PelioIAPPay::track(int number, const QString& attribute, const QString& attributeName) {
    if (attribute.isEmpty())
        Analytics::event(QString::number(number));
    else
        Analytics::event(QString::number(number), QMap<QString, QString>{{attributeName, attribute}});
}

// User "7" and product "p1" give "7_p1"; without a product the text is "7", and without a user
// "_p1".
QString PelioIAPPay::attribute(const QString& uid, const QString& productId) const {
    QString text = uid;
    if (!productId.isEmpty())
        text += "_" + productId;
    return text;
}

} // namespace pelio
