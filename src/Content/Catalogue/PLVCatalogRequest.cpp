#include "Content/Catalogue/PLVCatalogRequest.h"

#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/User/PLVUserManager.h"

namespace pelio {

PLVCatalogRequest::PLVCatalogRequest(QString bookId, qint64 chapterNumber, qint64 anyUpTime)
    : m_bookId(std::move(bookId)), m_chapterNumber(chapterNumber), m_anyUpTime(anyUpTime) {}

std::shared_ptr<PLVCatalogRequest> PLVCatalogRequest::ranged(const QString& bookId, qint64 chapterId, qint64 getNum) {
    if (chapterId == 0 || getNum == 0)
        return nullptr;

    auto request = std::make_shared<PLVCatalogRequest>(bookId);
    request->m_chapterId = chapterId;
    request->m_getNum = getNum;
    return request;
}

RequestParams PLVCatalogRequest::requestArgument() const {
    RequestParams params{{"bookId", m_bookId}, {"timestamp", timeStampStr()}};
    // Without a user the catalogue is asked for as nobody's: the id is left out, and signs as an empty text.
    if (const QString userId = PLVUserManager::sharedInstance().userId(); !userId.isEmpty())
        params["user_id"] = userId;
    params["sign"] = requestSignParamOnlyValue(params, appConfig("signCatalog"));

    if (isIncrementalUpdate()) {
        params["anyUpTime"] = QString::number(m_anyUpTime);
        params["chapterNum"] = QString::number(m_chapterNumber);
    } else if (m_chapterId != 0) {
        params["chapterId"] = QString::number(m_chapterId);
        params["getNum"] = QString::number(m_getNum);
    }
    return params;
}

QStringList PLVCatalogRequest::encryptReqParams() const {
    QStringList names{"bookId", "user_id", "timestamp"};
    if (isIncrementalUpdate())
        names << "anyUpTime"
              << "chapterNum";
    else if (m_chapterId != 0)
        names << "chapterId";
    return names;
}

} // namespace pelio
