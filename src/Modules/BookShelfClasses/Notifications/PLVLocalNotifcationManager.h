#pragma once

#include "CommonLibs/Models/BookTypes.h"
#include "Platform/System/SystemEvents.h"

#include <QDateTime>
#include <QObject>
#include <QVariantMap>

namespace pelio {

// What the shelf tells a user who is not in the app: new chapters, and an invitation to come back. Main thread only.
class PLVLocalNotifcationManager : public QObject {
public:
    using FetchCompletion = SystemEvents::FetchCompletion;

    // In the user info of a reminder; a notification of new chapters has none.
    static constexpr QLatin1StringView kWakeUpKey{"localNotificationWeakUpKey"};

    static PLVLocalNotifcationManager& sharedInstace();

    // One background fetch. The handler runs once, with NewData when a notification was posted, and at once with
    // NoData when the gate refuses.
    void checkBooksUpdateWithCompletionHandler(FetchCompletion handler);
    // Ends the current check with the books found so far: announces them and records them as told.
    void handleCheckBooksUpdate(const BookList& books, FetchCompletion handler);
    // Nothing is checked at night, without a network, within two hours of the last check, without the server's push
    // configuration, or beyond the day's number of notifications.
    bool shouldCheckBooksUpdate();
    static bool shouldForbidNotifcationWithDate(const QDateTime& date); // 22:00 to 07:59

    void sendMessage(const QString& text); // a book-update notification, now
    void addOnePopUpTime();

    // Withdraws all that is scheduled, and the icon's badge.
    void clearLocalNotifcation();
    // Schedules three reminders, counted from now.
    void registerWakeUpNotification();
    void scheduleLoccalNotificaiotnWithInterval(qint64 days, const QString& message);

    // The state in which each of the current user's books was last announced, so that no update is announced twice.
    QVariantMap readBookUpdateInfoWithBookId(const QString& bookID) const; // empty when there is none
    void saveBookUpdateInfoWithBookId(const QString& bookID, const QVariantMap& value);
    void savePelioBookUpdateMessage(const QString& bookID, qint64 chapterNumber, qint64 badgeNumber);
    void saveMiguBookUpdateInfo(const QString& bookID, const QString& lastChapterId, qint64 badgeNumber);
    bool shouldShowPelioBookUpdateMessage(const QString& bookID, qint64 chapterNumber, qint64 badgeNumber) const;
    bool shouldShowMiguBookUpdateMessage(const QString& bookID, const QString& lastChapterId, qint64 badgeNumber) const;

    // The current check has called the system's handler.
    bool hasHandleCompletionHandler() const { return m_hasHandleCompletionHandler; }
    void setHasHandleCompletionHandler(bool handled) { m_hasHandleCompletionHandler = handled; }

private:
    PLVLocalNotifcationManager() = default;

    bool m_hasHandleCompletionHandler = true;
};

} // namespace pelio
