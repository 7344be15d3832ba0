#include "Modules/MoreTabClasses/PaidReadingScreens.h"

#include "Modules/MoreTabClasses/AutoBuy/PLVAutoBuySetViewController.h"
#include "Modules/MoreTabClasses/MineTabPorts.h"
#include "Modules/MoreTabClasses/Records/PLVPurchaseRecordPages.h"
#include "Platform/System/Port.h"
#include "Platform/Ui/NavigationController.h"
#include "Shared/Navigator.h"
#include "Shared/Ports/LaterFeatures.h"

namespace pelio {
namespace {

void push(ViewController* screen) {
    if (NavigationController* navigation = port<Navigator>().mainNavViewController())
        navigation->pushViewController(screen);
    else
        delete screen;
}

class PaidReadingScreens : public PaidReadingPages {
    void showBillingRecords() override { push(new PLVBillingRecordsViewController); }
    void showBoughtBooks() override { push(new PLVPurchaseBooksViewController); }
    void showCouponInfo() override { push(new PLVCouponInfoViewController); }
    void showMonthlyVip() override { port<MonthlyScreens>().showMonthlyVip(); }
    void showAutoBuySettings() override { push(new PLVAutoBuySetViewController); }
};

} // namespace

void connectPaidReadingPages() {
    connectPort<PaidReadingPages>(new PaidReadingScreens);
}

} // namespace pelio
