#pragma once

#include "Platform/System/Notification.h"

namespace pelio {

// The user's reading preferences have changed: every web page reloads.
inline constexpr Notification<> kUserPreferDidChanged{"NotificationUserPreferDidChanged"};
// The user has moved on: a catalogue that is still being fetched is not to be shown.
inline constexpr Notification<> kCancelCatalog{"NSNotificationCancelCatalog"};

} // namespace pelio
