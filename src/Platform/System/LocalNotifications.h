#pragma once

#include "Platform/System/Notification.h"

#include <QDateTime>
#include <QList>
#include <QVariantMap>

namespace pelio {

struct LocalNotification {
    QDateTime fireDate; // invalid means at once
    QString alertBody;
    QString alertAction;
    int badgeNumber = 0; // becomes the icon badge on delivery, unless 0
    QVariantMap userInfo;

    bool operator==(const LocalNotification&) const = default;
};

// Notifications that the app sends itself. They wait in a stored list, and go to the desktop's notification service,
// where there is one, when they fall due while the process runs.
namespace LocalNotifications {

inline constexpr Notification<LocalNotification> kDelivered{"LocalNotifications.Delivered"};
// The user chose a delivered notification.
inline constexpr Notification<LocalNotification> kTapped{"LocalNotifications.Tapped"};

void schedule(const LocalNotification& notification);
QList<LocalNotification> scheduled();
void cancel(const LocalNotification& notification);
void cancelAll();

int iconBadgeNumber();
void setIconBadgeNumber(int number);

bool areAllowed();
void setAllowed(bool allowed);

} // namespace LocalNotifications
} // namespace pelio
