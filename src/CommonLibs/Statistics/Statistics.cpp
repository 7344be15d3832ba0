#include "CommonLibs/Statistics/Statistics.h"

#include "CommonLibs/Statistics/PLVUserStatisticManager.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Platform/Services/Analytics.h"

namespace pelio {

void reportClick(const QString& click, const QString& page, const StatExtras& extras) {
    PLVUserStatisticManager::sharedInstance().clickCommon(click, page, extras);
}

void reportClick(int analyticsEvent, const QString& click, const QString& page, const StatExtras& extras) {
    reportEvent(analyticsEvent);
    reportClick(click, page, extras);
}

void reportClickThenEvent(int analyticsEvent, const QString& click, const QString& page, const StatExtras& extras) {
    reportClick(click, page, extras);
    reportEvent(analyticsEvent);
}

void reportEvent(int analyticsEvent) {
    Analytics::event(QString::number(analyticsEvent));
}

void beginPageView(const QString& page) {
    PLVUserStatisticManager::sharedInstance().beginLogPageView(page);
}

void endPageView(const QString& page) {
    PLVUserStatisticManager::sharedInstance().endLogPageView(page);
}

StatExtras bookBindingExtras(const QString& bookID) {
    const QString userId = PLVUserManager::sharedInstance().userId();
    return PLVUserStatisticManager::sharedInstance().generatePubBindingExtInfo(bookID, userId).value_or(StatExtras());
}

} // namespace pelio
