#include "CommonLibs/User/PLVAccountRequest.h"

#include "CommonLibs/Network/XmlDictionary.h"
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/Utilities/Text.h"

namespace pelio {

RequestParams PLVAccountRequest::requestArgument() const {
    return {{"timestamp", timeStampStr()}, {"key", md5HexString(signingConstant() + timeStampStr())}};
}

std::optional<QJsonObject> PLVAccountRequest::responseBusinessObject() const {
    return dictionaryFromXml(responseString());
}

QString PLVAccountRequest::passwordDigest(const QString& password) {
    if (password.isEmpty())
        return {};
    return md5HexString(appConfig("passwordPrefix") + password + appConfig("passwordSuffix"));
}

QString PLVAccountRequest::signingConstant() {
    return appConfig("signAccount");
}

} // namespace pelio
