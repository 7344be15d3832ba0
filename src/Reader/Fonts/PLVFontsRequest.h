#pragma once

#include "CommonLibs/Network/PLVCustomRequest.h"

namespace pelio {

// Asks for the fonts that can be downloaded. They are the reply's "data".
class PLVFontsRequest : public PLVCustomRequest {
public:
    PLVFontsRequest() : PLVCustomRequest(PLVRequestBusinessType::Fonts) {}

    QString requestUrl() const override { return "/api/tool/font"; }
    PLVRequestMethod requestMethod() const override { return PLVRequestMethod::Post; }
    RequestParams requestArgument() const override;
};

} // namespace pelio
