/*
 * Builds the POST parameters of the package request, for the user who is current when they are
 * built.
 */
#include "Content/Download/PLVNovelOfflineRequest.h"

#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/User/PLVUserManager.h"

namespace pelio {

RequestParams PLVNovelOfflineRequest::requestArgument() const {
    RequestParams params{
        {"bookId", m_bookID},
        {"timestamp", timeStampStr()},
        {"type", QString::number(static_cast<int>(m_type))},
        {"user_id", PLVUserManager::sharedInstance().userId()},
    };
    // The signature covers the four values above; anything added to the map before this line would
    // change it.
    params["sign"] = requestSignParamOnlyValue(params, appConfig("signOfflinePackage"));
    // The range rides along unsigned.
    if (m_type == Type::ChapterRange) {
        params["startCid"] = QString::number(m_startCid);
        params["endCid"] = QString::number(m_endCid);
    }
    return params;
}

} // namespace pelio
