/*
 * Runs each payment as an entry in a queue on disk and moves it from Purchasing to Purchased,
 * Failed or Deferred. addPayment appends the entry and shows the sheet, decide takes the reader's
 * answer, charge asks the server, and the reply goes through change, which saves before it tells
 * the observer. finishTransaction takes settled entries out. setObserver also resumes what an
 * earlier run left behind, so interrupted charges go on only once an observer is registered. All
 * functions share one state object without a lock, hence the main thread rule.
 */
#include "Platform/Services/PlatformStore.h"

#include "Platform/System/AppPaths.h"
#include "Platform/System/Files.h"
#include "Platform/System/Http.h"
#include "Platform/System/Log.h"
#include "Platform/System/Queues.h"
#include "Platform/System/UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrlQuery>
#include <QUuid>

namespace pelio::PlatformStore {

namespace {

constexpr const char* kTag = "store";
constexpr const char* kAllowedKey = "platformStore.paymentsAllowed";
constexpr const char* kAskToBuyKey = "platformStore.askToBuy";
// A charge that the store's server refused.
constexpr int kChargeRefused = 2;
constexpr Duration kStoreTimeout = 30s;

struct Entry {
    Transaction transaction;
    Product product;
    // The reader said yes in the sheet; the charge may still be under way.
    bool confirmed = false;
    // Deferred until a grown-up approves; otherwise a deferred payment waits for the store's server.
    bool awaitsApproval = false;
};

// Of these fields only the entries are written to disk. The list of running charges starts empty
// in each run, so a charge cut off when the app stopped can be sent again.
struct State {
    QString server;
    ConfirmationSheet sheet;
    // Not owned: whoever registered it must pass null to setObserver before destroying it.
    TransactionObserver* observer = nullptr;
    QList<Entry> entries;
    bool loaded = false;
    // Charges under way, so that a second registration does not charge twice.
    QStringList charging;
};

State& state() {
    static State it;
    return it;
}

QString queuePath() {
    return AppPaths::preferences() + "/store-transactions.json";
}

// The state is stored as its number, so renumbering TransactionState would misread queues already
// on disk. The receipt is raw bytes, which JSON cannot hold, and goes in as Base64.
QJsonObject toJson(const Entry& entry) {
    const Transaction& t = entry.transaction;
    return {
        {"transactionId", t.transactionId},
        {"productId", t.productId},
        {"applicationUsername", t.applicationUsername},
        {"state", static_cast<int>(t.state)},
        {"receipt", QString::fromLatin1(t.receipt.toBase64())},
        {"errorCode", t.errorCode},
        {"title", entry.product.title},
        {"price", entry.product.price},
        {"confirmed", entry.confirmed},
        {"awaitsApproval", entry.awaitsApproval},
    };
}

// Missing fields read as empty, 0 or false, so an object without a state comes back as Purchasing
// and unconfirmed. The product id is stored once and fills both the transaction and the product.
Entry fromJson(const QJsonObject& object) {
    Entry entry;
    Transaction& t = entry.transaction;
    t.transactionId = object["transactionId"].toString();
    t.productId = object["productId"].toString();
    t.applicationUsername = object["applicationUsername"].toString();
    t.state = static_cast<TransactionState>(object["state"].toInt());
    t.receipt = QByteArray::fromBase64(object["receipt"].toString().toLatin1());
    t.errorCode = object["errorCode"].toInt();
    entry.product = {t.productId, object["title"].toString(), object["price"].toString()};
    entry.confirmed = object["confirmed"].toBool();
    entry.awaitsApproval = object["awaitsApproval"].toBool();
    return entry;
}

QList<Entry>& entries() {
    State& s = state();
    if (s.loaded)
        return s.entries;
    // Set before the read, so a missing or damaged file is looked at once and the run goes on with
    // an empty queue.
    s.loaded = true;
    const std::optional<QByteArray> content = readFile(queuePath());
    if (!content || content->isEmpty())
        return s.entries;
    const QJsonDocument document = QJsonDocument::fromJson(*content);
    if (!document.isArray()) {
        // Paid transactions may be in it: keep the file for a person to look at.
        Log::error(kTag, "The transaction queue is damaged; it was set aside");
        setAsideDamagedFile(queuePath());
        return s.entries;
    }
    for (const QJsonValue value : document.array())
        s.entries.append(fromJson(value.toObject()));
    return s.entries;
}

// Rewrites the whole queue each time. When the write fails, the change still stands in memory and
// the next save tries to write it again.
void save() {
    QJsonArray array;
    for (const Entry& entry : entries())
        array.append(toJson(entry));
    if (!writeFileAtomically(queuePath(), QJsonDocument(array).toJson(QJsonDocument::Compact), FileAccess::OwnerOnly))
        Log::error(kTag, "The transaction queue could not be written");
}

// The pointer leads into the list, and adding or removing an entry can invalidate it. Look the
// entry up again by id after a callback or a network reply.
Entry* find(const QString& transactionId) {
    for (Entry& entry : entries()) {
        if (entry.transaction.transactionId == transactionId)
            return &entry;
    }
    return nullptr;
}

// Without an observer the news is dropped here, but the entry keeps its state, and setObserver
// delivers purchased and failed ones later.
void deliver(const QList<Transaction>& transactions) {
    if (state().observer && !transactions.isEmpty())
        state().observer->updatedTransactions(transactions);
}

// The edit is on disk before the observer hears of it, so an observer that acts on a purchase does
// not run ahead of the queue. It is handed a copy, which lets it finish the transaction from
// within the call. An id that has left the queue is ignored.
void change(const QString& transactionId, const std::function<void(Entry&)>& edit) {
    Entry* entry = find(transactionId);
    if (!entry)
        return;
    edit(*entry);
    save();
    deliver({entry->transaction});
}

// The reply's object, or nothing with the status (0 when none came).
void post(const QString& path, const QUrlQuery& form,
          std::function<void(std::optional<QJsonObject>, int status)> completion) {
    // Status 0 stands for unreachable: without a server a charge ends as Deferred, and a product
    // request gives kStoreUnreachable.
    if (state().server.isEmpty())
        return onMain(processOwner(), [completion] { completion(std::nullopt, 0); });
    QNetworkRequest request(QUrl(state().server + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded; charset=utf-8");
    // Silence ends it as well as a reply that trickles on past the time-out.
    request.setTransferTimeout(static_cast<int>(kStoreTimeout.count()));
    QNetworkReply* reply = startHttp(request, "POST", form.toString(QUrl::FullyEncoded).toUtf8());
    limitHttpDuration(reply, kStoreTimeout);
    QObject::connect(reply, &QNetworkReply::finished, processOwner(), [reply, completion] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A transfer that timed out is closed, and has nothing to read.
        const QJsonDocument document = QJsonDocument::fromJson(reply->isOpen() ? reply->readAll() : QByteArray());
        // A reply with status 200 whose body is not an object also counts as no answer, but its
        // status is still passed on.
        if (reply->error() != QNetworkReply::NoError || status != 200 || !document.isObject())
            return completion(std::nullopt, status);
        completion(document.object(), status);
    });
}

void charge(const QString& transactionId) {
    Entry* entry = find(transactionId);
    if (!entry || state().charging.contains(transactionId))
        return;
    state().charging.append(transactionId);
    QUrlQuery form;
    form.addQueryItem("transactionId", transactionId);
    form.addQueryItem("productId", entry->transaction.productId);
    post("/charge", form, [transactionId](std::optional<QJsonObject> answer, int status) {
        // Taken off first, so that a later registration can charge again if this reply settles
        // nothing.
        state().charging.removeAll(transactionId);
        const QByteArray receipt =
            answer ? QByteArray::fromBase64((*answer)["receipt"].toString().toLatin1()) : QByteArray();
        // Without an answer the server may have charged: the payment waits, and is charged again (the server charges
        // a transaction once) at the next launch. Only a refusal ends it.
        const bool refused = !answer && status >= 400 && status < 500;
        // Looked up anew, because the queue may have changed while the request was under way.
        const Entry* entry = find(transactionId);
        // A receipt gives Purchased, and a 402 without one gives Failed with code 2. A 503, a
        // time-out or a reply object without a receipt turns a Purchasing entry into Deferred. If
        // the entry is Deferred already, such a reply changes nothing, and the observer is not
        // told the same state twice.
        if (!receipt.isEmpty() || refused || (entry && entry->transaction.state != TransactionState::Deferred)) {
            change(transactionId, [&](Entry& it) {
                if (!receipt.isEmpty()) {
                    it.transaction.state = TransactionState::Purchased;
                    it.transaction.receipt = receipt;
                } else if (refused) {
                    it.transaction.state = TransactionState::Failed;
                    it.transaction.errorCode = kChargeRefused;
                } else {
                    it.transaction.state = TransactionState::Deferred;
                }
            });
        }
    });
}

void decide(const QString& transactionId, bool pay) {
    const Entry* asked = find(transactionId);
    // Only an unconfirmed entry that is still Purchasing can be decided, so a late or repeated
    // answer cannot charge twice or cancel a payment that was confirmed.
    if (!asked || asked->confirmed || asked->transaction.state != TransactionState::Purchasing)
        return;
    if (!pay) {
        return change(transactionId, [](Entry& entry) {
            entry.transaction.state = TransactionState::Failed;
            entry.transaction.errorCode = 0;
        });
    }
    Entry* entry = find(transactionId);
    if (!entry)
        return;
    entry->confirmed = true;
    if (UserDefaults::value(kAskToBuyKey, false).toBool()) {
        // The confirmation made above is saved by the same write as the deferral. No charge is
        // sent until approveDeferredPayments clears the flag.
        change(transactionId, [](Entry& it) {
            it.transaction.state = TransactionState::Deferred;
            it.awaitsApproval = true;
        });
        return;
    }
    // Saved before the request goes out: if the app stops in between, the next registration finds
    // the entry confirmed and charges it instead of failing it.
    save();
    charge(transactionId);
}

} // namespace

void configure(const QString& serverAddress) {
    state().server = serverAddress;
}

void setConfirmationSheet(ConfirmationSheet sheet) {
    state().sheet = std::move(sheet);
}

bool canMakePayments() {
    // The switch counts as on until it has been set.
    return !state().server.isEmpty() && UserDefaults::value(kAllowedKey, true).toBool();
}

void setPaymentsAllowed(bool allowed) {
    UserDefaults::setValue(kAllowedKey, allowed);
}

void setAskToBuy(bool on) {
    UserDefaults::setValue(kAskToBuyKey, on);
}

void approveDeferredPayments() {
    for (Entry& entry : entries()) {
        // The flag is cleared only on deferred entries, and a second approval finds it false and
        // charges nothing. Once it is cleared and saved, the entry counts as waiting for the
        // server, so setObserver sends the charge again if this one gets no answer.
        if (entry.transaction.state == TransactionState::Deferred && std::exchange(entry.awaitsApproval, false)) {
            save();
            charge(entry.transaction.transactionId);
        }
    }
}

void requestProducts(const QStringList& productIds, const QObject* owner,
                     std::function<void(std::optional<ProductsAnswer>, int)> completion) {
    QUrlQuery form;
    form.addQueryItem("productIds", productIds.join(','));
    QPointer<const QObject> guard(owner);
    post("/products", form, [guard, hadOwner = owner != nullptr, productIds, completion](auto answer, int status) {
        // A null guard alone could also mean that no owner was given, so the flag tells that case
        // from an owner since destroyed.
        if (hadOwner && !guard)
            return;
        // A 503 is passed on as 503; status 0 becomes kStoreUnreachable.
        if (!answer)
            return completion(std::nullopt, status > 0 ? status : kStoreUnreachable);
        ProductsAnswer result;
        for (const QJsonValue value : (*answer)["products"].toArray()) {
            const QJsonObject object = value.toObject();
            const Product product{object["productId"].toString(), object["title"].toString(),
                                  object["price"].toString()};
            if (productIds.contains(product.productId))
                result.products.append(product);
        }
        // Asked for a and b, with a and c in the reply, the result holds product a and lists b as
        // invalid; c was dropped above because nobody asked for it.
        for (const QString& id : productIds) {
            if (std::ranges::none_of(result.products, [&](const Product& p) { return p.productId == id; }))
                result.invalidProductIdentifiers.append(id);
        }
        completion(result, 0);
    });
}

QString addPayment(const Product& product, const QString& applicationUsername) {
    Entry entry;
    // This id stays with the payment across retries and restarts, which is how the server can tell
    // a repeated charge from a new one.
    entry.transaction.transactionId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    entry.transaction.productId = product.productId;
    entry.transaction.applicationUsername = applicationUsername;
    entry.product = product;
    entries().append(entry);
    save();
    const QString id = entry.transaction.transactionId;
    // The observer is called with Purchasing before this function returns, so it may see the id
    // before the caller does.
    deliver({entry.transaction});

    if (!state().sheet) {
        // With no sheet to ask through, the payment ends like a cancel: Failed with code 0.
        onMain(processOwner(), [id] { decide(id, false); });
        return id;
    }
    // Every copy of the answer shares one flag: the first answer counts.
    state().sheet(product, [id, decided = std::make_shared<bool>(false)](bool pay) {
        if (std::exchange(*decided, true))
            return;
        // A sheet may answer from within its own call. Putting the decision on the main loop lets
        // addPayment return the id first.
        onMain(processOwner(), [id, pay] { decide(id, pay); });
    });
    return id;
}

void finishTransaction(const QString& transactionId) {
    QList<Entry>& all = entries();
    // Purchasing and Deferred entries stay even when asked for by id, because their charge may
    // still be under way or yet to come.
    const auto removed = all.removeIf([&](const Entry& entry) {
        const TransactionState s = entry.transaction.state;
        return entry.transaction.transactionId == transactionId &&
               (s == TransactionState::Purchased || s == TransactionState::Failed || s == TransactionState::Restored);
    });
    if (removed > 0)
        save();
}

void setObserver(TransactionObserver* observer) {
    state().observer = observer;
    if (!observer)
        return;
    onMain(processOwner(), [] {
        QList<Transaction> pending;
        bool changed = false;
        for (Entry& entry : entries()) {
            Transaction& t = entry.transaction;
            // Deferred has two meanings: with the flag set the entry waits for a grown-up and is
            // left alone here; without it an earlier charge got no answer and is sent again.
            const bool waitsForServer = t.state == TransactionState::Deferred && !entry.awaitsApproval;
            if (waitsForServer && !state().charging.contains(t.transactionId)) {
                // Not delivered now, since its state has not changed; the reply will bring any
                // news.
                charge(t.transactionId);
                continue;
            }
            if (t.state == TransactionState::Purchasing && !state().charging.contains(t.transactionId)) {
                if (entry.confirmed) {
                    // Confirmed before the app stopped: the charge goes through now.
                    charge(t.transactionId);
                    continue;
                }
                // The sheet went with the app that showed it.
                t.state = TransactionState::Failed;
                t.errorCode = 0;
                changed = true;
            }
            // Includes the payments failed just above and those settled earlier but never
            // finished.
            if (t.state == TransactionState::Purchased || t.state == TransactionState::Failed)
                pending.append(t);
        }
        // One write covers all payments failed in the loop, and it comes before the observer hears
        // of them.
        if (changed)
            save();
        deliver(pending);
    });
}

QList<Transaction> queue() {
    QList<Transaction> result;
    // Copies, in the order in which the payments were added.
    for (const Entry& entry : entries())
        result.append(entry.transaction);
    return result;
}

} // namespace pelio::PlatformStore
