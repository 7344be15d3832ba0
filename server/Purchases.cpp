/*
 * Records which chapters and books a user has bought, and works out what a reader is offered and
 * at what price. Each purchase is written to a row per user and book and then to the MoneyTrail
 * ledger, and the ownership checks accept either. chapterOffer takes the chapters still to be
 * bought from ownedOf and prices them in batches through unitOf. Prices are whole hundredths of a
 * bean, rounded to tenths at each step.
 */
#include "server/Purchases.h"

#include "Platform/System/Clock.h"
#include "server/Beans.h"
#include "server/MoneyTrail.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace pelio::server {

namespace {

const QString kPurchases = "purchases";

// The batches on offer and their discounts, smallest first.
struct BatchSize {
    int count;
    // The percentage that remains to be paid, so 95 takes 5 % off.
    int discount;
};
// Must stay in ascending order: chapterOffer takes the last size that fits as the largest.
constexpr BatchSize kBatchSizes[] = {{5, 95}, {10, 90}, {20, 85}};
constexpr int kAllRemainingDiscount = 80;
// The least that anything is sold for: a tenth of a bean.
constexpr qint64 kLeastHundredths = 10;

// As much of a paid chapter as the reader shows before it is bought.
constexpr qsizetype kPreviewCharacters = 150;

// A discounted price, to a tenth of a bean.
qint64 discounted(qint64 hundredths, int discount) {
    // Dividing by 1000 gives tenths of a bean, and the factor 10 returns to hundredths: 250 at 85
    // is 21.25, rounded to 21, so 210.
    return std::llround(static_cast<double>(hundredths) * discount / 1000) * 10;
}

qint64 memberTenths(double memberDiscount) {
    // A member discount is given in tenths of the price, so 8.5 means 85 %. As a whole number it
    // keeps the later sums free of floating point.
    return std::llround(memberDiscount * 10);
}

SaleUnit unitOf(const QList<const Chapter*>& chapters, int discount, std::optional<double> memberDiscount,
                int type = SaleUnit::kTypeBatch) {
    SaleUnit unit{.type = type, .discount = discount};
    for (const Chapter* chapter : chapters) {
        unit.fullHundredths += saleHundredths(chapter->price);
        unit.chapterIds.append(chapter->id);
    }
    // The batch discount applies to the sum, not to each chapter, so rounding happens once per
    // batch.
    unit.hundredths = discounted(unit.fullHundredths, discount);
    if (memberDiscount) {
        // The member's share comes on top of the batch's: 80 % of the price, then 85 % of that, is 68 % in all.
        unit.hundredths = memberHundredths(unit.hundredths, *memberDiscount);
        // The percentage shown is rounded to the nearest: 95 with a member's 8.5 is 80.75, shown
        // as 81.
        unit.discount = static_cast<int>((discount * memberTenths(*memberDiscount) + 50) / 100);
    }
    return unit;
}

QByteArray rotatedBase64(const QString& text) {
    QByteArray letters = text.toUtf8().toBase64();
    for (char& letter : letters) {
        // Setting this bit lowers a capital and leaves digits, plus, slash and equals sign as they
        // are. The shift by 13 is then applied to the original letter, which keeps its case: A
        // becomes N. Doing it twice restores the text.
        const char lower = static_cast<char>(letter | 0x20);
        if (lower >= 'a' && lower <= 'z')
            letter = static_cast<char>(lower <= 'm' ? letter + 13 : letter - 13);
    }
    return letters;
}

} // namespace

// A price of 1.25 is 12.5 tenths, rounded to 13, so 130 hundredths. A price of 0 still gives the
// least amount, so callers must decide beforehand whether a chapter is free.
qint64 saleHundredths(double price) {
    // Beans change hands in tenths, the unit in which the app sends a price.
    return std::max<qint64>(std::llround(price * 10) * 10, kLeastHundredths);
}

qint64 memberHundredths(qint64 hundredths, double memberDiscount) {
    // In whole tenths of a bean: hundredths x tenths of the discount / 1000, rounded half up.
    const qint64 tenths = (std::max<qint64>(hundredths, 0) * memberTenths(memberDiscount) + 500) / 1000;
    // For 210 at 8.5: 17850 + 500 is 18350, divided to 18 tenths, so 180.
    return std::max<qint64>(tenths * 10, kLeastHundredths);
}

