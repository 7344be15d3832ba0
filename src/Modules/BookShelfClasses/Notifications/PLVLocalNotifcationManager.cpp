#include "Modules/BookShelfClasses/Notifications/PLVLocalNotifcationManager.h"

#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "CommonLibs/Utilities/Text.h"
#include "Modules/BookShelfClasses/Notifications/PartnerUpdateCheck.h"
#include "Modules/BookShelfClasses/Notifications/ReportedUpdates.h"
#include "Platform/System/LocalNotifications.h"
#include "Platform/System/Port.h"

#include <QPointer>

#include <utility>

namespace pelio::PLVLocalNotifcationManager {
namespace {

using SystemEvents::FetchCompletion;
using SystemEvents::FetchResult;

const QString kLastCheckKey = QStringLiteral("localBackgroundFetchDate");
const QString kCountedDayKey = QStringLiteral("localNotificationUpdateDate");
const QString kDailyCountKey = QStringLiteral("localNotificationPushUpTimes");
const QString kIconBadgeKey = QStringLiteral("localNotificationApplicationIconBadgeNumber");

constexpr std::chrono::seconds kCheckInterval = 2h;
constexpr Duration kDeadline = 27s;
constexpr int kMostNamedBooks = 3;
constexpr int kFirstWakingHour = 8;
constexpr int kLastWakingHour = 21;
constexpr std::chrono::seconds kQuietTime = 10h;
constexpr std::chrono::seconds kDay = 24h;
constexpr qint64 kDefaultReminderDays = 5;
constexpr qint64 kLatestReminderDays = 36500;

QVariant setting(const QString& key) {
    return PLVAppSettings::sharedInstance().readAppSettingsValueWithKey(key);
}

void saveSettings(const QVariantMap& entries) {
    PLVAppSettings::sharedInstance().saveAppSettingWithDict(entries);
}

std::optional<PLVPushConfModel> pushConfiguration() {
    const auto info = PLVAppInfoManager::sharedInstance().appinfoModel();
    return info ? std::optional(info->pushConf) : std::nullopt;
}

bool shouldForbidNotifcationWithDate(const QDateTime& date) {
    const int hour = date.toLocalTime().time().hour();
    return hour < kFirstWakingHour || hour > kLastWakingHour;
}

bool shouldCheckBooksUpdate(const std::optional<PLVPushConfModel>& configuration) {
    const QDateTime now = Clock::now();
    if (shouldForbidNotifcationWithDate(now) || !PLVNetWorkManager::isReachable())
        return false;
    const QDateTime lastCheck = setting(kLastCheckKey).toDateTime();
    if (lastCheck.isValid() && lastCheck.secsTo(now) < kCheckInterval.count())
        return false;
    saveSettings({{kLastCheckKey, now}});
    if (!configuration)
        return false;

    if (setting(kCountedDayKey).toDateTime().toLocalTime().date() != now.toLocalTime().date())
        saveSettings({{kDailyCountKey, 0}, {kCountedDayKey, now}});
    return setting(kDailyCountKey).toInt() < integerValue(configuration->localUpdatePushCount) &&
           (configuration->backgroundFetchPelio || configuration->backgroundFetchMigu);
}

QString messageFor(const BookList& books) {
    QString names;
    for (const BookPtr& book : books.mid(0, kMostNamedBooks)) {
        if (!book->bookName.isEmpty())
            names += "《" + book->bookName + "》";
    }
    return names + (books.size() > 1 ? "等书有更新啦~点击查看" : "有更新啦~点击查看");
}

void announce(const BookList& books) {
    LocalNotification notification;
    notification.fireDate = Clock::now();
    notification.alertBody = messageFor(books);
    notification.alertAction = "打开";
    LocalNotifications::schedule(notification);

    const int badge = setting(kIconBadgeKey).toInt() + 1;
    saveSettings({{kDailyCountKey, setting(kDailyCountKey).toInt() + 1},
                  {kCountedDayKey, Clock::now()},
                  {kIconBadgeKey, badge}});
    LocalNotifications::setIconBadgeNumber(badge);
    ReportedUpdates::record(books);
}

// Gathers the updated books of one background fetch. It deletes itself when it has answered.
class UpdateCheck : public QObject {
public:
    UpdateCheck(const PLVPushConfModel& configuration, FetchCompletion handler) : m_handler(std::move(handler)) {
        auto& shelf = PLVBookMarkDataManager::sharedInstance();
        const bool asksPartner = configuration.backgroundFetchMigu && isPortConnected<PartnerUpdateCheck>() &&
                                 PLVAppInfoManager::sharedInstance().enableMiguBook();
        after(kDeadline, this, [this] { finish(); });

        if (configuration.backgroundFetchPelio) {
            shelf.updatePelioBooksWithCompletionBlock(this, [this, asksPartner](const BookList& books) {
                add(books);
                if (!asksPartner)
                    finish();
            });
        }
        if (asksPartner) {
            port<PartnerUpdateCheck>().checkMiguBooksUpdate(
                shelf.miguBooksArray(), [check = QPointer(this)](const BookPtr& book, int newChapters) {
                    if (check && newChapters > 0)
                        check->add({book});
                });
        } else if (!configuration.backgroundFetchPelio) {
            finish();
        }
    }

private:
    void add(const BookList& books) {
        for (const BookPtr& book : books) {
            if (ReportedUpdates::isNews(*book))
                m_updatedBooks.append(book);
        }
        if (m_updatedBooks.size() >= kMostNamedBooks)
            finish();
    }

    void finish() {
        const FetchCompletion handler = std::exchange(m_handler, {});
        if (!handler)
            return;
        deleteLater();
        port<PartnerUpdateCheck>().cancelMiguBooksUpdate();
        if (!m_updatedBooks.isEmpty())
            announce(m_updatedBooks);
        handler(m_updatedBooks.isEmpty() ? FetchResult::NoData : FetchResult::NewData);
    }

    FetchCompletion m_handler;
    BookList m_updatedBooks;
};

void scheduleReminder(qint64 days, const QString& message) {
    LocalNotification reminder;
    reminder.fireDate = Clock::now().addSecs(days * kDay.count());
    if (shouldForbidNotifcationWithDate(reminder.fireDate))
        reminder.fireDate = reminder.fireDate.addSecs(kQuietTime.count());
    reminder.alertBody = message;
    reminder.userInfo = {{kWakeUpKey, "WeakUp"}};
    LocalNotifications::schedule(reminder);
}

} // namespace

void checkBooksUpdateWithCompletionHandler(FetchCompletion handler) {
    const std::optional<PLVPushConfModel> configuration = pushConfiguration();
    if (!shouldCheckBooksUpdate(configuration))
        return handler(FetchResult::NoData);
    new UpdateCheck(*configuration, std::move(handler));
}

void clearLocalNotifcation() {
    LocalNotifications::cancelAll();
    LocalNotifications::setIconBadgeNumber(0);
    saveSettings({{kIconBadgeKey, 0}});
}

void registerWakeUpNotification() {
    const PLVPushConfModel configuration = pushConfiguration().value_or(PLVPushConfModel());
    const qint64 interval = std::min(integerValue(configuration.wakeUpInterval), kLatestReminderDays);
    const QString message = configuration.wakeUpMessage.isEmpty() ? QString("好久没来看书了，点击看看一些新书吧~")
                                                                  : configuration.wakeUpMessage;
    for (const qint64 days : {interval >= 1 ? interval : kDefaultReminderDays, qint64{15}, qint64{30}})
        scheduleReminder(days, message);
}

} // namespace pelio::PLVLocalNotifcationManager
