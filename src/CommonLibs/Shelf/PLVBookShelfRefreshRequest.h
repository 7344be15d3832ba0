#pragma once

#include "CommonLibs/Models/BookTypes.h"
#include "CommonLibs/Network/PLVCustomRequest.h"

namespace pelio {

// Asks which of the shelf's serials have new chapters or have changed.
class PLVBookShelfRefreshRequest : public PLVCustomRequest {
public:
    // A background fetch asks only about books that are read nearly to their end, and not about too many.
    PLVBookShelfRefreshRequest(const BookList& onlineBooks, bool sendByBackgroundFetch);

    QString requestUrl() const override { return "/iosapi/book/checkup"; }
    PLVRequestMethod requestMethod() const override { return PLVRequestMethod::Post; }
    RequestParams requestArgument() const override;
    PLVRequestEncryptType encryptType() const override { return PLVRequestEncryptType::Body; }
    QStringList encryptReqParams() const override { return {"timestamp", "checkBooks"}; }

    // The well-formed entries, by book id. Nothing when the reply is no answer to the question.
    std::optional<QJsonObject> responseBusinessObject() const override;

private:
    QString m_checkBooks;
};

} // namespace pelio
