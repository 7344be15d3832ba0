#pragma once

#include <QString>

#include <optional>

namespace pelio::server {

// The tokens with which the sandboxes of QQ, Weibo and WeChat vouch for one of their accounts, as the store signs its
// receipts: "id.signature", the account's id and a signature that only the sandboxes can make, with a key of the
// server's own settings that the app never sees. A login with an outside account must bring one, so that knowing
// somebody's id is not enough to become them.
namespace OutsideTokens {

// What a token is for: the service, or a step of its authorisation such as WeChat's one-off code.
QString issue(const QString& purpose, const QString& id);
// The id that the token vouches for, or nothing when the sandbox did not issue it for that purpose.
std::optional<QString> idIn(const QString& purpose, const QString& token);

// The sandbox that vouches for a login of that "tptype": "weibo", "wechat" or "qq"; empty for a platform without one.
QString serviceOfLoginType(const QString& platform);

} // namespace OutsideTokens

} // namespace pelio::server
