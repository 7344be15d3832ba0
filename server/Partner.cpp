#include "server/Partner.h"
#include "server/Billing.h"
#include "server/MoneyTrail.h"

#include "server/Protocol.h"
#include "server/ServerKeys.h"

#include "Platform/System/Clock.h"
#include "Platform/System/Resources.h"

#include <QFileInfo>

#include <QJsonArray>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QUuid>

namespace pelio::server {
namespace {

constexpr const char* kTokens = "partnerTokens";
constexpr const char* kWallets = "partnerWallets";
constexpr const char* kBought = "partnerBought";
constexpr const char* kRecharges = "partnerRecharges";
constexpr const char* kHandOffs = "partnerHandOffs";

// What the hand-offs' ids are sealed with: the server's own, so that an id that no row names any more can still be
// told for one that the server made.
QByteArray handOffKey() {
    static const QByteArray key = serverKey("partnerHandOffKey");
    return key;
}
constexpr qsizetype kHandOffNumberSize = 1 + 32;
constexpr qsizetype kHandOffSealSize = 16;

QString handOffSeal(QStringView number) {
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(number.toUtf8(), handOffKey(), QCryptographicHash::Sha256)
            .toHex()
            .left(kHandOffSealSize));
}

// Whether the server made the hand-off of this id, whether or not its row is still there.
bool isSealedHandOff(const QString& orderId) {
    return !handOffKey().isEmpty() && orderId.size() == kHandOffNumberSize + kHandOffSealSize &&
           orderId.startsWith(u'H') &&
           orderId.mid(kHandOffNumberSize) == handOffSeal(QStringView(orderId).first(kHandOffNumberSize));
}

QString boughtKey(const QString& user, const QString& bookId) {
    return user + u'|' + bookId;
}

// What the ledger names a purchase of the book under, before the chapter.
QString trailKey(const QString& user, const QString& bookId) {
    return boughtKey(user, bookId) + u'|';
}

// What the information page gives as the price: the whole book's, or a chapter's for a book sold by chapter.
qint64 listedPrice(const PartnerPlatform::Book& book) {
    if (book.wholePrice > 0)
        return book.wholePrice;
    const auto paid = std::ranges::find_if(book.chapters, [](const auto& chapter) { return chapter.price > 0; });
    return paid == book.chapters.cend() ? 0 : paid->price;
}

} // namespace

QString partnerCoverFile(const QString& bookId) {
    // Only an id of the partner's own books names a file, never one from a request.
    const QString path = resourcePath("server/partner/" + bookId + ".jpg");
    return QFileInfo::exists(path) ? path : QString();
}

QString beans(qint64 hundredths) {
    return QString("%1.%2").arg(hundredths / 100).arg(hundredths % 100, 2, 10, QChar(u'0'));
}

PartnerPlatform::PartnerPlatform(Store& store, QString accountKey)
    : m_store(store), m_accountKey(std::move(accountKey)) {}

void PartnerPlatform::addBook(const Book& book) {
    m_books.insert(book.id, book);
}

const PartnerPlatform::Book* PartnerPlatform::book(const QString& id) const {
    const auto found = m_books.constFind(id);
    return found == m_books.cend() ? nullptr : &*found;
}

const PartnerPlatform::Book* PartnerPlatform::bookByOwnId(const QString& ownId) const {
    for (const Book& book : m_books)
        if (!ownId.isEmpty() && book.ownId == ownId)
            return &book;
    return nullptr;
}

QList<const PartnerPlatform::Book*> PartnerPlatform::books() const {
    QList<const Book*> books;
    for (const Book& book : m_books)
        books.append(&book);
    return books;
}

QJsonObject viewData(const PartnerPlatform::Book& book) {
    return {{"bookId", book.id},
            {"showName", book.name},
            {"chapterSize", QString::number(book.chapters.size())},
            {"isFree", "0"},
            {"chargeMode", book.wholePrice > 0 ? "1" : "2"},
            {"isOnShelf", book.onShelf ? "1" : "0"},
            {"price", beans(listedPrice(book))},
            {"status", "0"},
            {"lastChapterCid", book.chapters.isEmpty() ? "" : book.chapters.last().cid}};
}

