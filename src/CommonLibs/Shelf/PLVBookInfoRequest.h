#pragma once

#include "CommonLibs/Network/PLVCustomRequest.h"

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

private:
    QString m_bookId;
    QString m_userId;
};

} // namespace pelio
