#pragma once

#include <QString>

// A logout stays on record until the server has confirmed it, so that it can be sent again.
namespace pelio::PendingLogout {

void send(const QString& userId);
// Does nothing when no logout is waiting.
void resend();
// The user has logged in again, and a late logout must not end that login.
void withdraw(const QString& userId);

} // namespace pelio::PendingLogout
