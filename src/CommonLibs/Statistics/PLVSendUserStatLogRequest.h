#pragma once

#include "CommonLibs/Network/PLVCustomRequest.h"

namespace pelio {

// Posts the text of one log file, with what the statistics server wants to know of the device and the app.
class PLVSendUserStatLogRequest : public PLVCustomRequest {
public:
    explicit PLVSendUserStatLogRequest(QString log);

    QString baseUrl() const override;
    PLVRequestMethod requestMethod() const override { return PLVRequestMethod::Post; }
    RequestParams requestArgument() const override;

private:
    QString m_log;
};

} // namespace pelio
