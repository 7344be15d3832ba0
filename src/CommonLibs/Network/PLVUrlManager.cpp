#include "CommonLibs/Network/PLVUrlManager.h"

#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "CommonLibs/Network/Urls.h"
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Platform/System/Device.h"
#include "Platform/System/Port.h"

#include <QUrlQuery>

namespace pelio {

PLVUrlManager& PLVUrlManager::sharedInstance() {
    static auto* const instance = new PLVUrlManager;
    return *instance;
}

RequestParams PLVUrlManager::staticParams() const {
    const PLVAppSettings& settings = PLVAppSettings::sharedInstance();
    const QSize pixels = Device::profile().screenSize * Device::profile().scale;
    return {
        {"user_id", PLVUserManager::sharedInstance().userId()},
        {"imei", settings.DeviceID()},
        {"sn", settings.simulatedSN()},
        {"appVer", settings.innerVersion()},
        {"ver", settings.dateVersion()},
        {"soft_id", settings.softID()},
        {"placeid", settings.channel()},
        {"platform", "iOS"},
        {"wh", QString("%1x%2").arg(pixels.width()).arg(pixels.height())},
    };
}

QString PLVUrlManager::bookStoreSwitchParams() const {
    const PLVAppInfoManager& info = PLVAppInfoManager::sharedInstance();
    QStringList parts{info.isChargedAppVer() ? "pelio_disable=0" : "pelio_disable=1"};
    if (info.enableMiguBook())
        parts << "migu_enable=1" << port<PartnerSession>().staticUserSessionURL();
    parts.removeAll(QString());
    return parts.join(u'&');
}

QString PLVUrlManager::appendingStaticParamsWithOriginUrl(const QString& url) const {
    const QUrlQuery present(url.section(u'#', 0, 0).section(u'?', 1));
    RequestParams missing = staticParams();
    missing.removeIf([&](RequestParams::iterator param) { return present.hasQueryItem(param.key()); });
    return appendingQuery(url, encodedQuery(missing));
}

QString PLVUrlManager::appendingStaticParamsForAccountPagesWithOriginUrl(const QString& url) const {
    return appendingStaticParamsWithOriginUrl(url);
}

QString PLVUrlManager::bookStoreIndexURL() const {
    return appendingStaticParamsWithOriginUrl(withScheme(PLVAppInfoManager::sharedInstance().bookStoreIndexHost()));
}

QString PLVUrlManager::bookStoreCoverURL() const {
    return storePageUrl(PLVAppInfoManager::sharedInstance().bookStorePageHost(), "#!/bid/");
}

QString PLVUrlManager::bookStoreCommentListURL() const {
    return storePageUrl(PLVAppInfoManager::sharedInstance().commentListHost(), "#!/bid/");
}

QString PLVUrlManager::bookStoreCommentDetailURL() const {
    return storePageUrl(PLVAppInfoManager::sharedInstance().commentDetailHost(), "#!/mid/");
}

QString PLVUrlManager::commentOfMineURL() const {
    return storePageUrl(PLVAppInfoManager::sharedInstance().commentOfMine(), {});
}

QString PLVUrlManager::bookStoreSearchURL() const {
    return storePageUrl(PLVAppInfoManager::sharedInstance().bookStoreSearchHost(), "#!/keyword/");
}

QString PLVUrlManager::purchaseBooksURL() const {
    return storePageUrl(PLVAppInfoManager::sharedInstance().purchaseBookHost(), {});
}

QString PLVUrlManager::purchaseChaptersURL(const QString& bookId) const {
    const QString host = PLVAppInfoManager::sharedInstance().purchaseChapterHost();
    if (host.isEmpty())
        return {};
    return appendingStaticParamsWithOriginUrl(withScheme(host)) + "#!/bid/" +
           QString::fromLatin1(QUrl::toPercentEncoding(bookId));
}

QString PLVUrlManager::billingRecordsURL() const {
    return storePageUrl(PLVAppInfoManager::sharedInstance().billingRecordHost(), {});
}

QString PLVUrlManager::couponInfoURL() const {
    const QString host = PLVAppInfoManager::sharedInstance().couponInfoHost();
    return host.isEmpty() ? QString() : appendingStaticParamsWithOriginUrl(withScheme(host));
}

QString PLVUrlManager::storePageUrl(const QString& host, const QString& fragment) const {
    if (host.isEmpty())
        return {};
    return appendingQuery(appendingStaticParamsWithOriginUrl(withScheme(host)), bookStoreSwitchParams()) + fragment;
}

} // namespace pelio
