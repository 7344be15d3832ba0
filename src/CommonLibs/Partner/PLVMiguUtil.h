#pragma once

#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <optional>

namespace pelio {

// The partner reading platform's addresses and the tests that tell its pages apart. No state: the host, the mobile
// site address and the client secret are settings shared with the partner.
namespace PLVMiguUtil {

inline constexpr QLatin1StringView kAppKey{"pelio"};
inline constexpr QLatin1StringView kChannelCode{"K5917243"};

// The pay types that a partner page address shows.
enum class PayType { None = 0, MobileBill = 1, UnicomBill = 2, TelecomBill = 3, Tolvex = 4, WeChat = 5 };

// The partner host, optionally with a port ("partnerHost").
QString miguHost();
// "http://" followed by the host.
QString miguRootUrl();
// Where the token request goes: "partnerTokenRoot", else "https://" followed by the host.
QString miguTokenRootUrl();
// The product's mobile site, sent to the partner as the address to come back to.
QString mobileSiteUrl();
// "cm=K5917243", which the partner's result pages carry.
QString channelPair();

// Upper-case MD5 over the app key, the token, the channel and the client secret.
QString userSessionSignCode(const QString& accessToken);
// The query that signs the user in on the partner's pages; nothing without a token.
std::optional<QString> staticUserSessionURL(const QString& accessToken);
// The same values, not encoded.
std::optional<QVariantMap> staticUserSessionDictionary(const QString& accessToken);
// The amounts page of a recharge, signed in with the token.
QString miguRechargeURL(const QString& accessToken);

// The address, when `link` from a partner reply may be asked: a path on the partner host, or a whole http(s) address
// whose host is the partner's. Anything else could point the session token at another host.
std::optional<QUrl> partnerLink(const QString& link);

// The address is on the partner host (and port).
bool isMiguHostWebPage(const QUrl& url);
// A partner sign-in page: the partner session has run out.
bool checkUserAuthTimeOut(const QUrl& url);
bool isMiguRechargeHostWebPage(const QUrl& url, const QString& accessToken);
PayType checkPayType(const QUrl& url);

} // namespace PLVMiguUtil
} // namespace pelio
