#pragma once

#include "CommonLibs/Network/PLVCustomRequest.h"

namespace pelio {

// The key that signs new reviews and replies. The account server hands it out; there is one for the installation,
// kept with the other secrets of the device and never in the settings or a log. Logging out leaves it in place.
namespace CommentKey {

// Empty when none was fetched yet.
QString stored();
// Whether the reply held a "secret", which is then stored. The review screen takes any "status"; the detail page
// asks for `requireStatus200`.
bool storeFromReply(const QJsonObject& reply, bool requireStatus200);

} // namespace CommentKey

// Asks the account server for the comment key. The reply is {"status": 200, "secret": "..."}.
class PLVStoreCommentKeyRequest : public PLVCustomRequest {
public:
    PLVStoreCommentKeyRequest() : PLVCustomRequest(PLVRequestBusinessType::Account) {}

    QString requestUrl() const override { return "/appapi/ppuser/ppuser_app_get_secret.php"; }
    PLVRequestMethod requestMethod() const override { return PLVRequestMethod::Post; }
    RequestParams requestArgument() const override;
};

} // namespace pelio
