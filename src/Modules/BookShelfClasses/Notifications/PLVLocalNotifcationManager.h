#pragma once

#include "Platform/System/SystemEvents.h"

// What the shelf tells a user who is not in the app: new chapters, and an invitation to come back. Main thread only.
namespace pelio::PLVLocalNotifcationManager {

// In the user info of a reminder; a notification of new chapters has none.
inline constexpr QLatin1StringView kWakeUpKey{"localNotificationWeakUpKey"};

// One background fetch. The handler runs once, with NewData when a notification was posted. Nothing is checked at
// night, within two hours of the last check, or beyond the day's number of notifications.
void checkBooksUpdateWithCompletionHandler(SystemEvents::FetchCompletion handler);

// Withdraws all that is scheduled, and the icon's badge.
void clearLocalNotifcation();
// Schedules three reminders, counted from now.
void registerWakeUpNotification();

} // namespace pelio::PLVLocalNotifcationManager
