/*
 * Puts the whole request body together as text on construction, so later changes to the shelf or
 * the user do not reach it, and picks the "data" object out of the reply.
 */
#include "Handlers/BookMark/PLVBookMarkSynRequest.h"

#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/Json.h"
#include "Platform/System/Log.h"
#include "Platform/System/UserDefaults.h"

namespace pelio {

PLVBookMarkSynRequest::PLVBookMarkSynRequest(Style style, const QJsonArray& records)
    : PLVCustomRequest(PLVRequestBusinessType::BookMark) {
    QJsonObject data{{"userid", PLVUserManager::sharedInstance().userId()},
                     {"t", UserDefaults::value(kLastSyncMarkKey).toLongLong()},
                     {"get_data", style == Style::FullSync ? "1" : "0"},
                     {"bookmark", records}};
    // Just the full exchange lists the ids of the online books held here; an upload carries its
    // changed records alone.
    if (style == Style::FullSync)
        data["client_bid_set"] =
            QJsonArray::fromStringList(PLVBookMarkDataManager::sharedInstance().onlineBookIDArray());
    m_data = toJsonText(data);
    Log::debug("BookMark", "云书签 -- postDataStr = " + m_data);
}

std::optional<QJsonObject> PLVBookMarkSynRequest::responseBusinessObject() const {
    const QString reply = responseString();
    Log::debug("BookMark", "云书签 -- self.responseString = " + reply);
    // A reply that does not parse counts as an empty object, so it ends in nullopt like one whose
    // "data" is missing or no object.
    const QJsonValue data = parseJsonObject(reply.toUtf8()).value_or(QJsonObject()).value("data");
    return data.isObject() ? std::optional(data.toObject()) : std::nullopt;
}

} // namespace pelio
