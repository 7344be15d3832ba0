/*
 * Compares a page's origin with a list gathered from the server's hosts, the page settings and one
 * comma-separated setting. The list is built anew for each question, so a changed setting counts
 * from the next call.
 */
#include "Modules/WebPage/TrustedPages.h"

#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "CommonLibs/Network/Urls.h"
#include "CommonLibs/Settings/PLVAppSettings.h"

namespace pelio {
namespace {

constexpr std::array kPageSettings{
    "innerBSIndex",           "innerBSPage",
    "innerBSSearch",          "innerBSCList",
    "innerBSCDetail",         "innerBSCMine",
    "innerBSLastPageURL",     "innerPurchaseBookHost",
    "innerBillingRecordHost", "innerPurchaseChapterHost",
    "innerCouponInfoHost",    "userRegisterAgreementHost",
    "innerMonthlyRuleHost",   "innerMonthlyPrerogativeHost",
    "innerMonthlyAreaHost",   "innerSignInRuleHost",
    "innerSignInShareHost",   "innerRechargeRuleHost",
    "feedbackHost",
};

QStringList trustedAddresses() {
    QStringList addresses = PLVAppInfoManager::sharedInstance().deliveredPageHosts();
    for (const char* key : kPageSettings)
        addresses << appConfig(key);
    return addresses + appConfig("trustedPageHosts").split(u',');
}

bool hasOriginOf(const QUrl& page, const QUrl& trusted) {
    // An entry without a host must match nothing, or it would equal any address that has no host
    // either.
    if (trusted.host().isEmpty() || page.host() != trusted.host())
        return false;
    // A server that is named plainly may send its visitors on to https, but never the other way.
    if (page.scheme() == "https" && trusted.scheme() == "http")
        return page.port(443) == 443 && trusted.port(80) == 80;

    const int usualPort = page.scheme() == "https" ? 443 : 80;
    return page.scheme() == trusted.scheme() && page.port(usualPort) == trusted.port(usualPort);
}

} // namespace

bool isTrustedPage(const QUrl& url) {
    return std::ranges::any_of(trustedAddresses(), [&](const QString& address) {
        // Entries may have spaces around them or lack a scheme.
        return hasOriginOf(url, QUrl(withScheme(address.trimmed())));
    });
}

} // namespace pelio
