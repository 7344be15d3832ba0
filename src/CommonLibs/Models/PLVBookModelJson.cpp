// The forms in which a book arrives and is stored.

#include "CommonLibs/Models/PLVBookModel.h"

#include "CommonLibs/Partner/PartnerModels.h"
#include "CommonLibs/Utilities/Json.h"

namespace pelio {
namespace {

// The number is cast as it comes, so one without an enumerator is kept: a payMode of 2 stays 2 and
// still compares greater than Free.
template <class Enumeration>
Enumeration enumerated(const QJsonValue& value, Enumeration fallback) {
    return static_cast<Enumeration>(jsonInteger(value, static_cast<qint64>(fallback)));
}

// Bits are taken over as they are, so those without a name here survive loading and storing again.
template <class Flags>
Flags flags(const QJsonValue& value, Flags fallback) {
    return Flags::fromInt(static_cast<typename Flags::Int>(jsonInteger(value, fallback.toInt())));
}

// Any number other than 1 counts as finished, so BookState::Unknown does not come out of a reply.
BookState serialState(const QJsonValue& value) {
    return jsonInteger(value) == 1 ? BookState::Serializing : BookState::Finished;
}

// Names the keys a reply must have, with their kinds, before fromJsonData builds a book from it.
// contentSeal and disType are read there too but not demanded here, so a reply without them is
// still accepted.
bool isCatalogReply(const QJsonObject& data) {
    return hasJsonShape(data, {{"bookId", JsonKind::Text},
                               {"bookName", JsonKind::Text},
                               {"authorName", JsonKind::Text},
                               {"chapterNum", JsonKind::Number},
                               {"imgUrl", JsonKind::Text},
                               {"hide", JsonKind::Number},
                               {"coverIsOpen", JsonKind::Number},
                               {"readIsOpen", JsonKind::Number},
                               {"anyUpTime", JsonKind::Number},
                               {"wordCount", JsonKind::Number},
                               {"updateType", JsonKind::Number},
                               {"state", JsonKind::Number},
                               {"lastInsTime", JsonKind::Number},
                               {"payMode", JsonKind::Number},
                               {"contentUrl", JsonKind::Text},
                               {"chapterList", JsonKind::Array},
                               {"isBuy", JsonKind::Number},
                               {"isMonthlyBook", JsonKind::Number}});
}

void addVolume(PLVBookModel& book, const QJsonObject& volume) {
    const bool isWellFormed = hasJsonShape(volume, {{"volumeId", JsonKind::Text},
                                                    {"volumeName", JsonKind::Text},
                                                    {"volumeOrder", JsonKind::Number},
                                                    {"volumeList", JsonKind::Array}});
    // A malformed volume is dropped together with its chapters, but the rest of the reply is kept.
    if (!isWellFormed)
        return;

    // Each chapter below gets this id as well. BookCatalog::extend() compares it to tell whether a
    // later piece goes on with the same volume.
    const QString volumeID = volume["volumeId"].toString();
    auto heading =
        PLVChapterModel::volume(volumeID, volume["volumeName"].toString(), jsonInteger(volume["volumeOrder"]));
    // On a heading, the mark is set just for the one that opens the catalogue, so it has to be
    // read before the heading is added.
    heading.setFirstChildInVol(book.catalog().isEmpty());
    // The heading goes in before its chapters because add() appends, and the order of the calls
    // becomes the reading order.
    book.addChapterModel(std::move(heading));

    bool isFirst = true;
    const QJsonArray chapters = volume["volumeList"].toArray();
    for (const QJsonValue& value : chapters) {
        if (std::optional<PLVChapterModel> chapter = PLVChapterModel::fromReply(value.toObject(), volumeID)) {
            // The exchange gives true once, to the first chapter that could be read rather than
            // the first in the array: if fromReply yields nothing for the first of three, the
            // second is marked.
            chapter->setFirstChildInVol(std::exchange(isFirst, false));
            book.addChapterModel(std::move(*chapter));
        }
    }
}

} // namespace

void PLVBookModel::takeReplyFields(const QJsonObject& data) {
    bookID = jsonText(data["bookId"]);
    bookName = jsonText(data["bookName"]);
    bookAuthor = jsonText(data["authorName"]);
    coverUrl = jsonText(data["imgUrl"]);
    wordCount = jsonInteger(data["wordCount"]);
    lastInsTime = jsonInteger(data["lastInsTime"]);
    chapterNumber = jsonInteger(data["chapterNum"]);
    payMode = enumerated(data["payMode"], PayMode::Free);
    isBuy = jsonBool(data["isBuy"]);
    bookState = serialState(data["state"]);
    // Changes this one bit and leaves Readable and Monthly to the callers, which learn them in
    // different ways. The callers also renew the digest, once their own fields are set.
    bookOpts.setFlag(BookOption::Hidden, jsonBool(data["hide"]));
}

BookPtr PLVBookModel::fromJsonData(const QJsonObject& reply) {
    const QJsonObject data = reply["data"].toObject();
    // Checked before a book is made, so a malformed reply gives null instead of a half-filled
    // book.
    if (!isCatalogReply(data))
        return nullptr;

    auto book = std::make_shared<PLVBookModel>();
    book->takeReplyFields(data);
    book->bookOpts.setFlag(BookOption::Readable, jsonBool(data["readIsOpen"]));
    book->bookOpts.setFlag(BookOption::Monthly, jsonBool(data["isMonthlyBook"]));
    book->anyUpTime = jsonInteger(data["anyUpTime"]);
    book->contentUrlBase = data["contentUrl"].toString();
    book->contentSeal = jsonText(data["contentSeal"]);
    book->disType = static_cast<int>(jsonInteger(data["disType"]));

    const QJsonArray volumes = data["chapterList"].toArray();
    // An element that is not an object turns into an empty one here, which addVolume drops for its
    // missing keys.
    for (const QJsonValue& volume : volumes)
        addVolume(*book, volume.toObject());
    // Has to follow the last volume, since it counts them.
    book->updateClientOptions();
    // Comes last because the digest covers the options, pay mode and purchase set above.
    book->doVerification(true);
    return book;
}

BookPtr PLVBookModel::fromJsonDicFromWebPage(const QJsonObject& dictionary) {
    // The page spells some keys differently from the server's replies: "author" for "authorName"
    // and "status" for "state". Its shape is not checked, so the result is not null even when keys
    // are missing. It brings no chapters and no options, so the book keeps the default of readable
    // and an announced chapter number of 0.
    auto book = std::make_shared<PLVBookModel>();
    book->bookID = jsonText(dictionary["bookId"]);
    book->bookName = jsonText(dictionary["bookName"]);
    book->bookAuthor = jsonText(dictionary["author"]);
    book->coverUrl = jsonText(dictionary["imgUrl"]);
    book->bookState = serialState(dictionary["status"]);
    book->payMode = enumerated(dictionary["payMode"], PayMode::Free);
    book->isBuy = jsonBool(dictionary["isBuy"]);
    book->doVerification(true);
    return book;
}

BookPtr PLVBookModel::fromBookInfoDict(const QJsonObject& info) {
    auto book = std::make_shared<PLVBookModel>();
    // A filled "miguInfo" object is what makes this a partner book. When the key is missing, empty
    // or not an object, the book is read as one of our own.
    if (!info["miguInfo"].toObject().isEmpty()) {
        // The partner's information must be whole: its id, price and terms are what its chapters are sold by.
        book->bookSource = BookSource::Partner;
        // The source is set before this call, so isMiguBook() already holds while the partner's
        // code fills the book.
        if (!MiguBook::updateBookModelWithBookInfoDict(*book, info))
            return nullptr;
        return book;
    }
    book->updateBookModelWithBookInfoDict(info);
    return book;
}

void PLVBookModel::updateBookModelWithBookInfoDict(const QJsonObject& info) {
    takeReplyFields(info);
    // Readable is set without asking the reply, but a reply that hides the book still makes
    // canRead() false through the Hidden flag. Monthly stays as it was, and the digest is renewed
    // after both flags are settled.
    bookOpts.setFlag(BookOption::Readable);
    doVerification(true);
}

BookPtr PLVBookModel::fromDBJson(const QJsonObject& json) {
    auto book = std::make_shared<PLVBookModel>();
    book->bookID = jsonText(json["bookID"]);
    book->bookName = jsonText(json["bookName"]);
    book->bookAuthor = jsonText(json["bookAuthor"]);
    book->coverUrl = jsonText(json["coverUrl"]);
    // Where a plain zero would be wrong for a missing key, the fresh model's own value is passed
    // as the fallback. A record without these keys then loads as a new book would, with cover
    // index -1 and updateStatus Current.
    book->defaultCoverIndex = static_cast<int>(jsonInteger(json["defaultCoverIndex"], book->defaultCoverIndex));
    book->wordCount = jsonInteger(json["wordCount"]);
    book->chapterNumber = jsonInteger(json["chapterNumber"]);
    book->bookState = enumerated(json["bookState"], book->bookState);
    book->bookSource = enumerated(json["bookSource"], book->bookSource);
    book->bookOpts = flags(json["bookOpts"], book->bookOpts);
    book->clientOpts = flags(json["clientOpts"], book->clientOpts);
    book->updateStatus = enumerated(json["updateStatus"], book->updateStatus);
    book->payMode = enumerated(json["payMode"], book->payMode);
    book->disType = static_cast<int>(jsonInteger(json["disType"]));
    book->anyUpTime = jsonInteger(json["anyUpTime"]);
    book->lastInsTime = jsonInteger(json["lastInsTime"]);
    book->contentUrlBase = jsonText(json["contentUrlBase"]);
    book->contentSeal = jsonText(json["contentSeal"]);
    book->isBuy = jsonBool(json["isBuy"]);
    book->hasCharged = jsonBool(json["hasCharged"]);
    book->externalBid = jsonText(json["externalBid"]);
    book->lastChapterCid = jsonText(json["lastChapterCid"]);
    book->price = json["price"].toDouble();
    book->infoVerify = jsonBool(json["infoVerify"]);
    book->badgeNumber = static_cast<int>(jsonInteger(json["badgeNumber"]));
    book->actionFlag = flags(json["actionFlag"], book->actionFlag);
    book->actionTime = jsonInteger(json["actionTime"]);
    book->displayType = static_cast<int>(jsonInteger(json["displayType"]));
    book->m_offlineStatus = enumerated(json["offlineStatus"], book->m_offlineStatus);
    book->verification = jsonText(json["verification"]);

    // Needs the source as well as the id, options, pay mode and purchase, since a partner book's
    // digest covers fewer fields; hence it follows all the loading. If a record's isBuy was turned
    // from false to true by hand, the digest is computed over "1" where the stored one was made
    // over "0". The book then loads as not bought, and FetchWhole makes shouldUpdateCatalog()
    // true.
    if (!book->doVerification(false)) {
        book->isBuy = false;
        book->updateStatus = UpdateStatus::FetchWhole;
    }
    return book;
}

QJsonObject PLVBookModel::toDBJson() const {
    // The keys have to match those that fromDBJson reads. Enumerations and flags are written as
    // their numbers, so renumbering an enumerator changes the meaning of stored records.
    // updateBookAndChapterData compares two of these objects to decide on saving, so a field added
    // here also counts as a change there. The catalogue is left out, as chapters are stored
    // through their own port.
    return {{"bookID", bookID},
            {"bookName", bookName},
            {"bookAuthor", bookAuthor},
            {"coverUrl", coverUrl},
            {"defaultCoverIndex", defaultCoverIndex},
            {"wordCount", wordCount},
            {"chapterNumber", chapterNumber},
            {"bookState", static_cast<int>(bookState)},
            {"bookSource", static_cast<int>(bookSource)},
            {"bookOpts", static_cast<int>(bookOpts.toInt())},
            {"clientOpts", static_cast<int>(clientOpts.toInt())},
            {"updateStatus", static_cast<int>(updateStatus)},
            {"payMode", static_cast<int>(payMode)},
            {"disType", disType},
            {"anyUpTime", anyUpTime},
            {"lastInsTime", lastInsTime},
            {"contentUrlBase", contentUrlBase},
            {"contentSeal", contentSeal},
            {"isBuy", isBuy},
            {"hasCharged", hasCharged},
            {"externalBid", externalBid},
            {"lastChapterCid", lastChapterCid},
            {"price", price},
            {"infoVerify", infoVerify},
            {"badgeNumber", badgeNumber},
            {"actionFlag", static_cast<int>(actionFlag.toInt())},
            {"actionTime", actionTime},
            {"displayType", displayType},
            {"offlineStatus", static_cast<int>(m_offlineStatus)},
            {"verification", verification}};
}

} // namespace pelio
