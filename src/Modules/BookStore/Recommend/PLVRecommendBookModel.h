#pragma once

#include "CommonLibs/Models/BookTypes.h"
#include "CommonLibs/Network/PLVCustomRequest.h"

#include <QHash>
#include <QJsonObject>

#include <memory>

namespace pelio {

// One book that the server recommends to the reader personally.
struct PLVRecommendBookModel {
    QString bookID;
    QString name;
    QString author;
    QString coverUrl;
    quint64 chapterNumber = 0;
    QString readNumber;    // as the server words it, such as "15+"
    quint64 bookState = 2; // 1 serialising, 2 finished
    QString blurb;
    QString discount;
    double pushTime = 0; // seconds since 1970 at which it arrived; the newest comes first
    bool inBookShelf = false;

    // Null unless every member of a reply entry is there with its type.
    static std::shared_ptr<PLVRecommendBookModel> fromReply(const QJsonValue& entry);
    // The stored form, and back; null without an id.
    QJsonObject toStored() const;
    static std::shared_ptr<PLVRecommendBookModel> fromStored(const QJsonObject& object);

    // The book that goes on the shelf.
    BookPtr bookModel() const;
};
using RecommendBookPtr = std::shared_ptr<PLVRecommendBookModel>;

// What one reply brings.
struct PLVRecommendBookRequestModel {
    qint64 state = 0;
    QString message;
    QHash<QString, QString> bookInfos; // fresh read counts of books known before
    QList<RecommendBookPtr> recommendBookList;
    QString imageUrl; // the cover of the entry on the shelf
    quint64 currentTime = 0;

    // Entries that arrive together get arrival times a hundredth of a second apart, the later ones newer.
    static PLVRecommendBookRequestModel fromReply(const QJsonObject& reply);
};

// Asks for new recommendations, naming the books that the reader already knows of.
class PLVRecommendBookRequest : public PLVCustomRequest {
public:
    explicit PLVRecommendBookRequest(QStringList bookIDs);

    QString requestUrl() const override { return "/iosapi/individuation/recommendation"; }
    PLVRequestMethod requestMethod() const override { return PLVRequestMethod::Post; }
    RequestParams requestArgument() const override;
    PLVRequestEncryptType encryptType() const override { return PLVRequestEncryptType::Body; }
    QStringList encryptReqParams() const override { return {"user_id", "timestamp"}; }

private:
    QStringList m_bookIDs;
};

} // namespace pelio
