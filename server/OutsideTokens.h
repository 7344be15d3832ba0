#pragma once

#include "server/Store.h"

#include <QString>

#include <optional>

namespace pelio::server {

// The tokens with which the sandboxes of QQ, Weibo and WeChat vouch for one of their accounts, as the store signs its
// receipts: the account's id, the moment the token runs out, a tag of the device it was issued to, a random part of
// its own, and a signature that only the sandboxes can make, with a key of the server's own settings that the app never
// sees. A login with an outside account must bring one, from that device and in time, so that knowing somebody's id is
// not enough to become them, and a token overheard elsewhere is good for nothing.
namespace OutsideTokens {

// How long a token lasts: long enough for a client to come back to the app and log in.
inline constexpr qint64 kValidSeconds = 10 * 60;

struct Vouched {
    QString id;
    // The device's tag, as deviceTag() makes it.
    QString device;
    // Seconds since the epoch.
    qint64 expiresAt = 0;
    // Names the token among all others, to keep it from a second login.
    QString signature;
};

// What a token is for: the service, or a step of its authorisation such as WeChat's one-off code. `device` is the id
// of the device that the client runs on.
QString issue(const QString& purpose, const QString& id, const QString& device);
// The same account and device, for the next step of an authorisation.
QString reissue(const QString& purpose, const Vouched& vouched);
// What the token vouches for, or nothing when the sandbox did not issue it for that purpose or it has run out.
std::optional<Vouched> check(const QString& purpose, const QString& token);
// The id that a token vouches for while it lasts.
std::optional<QString> idIn(const QString& purpose, const QString& token);

QString deviceTag(const QString& device);

// Marks the token used, as a login or the exchange of a one-off code uses it; false when it was used before.
bool useOnce(Store& store, const Vouched& vouched);

// The sandbox that vouches for a login of that "tptype": "weibo", "wechat" or "qq"; empty for a platform without one.
QString serviceOfLoginType(const QString& platform);

} // namespace OutsideTokens

} // namespace pelio::server
