#pragma once

#include "CommonLibs/Network/PLVCustomRequest.h"
#include "CommonLibs/Utilities/Json.h"

#include <span>

namespace pelio {

// Asks what the server knows of one book.
class PLVBookInfoRequest : public PLVCustomRequest {
public:
    explicit PLVBookInfoRequest(QString bookId);

    QString requestUrl() const override { return "/iosapi/book/info"; }
    PLVRequestMethod requestMethod() const override { return PLVRequestMethod::Post; }
    RequestParams requestArgument() const override;
    // The reply's "data", when it has every member that a book needs.
    std::optional<QJsonObject> responseBusinessObject() const override;
    // Every member that the reply's "data" must carry, each in its kind, for it to make a book.
    static std::span<const JsonMember> bookJSONRequirements();

private:
    QString m_bookId;
    QString m_userId;
};

} // namespace pelio