QJsonObject Purchases::recordOf(const QString& userId, const QString& bookId) {
    return m_store.get(kPurchases, userId + "/" + bookId);
}

QString Purchases::keyOf(const QString& userId, const QString& bookId) {
    // The ledger's prefix for one book. The closing slash keeps book 1 from matching book 10; the
    // purchase row's key has none.
    return userId + u'/' + bookId + u'/';
}

Purchases::Owned Purchases::ownedOf(const QString& userId, const QString& bookId) {
    const QJsonObject record = recordOf(userId, bookId);
    Owned owned{.wholeBook = record["wholeBook"].toBool()};
    for (const QJsonValue chapter : record["chapters"].toArray())
        owned.chapters.insert(chapter.toString());
    const QString prefix = keyOf(userId, bookId);
    // Adds what the ledger names to what the row says, so a purchase missing from one is still
    // found. The whole-book mark lies under the same prefix as the chapter ids and is told apart
    // by what follows the prefix.
    for (const QString& key : MoneyTrail(m_store).namedWithPrefix(MoneyTrail::Kind::Bought, prefix)) {
        const QString chapter = key.mid(prefix.size());
        if (chapter == MoneyTrail::wholeBookKey({}))
            owned.wholeBook = true;
        else
            owned.chapters.insert(chapter);
    }
    return owned;
}

// Bought when either record says so: the purchase's own row, or the ledger's line of it.
bool Purchases::hasBook(const QString& userId, const QString& bookId) {
    return recordOf(userId, bookId)["wholeBook"].toBool() ||
           MoneyTrail(m_store).names(MoneyTrail::Kind::Bought, MoneyTrail::wholeBookKey(keyOf(userId, bookId)));
}

bool Purchases::hasChapter(const QString& userId, const QString& bookId, const QString& chapterId) {
    const QJsonObject record = recordOf(userId, bookId);
    // The row is tried first, and the ledger is asked just when the row does not settle it.
    if (record["wholeBook"].toBool() || record["chapters"].toArray().contains(chapterId))
        return true;
    MoneyTrail trail(m_store);
    return trail.names(MoneyTrail::Kind::Bought, keyOf(userId, bookId) + chapterId) ||
           trail.names(MoneyTrail::Kind::Bought, MoneyTrail::wholeBookKey(keyOf(userId, bookId)));
}

bool Purchases::holdsWholeBook(const QString& userId, const Book& book) {
    const Owned owned = ownedOf(userId, book.id);
    if (owned.wholeBook)
        return true;
    const auto isPaid = [](const Chapter& chapter) { return chapter.isPaid; };
    // Without this check, a book with no paid chapters would count as bought, since the test of
    // all chapters holds for none.
    return std::ranges::any_of(book.chapters, isPaid) &&
           std::ranges::all_of(book.chapters,
                               [&owned](const Chapter& chapter) { return !chapter.isPaid || owned.has(chapter.id); });
}

bool Purchases::canRead(const QString& userId, const Book& book, const Chapter& chapter) {
    // An empty user id can read just what is free to everyone. Reading a monthly book as a member
    // records no purchase, so access ends when typeOf no longer gives 1.
    return !chapter.isPaid || book.payMode == PayMode::Free || book.payMode == PayMode::LimitedFree ||
           (!userId.isEmpty() && hasChapter(userId, book.id, chapter.id)) ||
           (book.isMonthly && !userId.isEmpty() && m_membership.typeOf(userId, Clock::secondsSinceEpoch()) == 1);
}

void Purchases::addChapters(const QString& userId, const QString& bookId, const QStringList& chapterIds) {
    // The row is read, changed and written back whole, so its other fields, such as "wholeBook"
    // and the count of unnamed paid chapters, survive.
    QJsonObject record = recordOf(userId, bookId);
    QJsonArray chapters = record["chapters"].toArray();
    for (const QString& id : chapterIds) {
        if (!chapters.contains(id))
            chapters.append(id);
    }
    record["chapters"] = chapters;
    m_store.put(kPurchases, userId + "/" + bookId, record);
    MoneyTrail trail(m_store);
    // Names all the ids, including those that the row had already, so a line missing from the
    // ledger is supplied.
    for (const QString& id : chapterIds)
        trail.name(MoneyTrail::Kind::Bought, keyOf(userId, bookId) + id);
}

