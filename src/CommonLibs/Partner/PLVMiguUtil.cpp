#include "CommonLibs/Partner/PLVMiguUtil.h"

#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/Utilities/Text.h"

#include <array>

namespace pelio::PLVMiguUtil {
namespace {

using namespace Qt::StringLiterals;

QString clientSecret() {
    return appConfig(u"partnerClientSecret"_s);
}

// The host and port of the setting; the port is -1 when none is given.
QUrl hostUrl() {
    return QUrl(u"http://"_s + miguHost());
}

bool hasPartnerAuthority(const QUrl& url) {
    const QUrl partner = hostUrl();
    if (!url.isValid() || url.host().isEmpty() || partner.host().isEmpty())
        return false;
    const auto scheme = url.scheme().toLower();
    if (scheme != "http"_L1 && scheme != "https"_L1)
        return false;
    if (url.host().compare(partner.host(), Qt::CaseInsensitive) != 0)
        return false;
    // A host set without a port is reached on the usual port of either scheme.
    const int usualPort = scheme == "https"_L1 ? 443 : 80;
    return url.port(usualPort) == partner.port(usualPort);
}

} // namespace

QString miguHost() {
    return appConfig(u"partnerHost"_s);
}

QString miguRootUrl() {
    return u"http://"_s + miguHost();
}

QString miguTokenRootUrl() {
    const QString root = appConfig(u"partnerTokenRoot"_s);
    return root.isEmpty() ? u"https://"_s + miguHost() : root;
}

QString mobileSiteUrl() {
    return appConfig(u"mobileSiteUrl"_s);
}

QString channelPair() {
    return u"cm="_s + kChannelCode;
}

QString userSessionSignCode(const QString& accessToken) {
    return md5(kAppKey + accessToken + kChannelCode + clientSecret());
}

std::optional<QString> staticUserSessionURL(const QString& accessToken) {
    if (accessToken.isEmpty())
        return std::nullopt;
    return u"appkey=%1&third_accesstoken=%2&cm=%3&backurl=%4&sign_code=%5"_s.arg(
        kAppKey, urlEncoded(accessToken), kChannelCode, urlEncoded(mobileSiteUrl()), userSessionSignCode(accessToken));
}

std::optional<QVariantMap> staticUserSessionDictionary(const QString& accessToken) {
    if (accessToken.isEmpty())
        return std::nullopt;
    return QVariantMap{{u"appkey"_s, QString(kAppKey)},
                       {u"third_accesstoken"_s, accessToken},
                       {u"cm"_s, QString(kChannelCode)},
                       {u"backurl"_s, mobileSiteUrl()},
                       {u"sign_code"_s, userSessionSignCode(accessToken)}};
}

QString miguRechargeURL(const QString& accessToken) {
    return u"%1/r/p/choosemoney.jsp?vt=3&%2"_s.arg(miguRootUrl(),
                                                   staticUserSessionURL(accessToken).value_or(QString()));
}

std::optional<QUrl> partnerLink(const QString& link) {
    if (link.startsWith(u'/') && !link.startsWith("//"_L1)) {
        QUrl url(miguRootUrl() + link, QUrl::StrictMode);
        if (url.isValid() && hasPartnerAuthority(url))
            return url;
        return std::nullopt;
    }
    const QUrl url(link, QUrl::StrictMode);
    if (hasPartnerAuthority(url))
        return url;
    return std::nullopt;
}

bool isMiguHostWebPage(const QUrl& url) {
    return hasPartnerAuthority(url);
}

bool checkUserAuthTimeOut(const QUrl& url) {
    // "/sso" covers "/sso/auth" too.
    return isMiguHostWebPage(url) && url.toString(QUrl::FullyEncoded).contains("/sso"_L1);
}

bool isMiguRechargeHostWebPage(const QUrl& url, const QString& accessToken) {
    return url.toString(QUrl::FullyEncoded).contains(miguRechargeURL(accessToken));
}

PayType checkPayType(const QUrl& url) {
    struct Marker {
        QLatin1StringView path;
        PayType type;
    };
    static constexpr std::array kMarkers{
        Marker{"/r/p/pay_bj_yd_cmnet"_L1, PayType::MobileBill}, Marker{"/r/p/pay_bj_lt"_L1, PayType::UnicomBill},
        Marker{"/r/p/pay_bj_dx"_L1, PayType::TelecomBill}, Marker{"/r/a/buyTicketByTolvexPage"_L1, PayType::Tolvex},
        Marker{"/r/p/WXtransit"_L1, PayType::WeChat}};
    const QString text = url.toString(QUrl::FullyEncoded);
    for (const Marker& marker : kMarkers)
        if (text.contains(marker.path))
            return marker.type;
    return PayType::None;
}

} // namespace pelio::PLVMiguUtil