QString PartnerPlatform::partnerUserOf(const QString& userId) const {
    return md5Hex(userId) + md5Hex(m_accountKey);
}

QString PartnerPlatform::issueToken(const QString& partnerUser) {
    constexpr int kRandomWords = 4;
    quint32 words[kRandomWords];
    QRandomGenerator::system()->fillRange(words);
    const QString token =
        "pt" + QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(words), sizeof(words)).toHex());
    m_store.put(kTokens, token, {{"user", partnerUser}, {"expires", Clock::secondsSinceEpoch() + kTokenSeconds}});
    return token;
}

std::optional<QString> PartnerPlatform::userOfToken(const QString& token) {
    if (token.isEmpty())
        return std::nullopt;
    const QJsonObject kept = m_store.get(kTokens, token);
    const QString user = kept.value("user").toString();
    if (user.isEmpty() || !kept.contains("expires") || kept.value("expires").toInteger() <= Clock::secondsSinceEpoch())
        return std::nullopt;
    return user;
}

qint64 PartnerPlatform::balance(const QString& partnerUser) {
    // Every line of the partner's bill and every purchase came with a change of the wallet, which wrote its row. A
    // recharge that the ledger names tells of it too: the start takes each recharge's record into the ledger.
    const auto hasHistory = [this, partnerUser] {
        return !m_store.withPrefix("billLines", partnerUser + u'/').isEmpty() ||
               !m_store.withPrefix(kBought, partnerUser + u'|').isEmpty();
    };
    return MoneyTrail(m_store).balanceOf(partnerUser, m_store.get(kWallets, partnerUser), kStartingBalance, hasHistory);
}

void PartnerPlatform::setBalance(const QString& partnerUser, qint64 hundredths) {
    const qint64 before = balance(partnerUser);
    m_store.put(kWallets, partnerUser, {{"hundredths", hundredths}});
    MoneyTrail(m_store).walletChanged(partnerUser, hundredths - before, hundredths);
}

bool PartnerPlatform::hasBought(const QString& partnerUser, const QString& bookId, const QString& cid) {
    const QJsonObject bought = m_store.get(kBought, boughtKey(partnerUser, bookId));
    return bought.value("whole").toBool() || bought.value("chapters").toArray().contains(cid) ||
           MoneyTrail(m_store).names(MoneyTrail::Kind::PartnerBought, trailKey(partnerUser, bookId) + cid) ||
           hasWholeBook(partnerUser, bookId);
}

bool PartnerPlatform::hasWholeBook(const QString& partnerUser, const QString& bookId) {
    return m_store.get(kBought, boughtKey(partnerUser, bookId)).value("whole").toBool() ||
           MoneyTrail(m_store).names(MoneyTrail::Kind::PartnerBought,
                                     MoneyTrail::wholeBookKey(trailKey(partnerUser, bookId)));
}

qint64 PartnerPlatform::priceOf(const QString& partnerUser, const QString& bookId, const QString& cid, int count) {
    const Book* found = book(bookId);
    if (!found)
        return -1;
    if (count == 0)
        return found->wholePrice;
    qint64 total = 0;
    int taken = 0;
    bool started = false;
    for (const Chapter& chapter : found->chapters) {
        started = started || chapter.cid == cid;
        if (!started || taken == count)
            continue;
        ++taken;
        if (chapter.price > 0 && !hasBought(partnerUser, bookId, chapter.cid))
            total += chapter.price;
    }
    return started ? total : -1;
}

