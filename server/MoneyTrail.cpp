#include "server/MoneyTrail.h"

#include "server/Billing.h"

#include "Platform/System/Clock.h"
#include "Platform/System/Log.h"

#include <cmath>
#include <stdexcept>

namespace pelio::server {
namespace {

const QString kWalletLines = "walletLines";
// What the operator's salvage keeps of each salvage it made, under its time.
const QString kSalvages = "salvages";
// Credits held back for the operator to review, under their kind and key.
const QString kHeld = "heldCredits";
// Wallets whose newest line a salvage could not keep, under their owner: what they hold is not known.
const QString kUnproven = "unprovenWallets";

QString collectionOf(MoneyTrail::Kind kind) {
    switch (kind) {
    case MoneyTrail::Kind::Receipt:
        return "creditedReceipts";
    case MoneyTrail::Kind::OutsideOrder:
        return "creditedOrders";
    case MoneyTrail::Kind::PartnerOrder:
        return "creditedPartnerOrders";
    case MoneyTrail::Kind::Bought:
        return "bought";
    case MoneyTrail::Kind::PartnerBought:
        return "partnerBought";
    case MoneyTrail::Kind::MonthlyOrder:
        return "membershipOrders";
    }
    return "bought";
}

// Wide enough for every line a wallet will have, so that the ids sort as the numbers do.
constexpr int kLineDigits = 15;

QString lineId(const QString& owner, qint64 number) {
    return owner + u'/' + QString::number(number).rightJustified(kLineDigits, u'0');
}

[[noreturn]] void refuse(const QString& failure) {
    Log::error("Server", failure);
    throw std::runtime_error(failure.toStdString());
}

} // namespace

void MoneyTrail::name(Kind kind, const QString& key, const QJsonObject& what) {
    m_store.append(collectionOf(kind), key, what);
}

bool MoneyTrail::names(Kind kind, const QString& key) {
    if (key.isEmpty())
        return false;
    const QList<Store::Entry> found = m_store.appendedWithPrefix(collectionOf(kind), key, false, 1);
    return !found.isEmpty() && found.first().first == key;
}

QJsonObject MoneyTrail::named(Kind kind, const QString& key) {
    return key.isEmpty() ? QJsonObject() : m_store.appended(collectionOf(kind), key);
}

QStringList MoneyTrail::namedWithPrefix(Kind kind, const QString& prefix) {
    QStringList keys;
    for (const auto& [key, what] : m_store.appendedWithPrefix(collectionOf(kind), prefix))
        keys.append(key);
    return keys;
}

void MoneyTrail::walletChanged(const QString& owner, qint64 change, qint64 balance) {
    const QList<Store::Entry> last = m_store.appendedWithPrefix(kWalletLines, owner + u'/', true, 1);
    const qint64 number = last.isEmpty() ? 1 : last.first().first.section(u'/', -1).toLongLong() + 1;
    m_store.append(kWalletLines, lineId(owner, number), {{"change", change}, {"balance", balance}});
}

bool MoneyTrail::hasWalletLines(const QString& owner) {
    return !m_store.appendedWithPrefix(kWalletLines, owner + u'/', false, 1).isEmpty();
}

bool MoneyTrail::namesOwner(const QString& owner) {
    if (owner.isEmpty())
        return false;
    for (const auto& [kind, prefix] :
         {std::pair(Kind::Bought, owner + u'/'), std::pair(Kind::MonthlyOrder, owner + u'/'),
          std::pair(Kind::PartnerBought, owner + u'|')}) {
        if (!m_store.appendedWithPrefix(collectionOf(kind), prefix, false, 1).isEmpty())
            return true;
    }
    return m_store.appendedNames(collectionOf(Kind::Receipt), "userId", owner) ||
           m_store.appendedNames(collectionOf(Kind::OutsideOrder), "userId", owner) ||
           m_store.appendedNames(collectionOf(Kind::PartnerOrder), "user", owner);
}

qint64 MoneyTrail::balanceOf(const QString& owner, const QJsonObject& wallet, qint64 start,
                             const std::function<bool()>& hasHistory) {
    if (const QJsonObject unproven = m_store.get(kUnproven, owner); !unproven.isEmpty())
        refuse(
            QString("The wallet of %1 lost its newest line %2 in a salvage, so what it holds cannot be proven: it is "
                    "not served until the operator sets it")
                .arg(owner, unproven.value("line").toString()));
    const QList<Store::Entry> newest = m_store.appendedWithPrefix(kWalletLines, owner + u'/', true, 1);
    if (!wallet.isEmpty()) {
        // The row stands only where its newest line bears it out: a page of an older copy of the file holds a row
        // whole and checked, with the balance that it held then.
        const qint64 held = wallet.contains("hundredths") ? wallet.value("hundredths").toInteger() : start;
        if (newest.isEmpty())
            refuse(QString("The wallet of %1 holds %2 hundredths, and the ledger has no line of it: one of the two was "
                           "damaged")
                       .arg(owner)
                       .arg(held));
        if (const qint64 lined = newest.first().second.value("balance").toInteger(); lined != held)
            refuse(QString("The wallet of %1 holds %2 hundredths, and its newest line in the ledger %3: one of the two "
                           "was damaged")
                       .arg(owner)
                       .arg(held)
                       .arg(lined));
        return held;
    }
    if (newest.isEmpty()) {
        // A reader with money but no line of a wallet, whose row was lost, cannot be told what it held.
        if (hasHistory() || namesOwner(owner))
            refuse(QString("The wallet of %1 was lost, and it has no lines to rebuild it from").arg(owner));
        return start;
    }
    const QList<Store::Entry> lines = m_store.appendedWithPrefix(kWalletLines, owner + u'/');
    // Whole: numbered from the first on without a gap, and each line's balance the one before it and its change.
    qint64 balance = 0;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const auto& [id, line] = lines[index];
        const qint64 change = line.value("change").toInteger();
        const bool follows =
            id == lineId(owner, index + 1) && (index == 0 || line.value("balance").toInteger() == balance + change);
        if (!follows)
            refuse(QString("The wallet of %1 was lost, and its lines are not whole from %2 on").arg(owner, id));
        balance = line.value("balance").toInteger();
    }
    // The bill, among the records, must come to the same: a line lost from the end of either shows there.
    qint64 billed = start;
    for (const QJsonValue line : billOf(m_store, owner))
        billed += std::llround(line["beans"].toDouble() * 100);
    if (billed != balance)
        refuse(
            QString("The wallet of %1 was lost, and its lines and its bill do not agree on what it held").arg(owner));
    Log::warning("Server", QString("The wallet of %1 was lost; it reads as its lines rebuild it").arg(owner));
    return balance;
}

std::optional<qint64> MoneyTrail::lastSalvage() {
    std::optional<qint64> last;
    for (const QJsonValue salvage : m_store.all(kSalvages)) {
        const qint64 time = salvage.toObject().value("time").toInteger();
        if (!last || time > *last)
            last = time;
    }
    return last;
}

bool MoneyTrail::predatesSalvage(std::optional<qint64> madeAt) {
    const std::optional<qint64> salvaged = lastSalvage();
    return salvaged && (!madeAt || *madeAt < *salvaged);
}

void MoneyTrail::hold(const QString& kind, const QString& key, const QJsonObject& what) {
    if (isHeld(kind, key))
        return;
    QJsonObject held = what;
    held["kind"] = kind;
    held["key"] = key;
    held["heldAt"] = Clock::millisecondsSinceEpoch();
    m_store.put(kHeld, kind + u'/' + key, held);
    Log::warning("Server", QString("The %1 %2 was made before the last salvage and neither of its records names it: it "
                                   "is held for review and not credited")
                               .arg(kind, key));
}

bool MoneyTrail::isHeld(const QString& kind, const QString& key) {
    return !m_store.get(kHeld, kind + u'/' + key).isEmpty();
}

} // namespace pelio::server
