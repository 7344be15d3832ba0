/*
 * Asks for a locale update only when the stored date is missing, unreadable or at least three days
 * old, and narrows the reply to its data object.
 */
#include "CommonLibs/AppInfo/PLVAppInfoRequest.h"

#include "CommonLibs/Settings/PLVAppSettings.h"

namespace pelio {

RequestParams PLVAppInfoRequest::requestArgument() const {
    if (!shouldUpdateLocale())
        return {};
    return {{"updateLocale", "1"}};
}

std::optional<QJsonObject> PLVAppInfoRequest::responseBusinessObject() const {
    // A reply with no business object becomes an empty one, whose data is undefined, so it also
    // ends in nullopt.
    const QJsonValue data = PLVCustomRequest::responseBusinessObject().value_or(QJsonObject()).value("data");
    if (!data.isObject())
        return std::nullopt;
    return data.toObject();
}

bool PLVAppInfoRequest::shouldUpdateLocale() {
    constexpr std::chrono::seconds kLocaleLifetime = std::chrono::days(3);

    const QDateTime told = PLVAppSettings::sharedInstance().readAppSettingsValueWithKey(kLocaleDateKey).toDateTime();
    // Counted in seconds: 259,199 is still fresh, 259,200 is not.
    return !told.isValid() || told.secsTo(Clock::now()) >= kLocaleLifetime.count();
}

} // namespace pelio
