#pragma once

#include "CommonLibs/Network/PLVCustomRequest.h"

namespace pelio {

// Asks where a book's offline package lies.
class PLVNovelOfflineRequest : public PLVCustomRequest {
public:
    enum class Type { Preview = 1, WholeBook = 2 };

    PLVNovelOfflineRequest(QString bookID, Type type) : m_bookID(std::move(bookID)), m_type(type) {}

    // Empty when the reply names none.
    static QString packageUrl(const QJsonObject& reply) { return reply["data"]["url"].toString(); }

    QString requestUrl() const override { return "/iosapi/chapter/downurl"; }
    PLVRequestMethod requestMethod() const override { return PLVRequestMethod::Post; }
    RequestParams requestArgument() const override;
    PLVRequestEncryptType encryptType() const override { return PLVRequestEncryptType::Body; }

private:
    QString m_bookID;
    Type m_type;
};

} // namespace pelio
