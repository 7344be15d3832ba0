#pragma once

#include "CommonLibs/Network/PLVCustomRequest.h"

namespace pelio {

// What the requests to the account server share: they are POSTs, signed with one constant, and answered in XML unless
// a subclass says otherwise.
class PLVAccountRequest : public PLVCustomRequest {
public:
    PLVAccountRequest() : PLVCustomRequest(PLVRequestBusinessType::Account) {}

    PLVRequestMethod requestMethod() const override { return PLVRequestMethod::Post; }
    // "timestamp" and "key"; subclasses add their own fields.
    RequestParams requestArgument() const override;
    // The XML reply as dictionaryFromXml() reads it.
    std::optional<QJsonObject> responseBusinessObject() const override;

    // What travels in place of a password. The empty password stays empty.
    static QString passwordDigest(const QString& password);

protected:
    static QString signingConstant();
};

} // namespace pelio