bool PartnerPlatform::buy(const QString& partnerUser, const QString& bookId, const QString& cid, int count) {
    // A whole book bought already is the same purchase sent again: it stays bought and costs nothing more. Chapters
    // bought already are free in priceOf().
    if (count == 0 && hasWholeBook(partnerUser, bookId))
        return book(bookId) != nullptr;
    const qint64 price = priceOf(partnerUser, bookId, cid, count);
    if (price < 0 || price > balance(partnerUser))
        return false;

    // The beans first: a wallet without its row but with purchases reads as damaged, never as a new one.
    setBalance(partnerUser, balance(partnerUser) - price);
    QJsonObject bought = m_store.get(kBought, boughtKey(partnerUser, bookId));
    MoneyTrail trail(m_store);
    qsizetype added = 0;
    if (count == 0) {
        bought["whole"] = true;
        trail.name(MoneyTrail::Kind::PartnerBought, MoneyTrail::wholeBookKey(trailKey(partnerUser, bookId)));
    } else {
        QJsonArray chapters = bought.value("chapters").toArray();
        int taken = 0;
        bool started = false;
        for (const Chapter& chapter : book(bookId)->chapters) {
            started = started || chapter.cid == cid;
            if (started && taken++ < count && !hasBought(partnerUser, bookId, chapter.cid)) {
                chapters.append(chapter.cid);
                trail.name(MoneyTrail::Kind::PartnerBought, trailKey(partnerUser, bookId) + chapter.cid);
                ++added;
            }
        }
        bought["chapters"] = chapters;
    }
    m_store.put(kBought, boughtKey(partnerUser, bookId), bought);
    // Free chapters taken along cost nothing and are no line of the bill.
    if (price > 0)
        addBillingEntry(m_store, partnerUser,
                        {.kind = BillingEntry::Kind::PartnerPurchase,
                         .beanHundredths = -price,
                         .bookId = bookId,
                         .chapters = added,
                         .wholeBook = count == 0});
    return true;
}

bool PartnerPlatform::credit(const QString& orderId, const QString& partnerUser, qint64 hundredths) {
    if (orderId.isEmpty() || hundredths <= 0 || isCredited(orderId))
        return false;
    // The beans first: the recharge's records tell of money that the wallet must then hold.
    setBalance(partnerUser, balance(partnerUser) + hundredths);
    m_store.put(kRecharges, orderId, {{"user", partnerUser}, {"hundredths", hundredths}});
    MoneyTrail(m_store).name(MoneyTrail::Kind::PartnerOrder, orderId, {{"user", partnerUser}});
    // A partner bean costs a yuan.
    addBillingEntry(
        m_store, partnerUser,
        {.kind = BillingEntry::Kind::PartnerRecharge, .beanHundredths = hundredths, .yuanHundredths = hundredths});
    return true;
}

QString PartnerPlatform::openHandOff(const QString& partnerUser, qint64 hundredths) {
    const QString number = "H" + QUuid::createUuid().toString(QUuid::Id128);
    const QString orderId = number + handOffSeal(number);
    m_store.put(kHandOffs, orderId,
                {{"user", partnerUser}, {"hundredths", hundredths}, {"created", Clock::millisecondsSinceEpoch()}});
    return orderId;
}

bool PartnerPlatform::isCredited(const QString& orderId) {
    return !orderId.isEmpty() && (!m_store.get(kRecharges, orderId).isEmpty() ||
                                  MoneyTrail(m_store).names(MoneyTrail::Kind::PartnerOrder, orderId));
}

bool PartnerPlatform::payHandOff(const QString& orderId) {
    const QJsonObject order = orderId.isEmpty() ? QJsonObject() : m_store.get(kHandOffs, orderId);
    MoneyTrail trail(m_store);
    if (order.isEmpty()) {
        // One whose row a salvage lost may have been credited in what was lost too: unless a record of its credit is
        // left, it waits for the operator, as an outside order does.
        if (!isSealedHandOff(orderId) || !trail.lastSalvage())
            return false;
        if (!isCredited(orderId))
            trail.hold("partnerOrder", orderId, {});
        return true;
    }
    // One handed over before the last salvage, that neither record of a credit names, waits for the operator.
    const QJsonValue created = order["created"];
    if (!isCredited(orderId) &&
        trail.predatesSalvage(created.isDouble() ? std::optional(created.toInteger()) : std::nullopt)) {
        trail.hold("partnerOrder", orderId, order);
        return true;
    }
    credit(orderId, order["user"].toString(), order["hundredths"].toInteger());
    return true;
}

} // namespace pelio::server
