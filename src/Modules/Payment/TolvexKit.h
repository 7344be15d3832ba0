#pragma once

#include <QString>

#include <functional>
#include <optional>

// The Tolvex payment kit. The Tolvex program does not run on this platform, so the kit plays it: it leaves the app,
// shows the order with every verdict the program can give, tells the payment service's sandbox on the local server
// what the reader chose, and comes back through the return scheme with a "safepay" link, as the program would. The
// program counts as installed while the service's address is set, which only the local server does, and the setting
// "tolvexInstalled" is not "0"; without it the kit pays inside the app and answers through the completion. The setting
// "standInOutcome" ("success", "processing", "cancel", "failure", "network" or "none") answers without a dialog. Main
// thread only.
namespace pelio::TolvexKit {

bool isInstalled();

// `completion` gets the verdict's "resultStatus" when the kit answers in the app; after a trip to the program the
// verdict comes back as a link, and only a link.
void payOrder(const QString& order, const QString& scheme, std::function<void(int resultStatus)> completion);

// The verdict in a link that the program came back with; none when the link carries none.
std::optional<int> resultStatusOf(const QString& url);

// A web page's link to the program ("tolvex://pay?order=...&amount=..."), whose verdict goes to the page's own server:
// the program comes back without one. False when the program is not there or the link names no order.
bool takeWebPayment(const QString& link);

} // namespace pelio::TolvexKit
