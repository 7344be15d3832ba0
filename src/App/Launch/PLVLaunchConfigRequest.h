#pragma once

#include "CommonLibs/Network/PLVCustomRequest.h"

namespace pelio {

// The launch report, which carries the advertising identifier until the server has confirmed it.
class PLVLaunchConfigRequest : public PLVCustomRequest {
public:
    PLVLaunchConfigRequest() : PLVCustomRequest(PLVRequestBusinessType::Launch) {}

    QString requestUrl() const override { return "/api/appinit/init"; }
    PLVRequestMethod requestMethod() const override { return PLVRequestMethod::Post; }
    PLVRequestEncryptType encryptType() const override { return PLVRequestEncryptType::Body; }
    QStringList encryptReqParams() const override { return {"params"}; }
    RequestParams requestArgument() const override;

    // Signed over the clear "params", before it is scrambled.
    static QString filterSignNeedParamsWithAllParasDict(const RequestParams& params);
};

} // namespace pelio
