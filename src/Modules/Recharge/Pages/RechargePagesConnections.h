#pragma once

#include "Modules/Purchase/PurchasePanels.h"

#include <QList>
#include <QString>

#include <functional>

// Connects the recharge pages to the port through which the shell and the mine tab open them, and makes the channel
// chooser for the purchase flow.
namespace pelio {

class PLVSlidePanelBaseViewController;

void connectRechargePages();

// The slide-up chooser among `channels` (channel numbers); `chosen` runs with the channel. A reader who leaves without
// one is told to `leaving` when it is there, else `cancelled` runs.
PLVSlidePanelBaseViewController*
makeRechargeChannelChooser(const QList<int>& channels, const QString& title, bool night,
                           WeakDelegate<PLVRechargeInvokeViewControllerDelegate> leaving,
                           std::function<void(int)> chosen, std::function<void()> cancelled);
// Sets a chooser made above anew for another need, its callbacks kept; false when `chooser` is not such a chooser.
bool configRechargeChannelChooser(PLVSlidePanelBaseViewController* chooser, const QList<int>& channels,
                                  const QString& title, bool night,
                                  WeakDelegate<PLVRechargeInvokeViewControllerDelegate> leaving);
// The same for a membership: titled to choose a channel, without the small print; `cancelled` gets true when the
// reader went back by the back button.
PLVSlidePanelBaseViewController* makeMonthlyRechargeChannelChooser(const QList<int>& channels, bool night,
                                                                   std::function<void(int)> chosen,
                                                                   std::function<void(bool)> cancelled);

} // namespace pelio
