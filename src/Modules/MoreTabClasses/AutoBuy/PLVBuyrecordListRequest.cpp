/*
 * Asks the spending server what has been spent on a list of books. The constructor fixes the ids
 * as one JSON text, the argument builder signs that text together with the user and device fields,
 * and the reply's text is parsed back into an object.
 */
#include "Modules/MoreTabClasses/AutoBuy/PLVBuyrecordListRequest.h"

#include "CommonLibs/Models/PLVBookModel.h"
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/Json.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace pelio {

PLVBuyrecordListRequest::PLVBuyrecordListRequest(const BookList& books)
    : PLVCustomRequest(PLVRequestBusinessType::Spend) {
    QJsonArray ids;
    for (const BookPtr& book : books)
        ids.append(book->bookID);
    // Ids a1 and b2 become ["a1","b2"]; an empty list becomes [].
    m_bookIdStr = QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact));
}

RequestParams PLVBuyrecordListRequest::requestSharedParam() const {
    const PLVAppSettings& settings = PLVAppSettings::sharedInstance();
    return {
        {"user_id", PLVUserManager::sharedInstance().userId()},
        {"bookIds", m_bookIdStr},
        {"timestamp", timeStampStr()},
        {"imei", settings.DeviceID()},
        {"sn", settings.simulatedSN()},
    };
}

RequestParams PLVBuyrecordListRequest::requestArgument() const {
    RequestParams params = requestSharedParam();
    // The right side is evaluated first, so the signature covers the five shared fields and no
    // empty "sign" entry.
    params["sign"] = requestSignParamOnlyValue(params, appConfig("signBuyRecord"));
    return params;
}

std::optional<QJsonObject> PLVBuyrecordListRequest::responseBusinessObject() const {
    const QString text = responseString();
    if (text.isEmpty())
        return std::nullopt;
    return parseJsonObject(text.toUtf8());
}

} // namespace pelio
