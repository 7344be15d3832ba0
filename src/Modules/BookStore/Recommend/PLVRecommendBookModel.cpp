/*
 * Converts recommended books between the server's JSON, the stored JSON and the shelf's
 * PLVBookModel, and builds the request that fetches them. PLVRecommendBookRequestModel::fromReply
 * hands each list entry to the strict PLVRecommendBookModel::fromReply and stamps the accepted
 * ones with their arrival time. toStored and fromStored share a set of keys that differs from the
 * server's, so a renamed key must change in both. Reading the stored form is lenient: a missing id
 * refuses the book, while other missing fields fall back to defaults.
 */
#include "Modules/BookStore/Recommend/PLVRecommendBookModel.h"

#include "CommonLibs/Models/PLVBookModel.h"
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/Json.h"
#include "Platform/System/Clock.h"

#include <QJsonArray>

#include <algorithm>

namespace pelio {
namespace {

constexpr double kArrivalStep = 0.01;

} // namespace

// Leaves pushTime and inBookShelf at their defaults; the caller sets pushTime, because it depends
// on the book's place in the reply.
RecommendBookPtr PLVRecommendBookModel::fromReply(const QJsonValue& entry) {
    if (!entry.isObject())
        return nullptr;
    const QJsonObject object = entry.toObject();
    for (const char* text : {"bookId", "bookName", "authorName", "imgUrl", "readNum", "bookPromt", "disShowMessage"})
        if (!object.value(text).isString())
            return nullptr;
    for (const char* number : {"chapterNum", "state"})
        if (!object.value(number).isDouble())
            return nullptr;

    auto book = std::make_shared<PLVRecommendBookModel>();
    book->bookID = object.value("bookId").toString();
    book->name = object.value("bookName").toString();
    book->author = object.value("authorName").toString();
    book->coverUrl = object.value("imgUrl").toString();
    // Read as the unsigned 32-bit number the server means, so that a negative one wraps as it does there.
    constexpr double kLargest = 9e18;
    // The clamp keeps the double within the signed 64-bit range, since converting one outside it
    // is undefined. The second cast then keeps the low 32 bits: 120 stays 120, and -1 becomes
    // 4294967295.
    book->chapterNumber = static_cast<quint32>(
        static_cast<qint64>(std::clamp(object.value("chapterNum").toDouble(), -kLargest, kLargest)));
    book->readNumber = object.value("readNum").toString();
    // Folds the state to two values: 1 stays 1, while 0, 3 or a fraction such as 1.5, which toInt
    // turns into 0, become 2.
    book->bookState = object.value("state").toInt() == 1 ? 1 : 2;
    book->blurb = object.value("bookPromt").toString();
    book->discount = object.value("disShowMessage").toString();
    return book;
}

QJsonObject PLVRecommendBookModel::toStored() const {
    return {{"bookID", bookID},
            {"name", name},
            {"author", author},
            {"coverUrl", coverUrl},
            {"chapterNumber", static_cast<qint64>(chapterNumber)},
            {"readNumber", readNumber},
            {"bookState", static_cast<qint64>(bookState)},
            {"blurb", blurb},
            {"discount", discount},
            {"pushTime", pushTime},
            {"inBookShelf", inBookShelf}};
}

RecommendBookPtr PLVRecommendBookModel::fromStored(const QJsonObject& object) {
    auto book = std::make_shared<PLVRecommendBookModel>();
    // Going through a variant also accepts an id stored as a number: 123 reads as "123". A missing
    // id reads as empty and is refused below.
    book->bookID = object.value("bookID").toVariant().toString();
    if (book->bookID.isEmpty())
        return nullptr;
    book->name = object.value("name").toString();
    book->author = object.value("author").toString();
    book->coverUrl = object.value("coverUrl").toString();
    book->chapterNumber = static_cast<quint64>(object.value("chapterNumber").toInteger());
    book->readNumber = object.value("readNumber").toString();
    // A missing state counts as finished, like the field's own default.
    book->bookState = static_cast<quint64>(object.value("bookState").toInteger(2));
    book->blurb = object.value("blurb").toString();
    book->discount = object.value("discount").toString();
    book->pushTime = object.value("pushTime").toDouble();
    book->inBookShelf = object.value("inBookShelf").toBool();
    return book;
}

BookPtr PLVRecommendBookModel::bookModel() const {
    auto book = std::make_shared<PLVBookModel>();
    book->bookID = bookID;
    book->bookName = name;
    book->bookAuthor = author;
    book->bookState = bookState == 1 ? BookState::Serializing : BookState::Finished;
    book->coverUrl = coverUrl;
    book->chapterNumber = static_cast<qint64>(chapterNumber);
    book->bookSource = BookSource::Online;
    return book;
}

PLVRecommendBookRequestModel PLVRecommendBookRequestModel::fromReply(const QJsonObject& reply) {
    PLVRecommendBookRequestModel model;
    // Takes the state as a number or as text, so 200 and "200" both give 200; a missing one gives
    // 0.
    model.state = reply.value("state").toVariant().toLongLong();
    model.message = reply.value("message").toString();
    const QJsonObject data = reply.value("data").toObject();
    for (const QJsonValue& entry : data.value("bookInfos").toArray()) {
        const QString bookID = entry.toObject().value("bookId").toString();
        const QString readNumber = entry.toObject().value("readNum").toString();
        if (!bookID.isEmpty() && !readNumber.isEmpty())
            model.bookInfos.insert(bookID, readNumber);
    }
    // The clock is read once for the whole reply. Steps count accepted books, so refused entries
    // leave no gap: with an arrival of 1000.00, three books get 1000.00, 1000.01 and 1000.02.
    const double arrival = static_cast<double>(Clock::millisecondsSinceEpoch()) / 1000;
    for (const QJsonValue& entry : data.value("recomBookList").toArray()) {
        if (RecommendBookPtr book = PLVRecommendBookModel::fromReply(entry)) {
            book->pushTime = arrival + kArrivalStep * static_cast<double>(model.recommendBookList.size());
            model.recommendBookList.append(book);
        }
    }
    model.imageUrl = data.value("imageUrl").toString();
    model.currentTime = static_cast<quint64>(data.value("curTime").toInteger());
    // Zero also stands for a missing or non-integer time, and the device's clock then takes its
    // place.
    if (model.currentTime == 0)
        model.currentTime = static_cast<quint64>(Clock::secondsSinceEpoch());
    return model;
}

PLVRecommendBookRequest::PLVRecommendBookRequest(QStringList bookIDs)
    : PLVCustomRequest(PLVRequestBusinessType::Spend), m_bookIDs(std::move(bookIDs)) {}

RequestParams PLVRecommendBookRequest::requestArgument() const {
    const auto& settings = PLVAppSettings::sharedInstance();
    RequestParams params{
        {"bookIds", toJsonText(QJsonArray::fromStringList(m_bookIDs))},
        {"user_id", PLVUserManager::sharedInstance().userId()},
        {"timestamp", timeStampStr()},
        {"imei", settings.DeviceID()},
        {"sn", settings.simulatedSN()},
        {"appVer", settings.innerVersion()},
        {"channel", settings.channel()},
        {"resEncryptType", "1"},
    };
    // A value that is missing is left out.
    params.removeIf([](const auto& param) { return param.value().isEmpty(); });
    // Signed after the empty values are gone, so the signature is made from the set that is sent.
    // The right side is evaluated before "sign" is inserted, so the signature is not part of its
    // own input.
    params["sign"] = requestSignParamOnlyValue(params, {"timestamp", "user_id"}, appConfig("signRecommendBooks"));
    return params;
}

} // namespace pelio
