#pragma once

#include "CommonLibs/Network/PLVCustomRequest.h"

namespace pelio {

// Fetches the operation positions. Its business object is the reply's "data" object when "state" is the number 200.
class PLVOperationRequest : public PLVCustomRequest {
public:
    PLVOperationRequest();

    QString requestUrl() const override { return "/api/appinit"; }
    PLVRequestMethod requestMethod() const override { return PLVRequestMethod::Post; }
    RequestParams requestArgument() const override;
    std::optional<QJsonObject> responseBusinessObject() const override;

    // The digest of the user, software, reply-scrambling and time fields, and the operations' constant.
    static QString generateRechargeSign(const RequestParams& params);

protected:
    // Reads the reply once more so that a refused or broken one reaches the log.
    void requestCompleteFilter() override;
    void requestFailedFilter() override;
};

} // namespace pelio
