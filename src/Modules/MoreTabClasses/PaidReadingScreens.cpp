/*
 * Answers the port of the paid-reading pages. The record, coupon and auto-buy pages are made anew
 * for each call and pushed on the main navigation controller, the membership page is handed to its
 * own port, and the auto-renew switch becomes a request to the pay server.
 */
#include "Modules/MoreTabClasses/PaidReadingScreens.h"

#include "Modules/MoreTabClasses/AutoBuy/PLVAutoBuySetViewController.h"
#include "Modules/MoreTabClasses/MineTabPorts.h"
#include "Modules/MoreTabClasses/Records/PLVPurchaseRecordPages.h"
#include "Modules/Payment/PelioPaySDK.h"
#include "Modules/Purchase/PLVPurchaseManager.h"
#include "Platform/System/Port.h"
#include "Platform/Ui/NavigationController.h"
#include "Shared/Navigator.h"
#include "Shared/Ports/LaterFeatures.h"

#include <QJsonDocument>

namespace pelio {
namespace {

// Takes over the new screen. With no navigation controller nobody else holds it, so it is deleted
// here; a caller must not use the pointer after the call.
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

    // The pay server keeps the renewal with the account; the settings tell it one value at a time.
    void setMonthlyAutoRenew(bool on, std::function<void(int code, const QJsonObject& reply)> completion) override {
        RequestParams params = PLVPurchaseManager::staticPurchaseSharedParams(false);
        const QJsonObject settings{{"monthlyAutoRenewSwitch", on ? "1" : "0"}};
        // The settings travel as one compact JSON string within the ordinary parameters: switching
        // on sends {"monthlyAutoRenewSwitch":"1"}, with the value as text and not as a JSON
        // boolean.
        params["params"] = QString::fromUtf8(QJsonDocument(settings).toJson(QJsonDocument::Compact));
        PelioPaySDK::modifyUserAccountInfoWithParams(
            params, [completion = std::move(completion)](int code, const QJsonValue& reply) {
                // A reply that is no JSON object arrives as an empty one, so the code is what
                // tells the outcome. The completion is called untested and must be set.
                completion(code, reply.toObject());
            });
    }
};

} // namespace

void connectPaidReadingPages() {
    connectPort<PaidReadingPages>(new PaidReadingScreens);
}

} // namespace pelio
