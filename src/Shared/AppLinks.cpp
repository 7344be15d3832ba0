#include "Shared/AppLinks.h"

#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/Utilities/Json.h"
#include "Platform/System/LifeCycle.h"
#include "Shared/Toast/PLVToastManager.h"

#include <QUrl>

namespace pelio {

QString makeAppLink(const QString& module, const QString& action, const QJsonObject& params) {
    QString link = kAppLinkScheme + "://internal?module=" + module + "&action=" + action;
    if (!params.isEmpty()) {
        // The parser splits at "&" and reads "+" as a blank, so only what means nothing to it stays as it is.
        link += "&params=" + QString::fromLatin1(QUrl::toPercentEncoding(toJsonText(params), ":/?,"));
    }
    return link + "&minver=2.5.0.0";
}

void openStorePage() {
    const QString page = appConfig("storePageURL");
    if (page.isEmpty())
        return PLVToastManager::showNoticeToastWithName("StringFeatureNotAvailable", PLVToastMark::Error);
    const auto notOpened = [] {
        PLVToastManager::showNoticeToastWithName("StringOutsideLinkNotOpened", PLVToastMark::Error);
    };
    if (!LifeCycle::openOutsideLink(page, notOpened))
        notOpened();
}

} // namespace pelio
