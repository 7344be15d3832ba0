/*
 * Asks for one book with signed parameters and lets the reply through only when its data has the
 * shape a book needs. The user id is taken when the request is made, so a change of user before
 * sending does not alter it. The timestamp is taken each time the parameters are built.
 */
#include "CommonLibs/Shelf/PLVBookInfoRequest.h"

#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/Json.h"

namespace pelio {

PLVBookInfoRequest::PLVBookInfoRequest(QString bookId)
    : PLVCustomRequest(PLVRequestBusinessType::Book), m_bookId(std::move(bookId)),
      m_userId(PLVUserManager::sharedInstance().userId()) {}

RequestParams PLVBookInfoRequest::requestArgument() const {
    RequestParams params{{"bookId", m_bookId}, {"timestamp", timeStampStr()}, {"user_id", m_userId}};
    // Signed before "sign" enters the map, so the signature is made from the other three
    // parameters alone.
    params["sign"] = requestSignParamOnlyValue(params, appConfig("signBookInfo"));
    return params;
}

std::optional<QJsonObject> PLVBookInfoRequest::responseBusinessObject() const {
    // A reply without a usable "data" object becomes an empty object here, which then fails the
    // check for required members.
    const QJsonObject data =
        PLVCustomRequest::responseBusinessObject().value_or(QJsonObject()).value("data").toObject();
    return hasJsonShape(data, bookJSONRequirements()) ? std::optional(data) : std::nullopt;
}

std::span<const JsonMember> PLVBookInfoRequest::bookJSONRequirements() {
    // Static, because the returned span only points at the array and must stay valid after the
    // call.
    static constexpr JsonMember kRequirements[] = {
        {"bookId", JsonKind::Text},        {"bookName", JsonKind::Text},    {"imgUrl", JsonKind::Text},
        {"authorId", JsonKind::Text},      {"authorName", JsonKind::Text},  {"hide", JsonKind::Number},
        {"coverIsOpen", JsonKind::Number}, {"shelfStatus", JsonKind::Text}, {"wordCount", JsonKind::Number},
        {"state", JsonKind::Text},         {"className", JsonKind::Text},   {"lastInsTime", JsonKind::Number},
        {"chapterNum", JsonKind::Text},    {"payMode", JsonKind::Text},     {"isBuy", JsonKind::Number},
        {"tag", JsonKind::Array},          {"desc", JsonKind::Text},        {"firstChapter", JsonKind::Object},
        {"lastChapter", JsonKind::Object}, {"isReward", JsonKind::Number},
    };
    return kRequirements;
}

} // namespace pelio
