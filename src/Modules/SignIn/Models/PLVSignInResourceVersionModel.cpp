/*
 * Turns the server's JSON into the month bundles, passing each of the two entries through the same
 * check; a refused entry becomes nullopt without affecting the other.
 */
#include "Modules/SignIn/Models/PLVSignInResourceVersionModel.h"

#include "CommonLibs/Utilities/Json.h"
#include "Platform/System/Files.h"

namespace pelio {
namespace {

std::optional<PLVSignInResourceVersionItemModel> itemOf(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    PLVSignInResourceVersionItemModel item{jsonText(object.value("version")), jsonText(object.value("url"))};
    // The version alone decides; an item is kept whatever its url turned out to be.
    if (!isPlainPathComponent(item.version))
        return std::nullopt;
    return item;
}

} // namespace

PLVSignInResourceVersionModel PLVSignInResourceVersionModel::initWithDict(const QJsonObject& data) {
    return {itemOf(data.value("curMonth")), itemOf(data.value("nextMonth"))};
}

} // namespace pelio