void Purchases::addBook(const QString& userId, const QString& bookId) {
    QJsonObject record = recordOf(userId, bookId);
    record["wholeBook"] = true;
    m_store.put(kPurchases, userId + "/" + bookId, record);
    MoneyTrail(m_store).name(MoneyTrail::Kind::Bought, MoneyTrail::wholeBookKey(keyOf(userId, bookId)));
}

bool Purchases::claimPaidChapters(const QString& userId, const QString& bookId, const QStringList& chapterIds) {
    QJsonObject record = recordOf(userId, bookId);
    const qint64 paid = record[kPaidUnnamed].toInteger();
    // All or nothing: with 3 paid, four ids change nothing and return false, while two ids leave
    // 1. Each id uses up one, so pass chapters that are not owned yet.
    if (chapterIds.isEmpty() || paid < chapterIds.size())
        return false;
    record[kPaidUnnamed] = paid - chapterIds.size();
    // Must be written before addChapters, which reads the row again; written afterwards, this copy
    // would wipe out the chapters just added.
    m_store.put(kPurchases, userId + "/" + bookId, record);
    addChapters(userId, bookId, chapterIds);
    return true;
}

ChapterOffer chapterOffer(const Book& book, const Chapter& chapter, Purchases& purchases, const QString& userId,
                          qint64 balanceHundredths, std::optional<double> memberDiscount) {
    ChapterOffer offer{.chapter = &chapter};
    const Purchases::Owned owned = purchases.ownedOf(userId, book.id);
    QList<const Chapter*> remaining;
    // The position comes from the address, so `chapter` must be an element of this very book's
    // list, not a copy. The offer keeps that pointer too, so the book must outlive it.
    for (qsizetype index = &chapter - book.chapters.constData(); index < book.chapters.size(); ++index) {
        const Chapter& next = book.chapters[index];
        if (next.isPaid && !owned.has(next.id))
            remaining.append(&next);
    }

    int largest = 0;
    for (const BatchSize& size : kBatchSizes) {
        // Strictly less: with 10 chapters left, the batch of 5 is offered but not that of 10,
        // which the cheaper offer of all the rest covers.
        if (size.count < remaining.size()) {
            offer.batches.append(unitOf(remaining.first(size.count), size.discount, memberDiscount));
            largest = size.count;
        }
    }
    // With a single chapter left there is no batch at all, as that is the plain purchase.
    if (remaining.size() > std::max(largest, 1))
        offer.batches.append(unitOf(remaining, kAllRemainingDiscount, memberDiscount, SaleUnit::kTypeAllRemaining));

    // The most chapters that the balance pays for at the price that this reader pays.
    const auto payable = [&](qint64 full) { return memberDiscount ? memberHundredths(full, *memberDiscount) : full; };
    // The member's discount is taken on the running sum, as unitOf does, so the recommended price
    // fits the balance. Three chapters of 100 with a balance of 210 and a discount of 8.5: two
    // cost 170, three would cost 260, so two are affordable.
    qsizetype affordable = 0;
    qint64 sum = 0;
    while (affordable < remaining.size() &&
           payable(sum + saleHundredths(remaining[affordable]->price)) <= balanceHundredths)
        sum += saleHundredths(remaining[affordable++]->price);
    // One chapter is the plain purchase, and all of them are already on offer at a better price,
    // so just the cases in between are recommended, at 100 %.
    if (affordable > 1 && affordable < remaining.size())
        offer.recommended = unitOf(remaining.first(affordable), 100, memberDiscount);
    return offer;
}

QByteArray chapterDocument(const Chapter& chapter, bool preview) {
    // The cut is made before encoding, so a preview decodes by itself. The encoded text has no
    // characters that XML would need escaped.
    const QString text = preview ? chapter.text.left(kPreviewCharacters) : chapter.text;
    return QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?><chapter)") + (preview ? R"( preview="1")" : "") +
           "><content>" + rotatedBase64(text) + "</content></chapter>";
}

} // namespace pelio::server
