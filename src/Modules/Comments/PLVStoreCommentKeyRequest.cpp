/*
 * Reads and writes the comment key in the device's secret store and builds the form that asks the
 * account server for one. A reply goes through `storeFromReply`, after which `stored` returns the
 * new key.
 */
#include "Modules/Comments/PLVStoreCommentKeyRequest.h"

#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/Text.h"
#include "Platform/System/SecretStore.h"

namespace pelio {
namespace {

const QString kKeyName = "storeCommentKey";

} // namespace

QString CommentKey::stored() {
    return SecretStore::value(kKeyName);
}

bool CommentKey::storeFromReply(const QJsonObject& reply, bool requireStatus200) {
    if (!reply.contains("secret") || !reply.contains("status"))
        return false;
    // `toInt` gives 0 for a text, so "200" in quotes does not pass here.
    if (requireStatus200 && reply.value("status").toInt() != 200)
        return false;
    const QJsonValue secret = reply.value("secret");
    // A numeric secret is turned into text; null, an object or an array gives an empty text.
    const QString key = secret.isString() ? secret.toString() : secret.toVariant().toString();
    // An empty key is not written, so a key stored earlier stays.
    return !key.isEmpty() && SecretStore::setValue(kKeyName, key);
}

RequestParams PLVStoreCommentKeyRequest::requestArgument() const {
    const PLVAppSettings& settings = PLVAppSettings::sharedInstance();
    // The same constant signs the account server's other requests.
    return {
        {"timestamp", timeStampStr()},
        {"appid", "10000"},
        {"sn", settings.simulatedSN()},
        {"imei", settings.DeviceID()},
        {"user_id", PLVUserManager::sharedInstance().userId()},
        {"key", md5HexString(appConfig("signAccount") + timeStampStr())},
    };
}

} // namespace pelio
