#pragma once

#include "Platform/System/LocalNotifications.h"

namespace pelio {

// A notification that arrives while the app is active is only counted; one that the user chose leads somewhere.
void didReceiveRemoteNotification(const QVariantMap& payload);
void didReceiveLocalNotification(const LocalNotification& notification);

// The same for the notification that started the app.
void launchedByRemoteNotification(const QVariantMap& payload);
void launchedByLocalNotification(const LocalNotification& notification);

} // namespace pelio
