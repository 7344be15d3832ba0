#pragma once

#include "CommonLibs/Models/BookTypes.h"
#include "CommonLibs/Network/PLVCustomRequest.h"

namespace pelio {

// What the user has spent on some books, from the spending server: its "data" holds, by book id, "sdou" (beans),
// "sTicketDou" (coupon beans), "chapterBuyNum" and "type".
class PLVBuyrecordListRequest : public PLVCustomRequest {
public:
    explicit PLVBuyrecordListRequest(const BookList& books);

    QString requestUrl() const override { return "/iosapi/buyrecord/list"; }
    PLVRequestMethod requestMethod() const override { return PLVRequestMethod::Post; }
    // The five signed parameters.
    RequestParams requestSharedParam() const;
    RequestParams requestArgument() const override;
    // Nothing for a reply without text or one that is no dictionary.
    std::optional<QJsonObject> responseBusinessObject() const override;

    // The books' ids as a JSON array of texts.
    const QString& bookIdStr() const { return m_bookIdStr; }

private:
    QString m_bookIdStr;
};

} // namespace pelio
