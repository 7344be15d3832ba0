/*
 * Builds the address at the moment of loading: parameters first, if the mode and the host allow
 * them, then the anchor.
 */
#include "Modules/WebPage/PublicPageAddress.h"

#include "CommonLibs/Network/PLVUrlManager.h"
#include "Modules/WebPage/TrustedPages.h"

namespace pelio {

QString PublicPageAddress::toLoad() const {
    QString address = url;
    if (mode != AddShareUrlMode::Unchanged && isTrustedPage(QUrl(url))) {
        const PLVUrlManager& urls = PLVUrlManager::sharedInstance();
        address = mode == AddShareUrlMode::AccountPages ? urls.appendingStaticParamsForAccountPagesWithOriginUrl(url)
                                                        : urls.appendingStaticParamsWithOriginUrl(url);
    }
    // The anchor comes last, as anything after "#" is not sent to the server. Both "rule" and
    // "#rule" end as "#rule", and an empty tag adds nothing.
    if (!innerTag.isEmpty() && !innerTag.startsWith(u'#'))
        address += u'#';
    return address + innerTag;
}

} // namespace pelio
