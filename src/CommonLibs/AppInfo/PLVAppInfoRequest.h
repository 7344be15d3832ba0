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

    // Marks a request made while debugging against the pre-release information; off unless the manager's debugging
    // option asks for it. It does not change where the request goes.
    bool usePreReleaseHostForDebug() const { return m_usePreReleaseHostForDebug; }
    void setUsePreReleaseHostForDebug(bool use) { m_usePreReleaseHostForDebug = use; }

private:
    static bool shouldUpdateLocale();

    bool m_usePreReleaseHostForDebug = false;
};

} // namespace pelio
