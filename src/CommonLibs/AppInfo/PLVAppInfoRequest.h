#pragma once

#include "CommonLibs/Network/PLVCustomRequest.h"

namespace pelio {

// Fetches the app information. Its business object is the reply's "data".
class PLVAppInfoRequest : public PLVCustomRequest {
public:
    // The app setting that holds when the server last told the locale.
    static constexpr const char* kLocaleDateKey = "lastUpdateLocaleDate";

    PLVAppInfoRequest() : PLVCustomRequest(PLVRequestBusinessType::AppInfo) {}

    QString requestUrl() const override { return "/api/appinfo"; }
    RequestParams requestArgument() const override;
    std::optional<QJsonObject> responseBusinessObject() const override;

private:
    static bool shouldUpdateLocale();
};

} // namespace pelio
