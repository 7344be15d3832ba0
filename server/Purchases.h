#pragma once

#include "server/Library.h"
#include "server/Membership.h"
#include "server/Store.h"

#include <QSet>
#include <QStringList>

#include <optional>

namespace pelio::server {

// What each user has bought: single chapters and whole books. Kept in the store, so it survives a restart, and named
// in its ledger too, so that a purchase whose row was lost is not charged again.
class Purchases {
public:
    Purchases(Store& store, Membership& membership) : m_store(store), m_membership(membership) {}

    // What the user owns of a book, read at once, for going over its chapters.
    struct Owned {
        bool wholeBook = false;
        QSet<QString> chapters;

        bool has(const QString& chapterId) const { return wholeBook || chapters.contains(chapterId); }
    };
    Owned ownedOf(const QString& userId, const QString& bookId);

    bool hasBook(const QString& userId, const QString& bookId);
    bool hasChapter(const QString& userId, const QString& bookId, const QString& chapterId);
    // Bought whole, or every chapter of it that is for sale bought one by one.
    bool holdsWholeBook(const QString& userId, const Book& book);
    // Whether the user may read the chapter in full: it is free, bought by itself or with its book, or of a book of
    // the membership while the user is a member.
    bool canRead(const QString& userId, const Book& book, const Chapter& chapter);
    void addChapters(const QString& userId, const QString& bookId, const QStringList& chapterIds);
    void addBook(const QString& userId, const QString& bookId);
    // A salvage may know that chapters of a book were paid for, from the bill, but not which: the row then counts them,
    // and chapters asked for later are the reader's, as bought, as long as the count lasts. Whether the chapters were
    // given so.
    bool claimPaidChapters(const QString& userId, const QString& bookId, const QStringList& chapterIds);
    // What the row counts so.
    static constexpr const char* kPaidUnnamed = "paidUnnamed";

private:
    QJsonObject recordOf(const QString& userId, const QString& bookId);
    // What the ledger names the book's purchases under, before the chapter.
    static QString keyOf(const QString& userId, const QString& bookId);

    Store& m_store;
    Membership& m_membership;
};

// One way to buy chapters from a given one on: that chapter alone, a batch of the next paid chapters that the user
// lacks, or all of them. Prices are in whole hundredths of a bean.
struct SaleUnit {
    // The kinds the app knows: 2 a batch or the chapter, 3 all remaining chapters.
    static constexpr int kTypeBatch = 2;
    static constexpr int kTypeAllRemaining = 3;

    int type = kTypeBatch;
    int discount = 100;
    qint64 fullHundredths = 0;
    qint64 hundredths = 0;
    QStringList chapterIds;

    qsizetype count() const { return chapterIds.size(); }
};

// What a paid chapter or book sells for: its price to a tenth of a bean, never below the tenth that the app pays at
// the least.
qint64 saleHundredths(double price);

// What a member pays for something priced at `hundredths`: that price times the member's discount (8.5 pays 85 %),
// rounded to a tenth of a bean and never below one tenth, the same rule by which the app shows it.
qint64 memberHundredths(qint64 hundredths, double memberDiscount);

struct ChapterOffer {
    const Chapter* chapter = nullptr;
    QList<SaleUnit> batches;
    // The most chapters that the balance pays for, when that is more than one but fewer than all.
    std::optional<SaleUnit> recommended;
};

// The offer for a chapter of a book sold by chapter, to a user with that balance. With a member's discount every unit
// is priced for the member, and its discount says all that the member saves.
ChapterOffer chapterOffer(const Book& book, const Chapter& chapter, Purchases& purchases, const QString& userId,
                          qint64 balanceHundredths, std::optional<double> memberDiscount = std::nullopt);

// A chapter's document as the app downloads it. A preview holds only the beginning and says so.
QByteArray chapterDocument(const Chapter& chapter, bool preview);

} // namespace pelio::server
