#pragma once

#include "Modules/Purchase/PLVPurchaseManager.h"
#include "Modules/Recharge/PLVRechargeInvokeViewController.h"
#include "Shared/Base/PLVUIViewController.h"
#include "support/AppHarness.h"

// A screen that buys chapters of book 300 and recharges when short of beans, reacting to the panels as the reading
// screen does: back returns to the panel before, a stale balance reopens the purchase with its notice, and a
// successful recharge buys by itself.
namespace pelio::test {

class Shop : public PLVUIViewController,
             public PLVBuyViewControllerDelegate,
             public PLVRechargeInvokeViewControllerDelegate {
public:
    Shop() { manager.setTargetController(this); }

    void buyChaptersWithResult(PLVBuyResult result, const QString&, const QStringList&) override;
    void rechargeResult(PLVRechargeResult result) override;

    PLVPurchaseManager manager{this};
    QList<PLVBuyResult> results;
    QList<PLVRechargeResult> recharges;
    QStringList chapters; // those the purchase after a recharge bought
    QString chapterId;    // the chapter on sale
};

// Prices the first paid chapter of book 300 at 20 beans, sets the balance to `hundredths`, and opens the purchase
// panel for that chapter on a new shop; null if the panel did not come.
Shop* openShortPanel(App& app, qint64 hundredths);

} // namespace pelio::test
