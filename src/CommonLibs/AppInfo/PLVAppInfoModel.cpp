/*
 * Turns the app-information JSON into a plain value in one pass, without checking or reporting
 * what is absent: an object member that is missing or of another type becomes an empty object.
 */
#include "CommonLibs/AppInfo/PLVAppInfoModel.h"

#include "CommonLibs/Utilities/Json.h"

namespace pelio {

PLVAppInfoModel PLVAppInfoModel::fromJson(const QJsonObject& data) {
    // Without pushConf this is an empty object, so each push field below is still filled, from an
    // undefined value.
    const QJsonObject push = data["pushConf"].toObject();
    return {
        .locale = jsonText(data["locale"]),
        .configinfo = data["configinfo"].toObject(),
        .serverlist = data["serverlist"].toObject(),
        .pushConf =
            {
                .backgroundFetchPelio = jsonBool(push["backgroundFetchPelio"]),
                .backgroundFetchMigu = jsonBool(push["backgroundFetchMigu"]),
                .localUpdatePushCount = jsonText(push["localUpdatePushCount"]),
                .wakeUpInterval = jsonText(push["wakeUpInterval"]),
                .wakeUpMessage = jsonText(push["wakeUpMessage"]),
            },
    };
}

} // namespace pelio
