#pragma once

#include "Modules/Payment/PLVRechargeMethodModel.h"

#include <functional>
#include <optional>

namespace pelio {

class Label;
class PLVNoticeView;
class View;
class ViewController;

// What the recharge pages, the channel page and the channel chooser share.
namespace RechargePageSupport {

// Asks the payment server which channels the user may pay through. The completion runs exactly once, on every path:
// with the model of the reply, or with none when no usable reply came.
void fetchRechargeMethods(std::function<void(const std::optional<PLVRechargeMethodModel>&)> completion);

// The operations' recharge notice as a bar at `y` across `parent`, or null while there is none. A notice placed on
// the recharge bar has the fixed look, without its close button.
PLVNoticeView* addRechargeNoticeBar(View* parent, double y);

// The reader tapped a channel: records the choice and tells which channel to pay through, or none when that channel
// cannot be used (WeChat is not installed, which the reader is told) or is unknown.
std::optional<PLVRechargeChannel> chooseChannel(const PLVRechargeMethodItemModel& item);

// The reader tapped the partner platform's entry on `screen`: records it and opens the partner's recharge page, which
// checks the network, the login and the partner's access itself. The partner balance is read again when that page
// ends, and after a recharge `screen` leaves too.
void openPartnerRecharge(ViewController* screen);

// The body of a balance page under its bar: the icon, the amount, its caption and the recharge button, named
// "<prefix>.icon", "<prefix>.amount", "<prefix>.caption" and "<prefix>.recharge". Gives the amount's label.
Label* addBalanceBody(View* page, const QString& iconName, const QString& amount, const QString& caption,
                      const QString& prefix, std::function<void()> recharge);

// Shows `figure` in the amount's label, or, while the balance has not been read, the not-loaded row with its retry in
// the figure's place. A tap on the retry calls `retry`, which calls `done` once the read has answered.
void showBalanceAmount(Label* amount, const std::optional<QString>& figure,
                       std::function<void(std::function<void()> done)> retry);

// Outside channels are offered only while the app information releases them; otherwise the store serves.
PLVRechargeChannel releasedChannel(PLVRechargeChannel channel);

} // namespace RechargePageSupport

} // namespace pelio
