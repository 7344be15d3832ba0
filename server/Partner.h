#pragma once

#include "server/Messages.h"
#include "server/Store.h"

#include <QList>
#include <QMap>
#include <QSet>

#include <optional>

namespace pelio::server {

// The partner reading platform as the app meets it: another company's site with its own host, tokens, wallets in
// hundredths of a partner bean, books whose chapters are sold one, ten or twenty at a time or as a whole book behind a
// picture question, and recharge pages. It keeps its wallets and purchases in the store.
class PartnerPlatform {
public:
    struct Chapter {
        QString cid;
        QString name;
        QString tome;     // empty: the entry carries no volume name
        qint64 price = 0; // hundredths; 0 for a free chapter
        QString text;
    };
    struct Book {
        QString id;
        // The id under which the product's own store and shelf know it; empty when it offers the book nowhere.
        QString ownId;
        QString name;
        QString author;
        QList<Chapter> chapters;
        // Sold whole, behind a picture question, at this price; 0 when sold by chapter.
        qint64 wholePrice = 0;
        // The answer that the question takes, counted from 1.
        int rightAnswer = 2;
        bool onShelf = true;
        // The batches that its order pages offer besides the chapter itself.
        QList<int> batchSizes{10, 20};
    };

    static constexpr qint64 kStartingBalance = 500;
    static constexpr int kAnswers = 4;

    PartnerPlatform(Store& store, QString accountKey);

    void addBook(const Book& book);
    const Book* book(const QString& id) const;
    const Book* bookByOwnId(const QString& ownId) const;
    QList<const Book*> books() const;

    // The digest that the app sends for a user: MD5 of the id followed by MD5 of the shared account key.
    QString partnerUserOf(const QString& userId) const;
    // How long a token lasts, as its "expires_in" says.
    static constexpr qint64 kTokenSeconds = 2 * 60 * 60;
    // A new random token for the partner user, good for kTokenSeconds. Hand it out only to the device that has proved
    // to be logged in as that user.
    QString issueToken(const QString& partnerUser);
    // The partner user of a token, while it lasts. Tokens kept without an end, as they once were, are good no more.
    std::optional<QString> userOfToken(const QString& token);

    qint64 balance(const QString& partnerUser);
    void setBalance(const QString& partnerUser, qint64 hundredths);
    bool hasBought(const QString& partnerUser, const QString& bookId, const QString& cid);
    // Buys the chapters from `cid` on that are not bought yet; `count` 0 buys the whole book. False when the balance
    // is too low or there is nothing such.
    bool buy(const QString& partnerUser, const QString& bookId, const QString& cid, int count);
    // What that purchase would cost.
    qint64 priceOf(const QString& partnerUser, const QString& bookId, const QString& cid, int count);
    // Credits a finished recharge once, whatever number of times its result page is shown.
    bool credit(const QString& orderId, const QString& partnerUser, qint64 hundredths);
    // A recharge that a pay page hands to WeChat or Tolvex: open until that program reports it paid, which credits it
    // once. The report is false for an order that was never handed over.
    QString openHandOff(const QString& partnerUser, qint64 hundredths);
    bool payHandOff(const QString& orderId);
    bool isCredited(const QString& orderId);

    // Pictures that answer 404, as paths.
    QSet<QString> missingPictures;
    // Per own book id: the partner chapter ids that the product's server lacks.
    QMap<QString, QStringList> missingOnProductServer;

private:
    bool hasWholeBook(const QString& partnerUser, const QString& bookId);

    Store& m_store;
    QString m_accountKey;
    QMap<QString, Book> m_books;
};

// The cover picture of the partner's book of that id, on disk; empty when it has none.
QString partnerCoverFile(const QString& bookId);

// "12.50" for 1250.
QString beans(qint64 hundredths);

// The partner's page of a book's information, every value a text.
QJsonObject viewData(const PartnerPlatform::Book& book);

} // namespace pelio::server
