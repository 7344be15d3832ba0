/*
 * Serves the purchase flow's PurchaseRechargePanels port. Recharge panels are made or dressed anew
 * here, both through configure(), so a reused panel gets the same settings as a new one. Chooser
 * requests are passed on to the functions of RechargePagesConnections.
 */
#include "Modules/Recharge/RechargeConnections.h"

#include "Modules/Recharge/PLVRechargeInvokeViewController.h"
#include "Modules/Recharge/Pages/RechargePagesConnections.h"
#include "Platform/System/Port.h"

namespace pelio {

namespace {

// A negative `channel` means that none was chosen: -1 gives AppStore. Other numbers are cast as
// they stand, so they must be values of PLVRechargeChannel.
void configure(PLVRechargeInvokeViewController& panel, int channel, const QString& title, bool night,
               WeakDelegate<PLVRechargeInvokeViewControllerDelegate> delegate, bool rechargeItemsOnly) {
    // Read when the panel is first shown; a panel shown before keeps what it had.
    panel.setIsShowRechargeItemsOnly(rechargeItemsOnly);
    panel.configCurTitle(title);
    panel.configDisplayMode(night);
    panel.setDelegate(delegate);
    // A panel left to choose takes the store.
    panel.configRechargeChannel(channel < 0 ? PLVRechargeChannel::AppStore : static_cast<PLVRechargeChannel>(channel));
}

class RechargePanels : public PurchaseRechargePanels {
    PLVSlidePanelBaseViewController* makeRechargePanel(int channel, const QString& title, bool night,
                                                       WeakDelegate<PLVRechargeInvokeViewControllerDelegate> delegate,
                                                       bool rechargeItemsOnly) override {
        // Made without a parent, so the caller receives a panel that nothing owns yet.
        auto* panel = new PLVRechargeInvokeViewController;
        configure(*panel, channel, title, night, delegate, rechargeItemsOnly);
        return panel;
    }

    bool configRechargePanel(PLVSlidePanelBaseViewController* panel, int channel, const QString& title, bool night,
                             WeakDelegate<PLVRechargeInvokeViewControllerDelegate> delegate,
                             bool rechargeItemsOnly) override {
        // The cast gives null for a null panel as well as for one of another class; the panel then
        // stays as it was and the caller is told with false.
        auto* recharge = dynamic_cast<PLVRechargeInvokeViewController*>(panel);
        if (!recharge)
            return false;
        configure(*recharge, channel, title, night, delegate, rechargeItemsOnly);
        return true;
    }

    PLVSlidePanelBaseViewController* makeChannelChooser(const QList<int>& channels, const QString& title, bool night,
                                                        WeakDelegate<PLVRechargeInvokeViewControllerDelegate> leaving,
                                                        std::function<void(int)> chosen,
                                                        std::function<void()> cancelled) override {
        // The callbacks are moved along, since the chooser's report is what keeps them from here
        // on.
        return makeRechargeChannelChooser(channels, title, night, leaving, std::move(chosen), std::move(cancelled));
    }

    bool configChannelChooser(PLVSlidePanelBaseViewController* chooser, const QList<int>& channels,
                              const QString& title, bool night,
                              WeakDelegate<PLVRechargeInvokeViewControllerDelegate> leaving) override {
        // The callbacks given when the chooser was made stay in force; this call has no way to
        // replace them.
        return configRechargeChannelChooser(chooser, channels, title, night, leaving);
    }

    PLVSlidePanelBaseViewController* makeMonthlyChannelChooser(const QList<int>& channels, bool night,
                                                               std::function<void(int)> chosen,
                                                               std::function<void(bool)> cancelled) override {
        return makeMonthlyRechargeChannelChooser(channels, night, std::move(chosen), std::move(cancelled));
    }
};

} // namespace

void connectRecharge() {
    // Nothing here deletes the object, so it can answer the port for the rest of the run. This has
    // to happen before the purchase flow first asks for a panel.
    connectPort<PurchaseRechargePanels>(new RechargePanels);
}

} // namespace pelio
