/*
 * Keeps the app's pending notifications as one list in UserDefaults and hands each over when its
 * date comes. schedule() and cancel() read the list through scheduled(), change it and pass it to
 * store(), which saves it and sets a single timer for the earliest date. The timer runs
 * deliverDue(), which takes due entries off the list and gives them to deliver(). From there they
 * go to the desktop service and to kDelivered, and the user's choice comes back over D-Bus as
 * kTapped.
 */
#include "Platform/System/LocalNotifications.h"

#include "Platform/System/Clock.h"
#include "Platform/System/Desktop.h"
#include "Platform/System/UserDefaults.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace pelio::LocalNotifications {
namespace {

const char* const kScheduledKey = "LocalNotifications.Scheduled";
const char* const kBadgeKey = "LocalNotifications.Badge";
const char* const kService = "org.freedesktop.Notifications";
const char* const kServicePath = "/org/freedesktop/Notifications";

// Lasts only as long as the process and begins as true. Turning it off leaves the stored list
// alone, but an entry that falls due meanwhile is dropped for good, because deliverDue() has
// already taken it off the list.
bool allowed = true;

// Shows notifications on the desktop and hears which one the user chose.
class DesktopNotifier : public QObject {
    Q_OBJECT

public:
    DesktopNotifier() {
        QDBusConnection::sessionBus().connect(kService, kServicePath, kService, "ActionInvoked", this,
                                              SLOT(chosen(uint)));
    }

    void show(const LocalNotification& notification) {
        auto call = QDBusMessage::createMethodCall(kService, kServicePath, kService, "Notify");
        call.setArguments({"Pelio", 0U, "pelio", "Pelio", notification.alertBody.toHtmlEscaped(),
                           QStringList{"default", notification.alertAction}, QVariantMap(), -1});
        // The service picks the id and sends it in its reply, so the notification can only be
        // filed once the watcher finishes. The lambda holds its own copy, as show() has returned
        // by then.
        auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, notification] {
            if (const QDBusPendingReply<uint> id = *watcher; id.isValid())
                m_shown.insert(id.value(), notification);
            watcher->deleteLater();
        });
    }

private slots:
    // The signal can also carry ids of other programs' notifications, which the lookup ignores.
    // take() removes the entry, so one choice posts kTapped once.
    void chosen(uint id) {
        if (m_shown.contains(id))
            kTapped.post(m_shown.take(id));
    }

private:
    QHash<uint, LocalNotification> m_shown;
};

void deliver(const LocalNotification& notification) {
    if (!allowed)
        return;
    if (notification.badgeNumber != 0)
        setIconBadgeNumber(notification.badgeNumber);
    if (desktopOffers(kService)) {
        static auto* notifier = new DesktopNotifier;
        notifier->show(notification);
    }
    kDelivered.post(notification);
}

void store(const QList<LocalNotification>& notifications);

void deliverDue() {
    QList<LocalNotification> waiting;
    QList<LocalNotification> due;
    for (const LocalNotification& notification : scheduled())
        (notification.fireDate <= Clock::now() ? due : waiting).append(notification);
    // Stored before anything is delivered: a kDelivered handler may call schedule(), and saving
    // this older list afterwards would wipe out what it added.
    store(waiting);
    for (const LocalNotification& notification : due)
        deliver(notification);
}

void store(const QList<LocalNotification>& notifications) {
    static Timer nextDelivery;
    QVariantList stored;
    Duration wait = Duration::max();
    for (const LocalNotification& notification : notifications) {
        stored.append(QVariantMap{{"fireDate", notification.fireDate},
                                  {"alertBody", notification.alertBody},
                                  {"alertAction", notification.alertAction},
                                  {"badgeNumber", notification.badgeNumber},
                                  {"userInfo", notification.userInfo}});
        // With entries 120 and 300 seconds ahead, wait ends as 120 seconds; the later one gets its
        // timer when deliverDue() stores the rest.
        wait = std::min(wait, Duration(Clock::now().msecsTo(notification.fireDate)));
    }
    UserDefaults::setValue(kScheduledKey, stored);
    nextDelivery = stored.isEmpty() ? Timer() : after(wait, processOwner(), deliverDue);
}

} // namespace

void schedule(const LocalNotification& notification) {
    if (notification.fireDate.isValid() && notification.fireDate > Clock::now())
        store(scheduled() << notification);
    else
        deliver(notification);
}

QList<LocalNotification> scheduled() {
    QList<LocalNotification> notifications;
    for (const QVariant& entry : UserDefaults::value(kScheduledKey).toList()) {
        const QVariantMap fields = entry.toMap();
        notifications.append({fields["fireDate"].toDateTime(), fields["alertBody"].toString(),
                              fields["alertAction"].toString(), fields["badgeNumber"].toInt(),
                              fields["userInfo"].toMap()});
    }
    return notifications;
}

void cancel(const LocalNotification& notification) {
    QList<LocalNotification> notifications = scheduled();
    // Equality covers every field, so exact duplicates all go, while an entry that differs only in
    // userInfo stays.
    notifications.removeAll(notification);
    store(notifications);
}

void cancelAll() {
    store({});
}

int iconBadgeNumber() {
    return UserDefaults::value(kBadgeKey).toInt();
}

void setIconBadgeNumber(int number) {
    UserDefaults::setValue(kBadgeKey, number);
}

bool areAllowed() {
    return allowed;
}

void setAllowed(bool isAllowed) {
    allowed = isAllowed;
}

} // namespace pelio::LocalNotifications

#include "LocalNotifications.moc"
