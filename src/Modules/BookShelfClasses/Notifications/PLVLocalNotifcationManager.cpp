/*
 * Looks for updated books during a background fetch and turns them into one local notification,
 * one more on the icon badge and a record of what was announced. A fetch first passes a gate of
 * waking hours, network, interval and daily quota; then an UpdateCheck gathers books from the
 * shelf and the partner and hands them to handleCheckBooksUpdate, which answers the fetch. The
 * settings hold the interval and the quota, while a property list keyed by book ID holds the last
 * announced state, against which the next fetch compares. Reminders some days ahead are scheduled
 * separately and don't touch the quota.
 */
#include "Modules/BookShelfClasses/Notifications/PLVLocalNotifcationManager.h"

#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/Models/PLVBookModel.h"
#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/Text.h"
#include "Modules/BookShelfClasses/Notifications/PartnerUpdateCheck.h"
#include "Platform/System/LocalNotifications.h"
#include "Platform/System/Port.h"
#include "Platform/System/PropertyList.h"
#include "Platform/System/Resources.h"

#include <QPointer>

#include <utility>

namespace pelio {
namespace {

using SystemEvents::FetchResult;

const QString kLastCheckKey = QStringLiteral("localBackgroundFetchDate");
const QString kCountedDayKey = QStringLiteral("localNotificationUpdateDate");
const QString kDailyCountKey = QStringLiteral("localNotificationPushUpTimes");
const QString kIconBadgeKey = QStringLiteral("localNotificationApplicationIconBadgeNumber");
// Spelt as the stored files have them.
const QString kChapterCountKey = QStringLiteral("chpaterNumber");
const QString kLastChapterKey = QStringLiteral("lastChpaterId");
const QString kBadgeKey = QStringLiteral("badgeNumber");

constexpr qint64 kCheckEveryHours = 2;
// When this has passed, a check hands over what it has gathered, even if that is nothing.
constexpr Duration kDeadline = 27s;
constexpr int kMostNamedBooks = 3;
constexpr int kFirstWakingHour = 8;
constexpr int kLastWakingHour = 21;
constexpr std::chrono::seconds kQuietTime = 10h;
constexpr std::chrono::seconds kDay = 24h;
constexpr qint64 kDefaultReminderDays = 5;
// The cap keeps a configured interval within reach of date arithmetic: 36500 days are 3153600000
// seconds, too many for 32 bits but small for a qint64.
constexpr qint64 kLatestReminderDays = 36500;

QVariant setting(const QString& key) {
    return PLVAppSettings::sharedInstance().readAppSettingsValueWithKey(key);
}

void saveSetting(const QString& key, const QVariant& value) {
    PLVAppSettings::sharedInstance().saveAppSettingWithKey(key, value);
}

std::optional<PLVPushConfModel> pushConfiguration() {
    const auto info = PLVAppInfoManager::sharedInstance().appinfoModel();
    return info ? std::optional(info->pushConf) : std::nullopt;
}

QString recordsPath() {
    return PLVFileManager::sharedInstance().getBackgroundFetchBooksListFile();
}

QString messageFor(const BookList& books) {
    QStringList names;
    // At most three books are looked at, and one without a name is left out without a replacement.
    // The choice between the singular and the plural text goes by the number of books, so two
    // books with one name between them still get the plural.
    for (const BookPtr& book : books.mid(0, kMostNamedBooks)) {
        if (!book->bookName.isEmpty())
            names << localized("StringShelfNoticeBookName").arg(book->bookName);
    }
    // Chinese sets the titles side by side in their own brackets; English parts its quoted titles with commas.
    const QString joined = names.join(language() == Language::English ? QStringLiteral(", ") : QString());
    return localized(books.size() > 1 ? "StringShelfNoticeBooksUpdated" : "StringShelfNoticeBookUpdated").arg(joined);
}

// Gathers the updated books of one background fetch, for the manager to announce. It deletes itself when it has
// handed them on.
class UpdateCheck : public QObject {
public:
    UpdateCheck(const PLVPushConfModel& configuration, PLVLocalNotifcationManager::FetchCompletion handler)
        : m_handler(std::move(handler)) {
        auto& manager = PLVLocalNotifcationManager::sharedInstace();
        auto& shelf = PLVBookMarkDataManager::sharedInstance();
        const bool asksPartner = configuration.backgroundFetchMigu && isPortConnected<PartnerUpdateCheck>() &&
                                 PLVAppInfoManager::sharedInstance().enableMiguBook();
        // The deadline is set before anything is asked, so the check ends even if no source
        // answers. If the check has finished by then, finish finds no handler and does nothing.
        after(kDeadline, this, [this] { finish(); });

        if (configuration.backgroundFetchPelio) {
            // The answer dies with the check, which is all that cancelling the shelf's own update could do.
            shelf.updatePelioBooksWithCompletionBlock(this, [this, &manager, asksPartner](const BookList& books) {
                for (const BookPtr& book : books) {
                    if (manager.shouldShowPelioBookUpdateMessage(book->bookID, book->chapterNumber, book->badgeNumber))
                        add(book);
                }
                // The partner's checks never say that they are done, and wait for the deadline.
                if (!asksPartner)
                    finish();
            });
        }
        if (asksPartner) {
            const BookList books = shelf.loadMiguBooksForBackgroundFetch(PLVUserManager::sharedInstance().userId());
            port<PartnerUpdateCheck>().checkMiguBooksUpdate(
                books, [check = QPointer(this), &manager](const BookPtr& book, int newChapters) {
                    if (check && newChapters >= 1 &&
                        manager.shouldShowMiguBookUpdateMessage(book->bookID, book->lastChapterCid, book->badgeNumber))
                        check->add(book);
                });
        } else if (!configuration.backgroundFetchPelio) {
            finish();
        }
    }

private:
    void add(const BookPtr& book) {
        // The shelf and the partner can both report the same book, which must count once.
        if (!m_updatedBooks.contains(book))
            m_updatedBooks.append(book);
        // The third book ends the check early, as the message names no more than three.
        if (m_updatedBooks.size() > 2)
            finish();
    }

    void finish() {
        // The handler doubles as the mark of an open check: it is moved out on the first call, so
        // the deadline, a third book and the shelf's answer can each call this and only the first
        // counts.
        if (!m_handler)
            return;
        // Deletion waits for the event loop, because finish can run inside the constructor or in
        // the middle of the loop over the shelf's books.
        deleteLater();
        PLVLocalNotifcationManager::sharedInstace().handleCheckBooksUpdate(m_updatedBooks,
                                                                           std::exchange(m_handler, {}));
    }

    PLVLocalNotifcationManager::FetchCompletion m_handler;
    BookList m_updatedBooks;
};

} // namespace

PLVLocalNotifcationManager& PLVLocalNotifcationManager::sharedInstace() {
    static auto* const instance = new PLVLocalNotifcationManager;
    return *instance;
}

void PLVLocalNotifcationManager::checkBooksUpdateWithCompletionHandler(FetchCompletion handler) {
    if (!shouldCheckBooksUpdate())
        return handler(FetchResult::NoData);
    m_hasHandleCompletionHandler = false;
    // The configuration can be dereferenced because shouldCheckBooksUpdate returns true only when
    // there is one. The check owns itself from here on.
    new UpdateCheck(*pushConfiguration(), std::move(handler));
}

void PLVLocalNotifcationManager::handleCheckBooksUpdate(const BookList& books, FetchCompletion handler) {
    // A handler that reaches here has not been called, and must be, even should another check have ended meanwhile.
    if (m_hasHandleCompletionHandler)
        return complete(handler, FetchResult::NoData);
    // The result is settled now, so partner checks still under way have nothing left to add.
    if (isPortConnected<PartnerUpdateCheck>())
        port<PartnerUpdateCheck>().cancelMiguBooksUpdate();
    if (books.isEmpty()) {
        m_hasHandleCompletionHandler = true;
        return complete(handler, FetchResult::NoData);
    }

    if (const QString body = messageFor(books); !body.isEmpty())
        sendMessage(body);
    // The badge counts announcements, not books: three books in one message raise it by 1.
    const int badge = setting(kIconBadgeKey).toInt() + 1;
    saveSetting(kIconBadgeKey, badge);
    LocalNotifications::setIconBadgeNumber(badge);
    // These records are what the shouldShow methods compare with. Without them the next fetch
    // would announce the same books again.
    for (const BookPtr& book : books) {
        if (book->isMiguBook())
            saveMiguBookUpdateInfo(book->bookID, book->lastChapterCid, book->badgeNumber);
        else
            savePelioBookUpdateMessage(book->bookID, book->chapterNumber, book->badgeNumber);
    }
    m_hasHandleCompletionHandler = true;
    complete(handler, FetchResult::NewData);
}

bool PLVLocalNotifcationManager::shouldForbidNotifcationWithDate(const QDateTime& date) {
    const int hour = date.toLocalTime().time().hour();
    // Both bounds are inclusive hours of local time: 8:00 and 21:59 are allowed, 7:59 and 22:00
    // are not.
    return hour < kFirstWakingHour || hour > kLastWakingHour;
}

bool PLVLocalNotifcationManager::shouldCheckBooksUpdate() {
    const QDateTime now = Clock::now();
    if (shouldForbidNotifcationWithDate(now) || !PLVNetWorkManager::isReachable())
        return false;
    const QDateTime lastCheck = setting(kLastCheckKey).toDateTime();
    // The division drops the remainder: 119 minutes give 1 and are refused, 120 give 2 and pass.
    if (lastCheck.isValid() && lastCheck.secsTo(now) / 3600 < kCheckEveryHours)
        return false;
    // From here on the interval is used up, even if the configuration or the quota refuses the
    // check below. A refusal for the hour or the network comes earlier and leaves the next fetch
    // free to try.
    saveSetting(kLastCheckKey, now);
    const std::optional<PLVPushConfModel> configuration = pushConfiguration();
    if (!configuration)
        return false;

    // The quota starts anew with each local calendar day, not after 24 hours. With no day stored
    // yet the date is invalid, differs from today and resets the count too.
    if (setting(kCountedDayKey).toDateTime().toLocalTime().date() != now.toLocalTime().date()) {
        saveSetting(kDailyCountKey, 0);
        saveSetting(kCountedDayKey, now);
    }
    // With a limit of 3 a stored count of 2 still passes and 3 doesn't; a limit of 0 turns the
    // checks off.
    return setting(kDailyCountKey).toInt() < integerValue(configuration->localUpdatePushCount) &&
           (configuration->backgroundFetchPelio || configuration->backgroundFetchMigu);
}

void PLVLocalNotifcationManager::sendMessage(const QString& text) {
    LocalNotification notification;
    notification.fireDate = Clock::now();
    notification.alertBody = text;
    notification.alertAction = localized("StringShelfNoticeOpen");
    LocalNotifications::schedule(notification);
    addOnePopUpTime();
}

void PLVLocalNotifcationManager::addOnePopUpTime() {
    saveSetting(kDailyCountKey, setting(kDailyCountKey).toInt() + 1);
    // The day is stored along with the count, so that shouldCheckBooksUpdate doesn't take today's
    // count for an older one and reset it.
    saveSetting(kCountedDayKey, Clock::now());
}

void PLVLocalNotifcationManager::clearLocalNotifcation() {
    // This takes the scheduled reminders away as well, so registerWakeUpNotification has to come
    // after it.
    LocalNotifications::cancelAll();
    LocalNotifications::setIconBadgeNumber(0);
    // The stored number must go back together with the icon, as the next announcement adds to the
    // stored one: a leftover 4 would put 5 on a cleared icon.
    saveSetting(kIconBadgeKey, 0);
}

void PLVLocalNotifcationManager::registerWakeUpNotification() {
    const PLVPushConfModel configuration = pushConfiguration().value_or(PLVPushConfModel());
    const qint64 interval = std::min(integerValue(configuration.wakeUpInterval), kLatestReminderDays);
    const QString message =
        configuration.wakeUpMessage.isEmpty() ? localized("StringShelfNoticeWakeUp") : configuration.wakeUpMessage;
    // A configured interval of 7 gives reminders after 7, 15 and 30 days; 0 or a negative one
    // gives 5, 15 and 30.
    for (const qint64 days : {interval >= 1 ? interval : kDefaultReminderDays, qint64{15}, qint64{30}})
        scheduleLoccalNotificaiotnWithInterval(days, message);
}

void PLVLocalNotifcationManager::scheduleLoccalNotificaiotnWithInterval(qint64 days, const QString& message) {
    LocalNotification reminder;
    reminder.fireDate = Clock::now().addSecs(days * kDay.count());
    // The quiet time lasts ten hours, from 22:00 to 8:00, so adding ten always leads out of it:
    // 23:00 moves to 9:00 the next morning, and 7:30 to 17:30.
    if (shouldForbidNotifcationWithDate(reminder.fireDate))
        reminder.fireDate = reminder.fireDate.addSecs(kQuietTime.count());
    reminder.alertBody = message;
    reminder.userInfo = {{kWakeUpKey, "WeakUp"}};
    LocalNotifications::schedule(reminder);
}

QVariantMap PLVLocalNotifcationManager::readBookUpdateInfoWithBookId(const QString& bookID) const {
    if (bookID.isEmpty())
        return {};
    // A book without a record gives an empty map, whose values then read as 0 and as empty text in
    // the shouldShow methods.
    return PropertyList::read(recordsPath()).toMap().value(bookID).toMap();
}

void PLVLocalNotifcationManager::saveBookUpdateInfoWithBookId(const QString& bookID, const QVariantMap& value) {
    if (bookID.isEmpty() || value.isEmpty())
        return;
    // The file holds all books in one map, so it is read, changed in one entry and written back
    // whole; writing the new entry alone would lose the others. The book's old entry is replaced,
    // not merged.
    QVariantMap records = PropertyList::readOrSetAside(recordsPath()).toMap();
    records[bookID] = value;
    PropertyList::write(recordsPath(), records);
}

void PLVLocalNotifcationManager::savePelioBookUpdateMessage(const QString& bookID, qint64 chapterNumber,
                                                            qint64 badgeNumber) {
    saveBookUpdateInfoWithBookId(bookID, {{kChapterCountKey, chapterNumber}, {kBadgeKey, badgeNumber}});
}

void PLVLocalNotifcationManager::saveMiguBookUpdateInfo(const QString& bookID, const QString& lastChapterId,
                                                        qint64 badgeNumber) {
    saveBookUpdateInfoWithBookId(bookID, {{kLastChapterKey, lastChapterId}, {kBadgeKey, badgeNumber}});
}

bool PLVLocalNotifcationManager::shouldShowPelioBookUpdateMessage(const QString& bookID, qint64 chapterNumber,
                                                                  qint64 badgeNumber) const {
    const QVariantMap reported = readBookUpdateInfoWithBookId(bookID);
    // Any difference counts, not only growth. After a record of 120 chapters and badge 2, a book
    // with 121 and 3 is announced and one with 120 and 2 isn't. A book never recorded is compared
    // with zeros.
    return reported.value(kBadgeKey).toLongLong() != badgeNumber ||
           reported.value(kChapterCountKey).toLongLong() != chapterNumber;
}

bool PLVLocalNotifcationManager::shouldShowMiguBookUpdateMessage(const QString& bookID, const QString& lastChapterId,
                                                                 qint64 badgeNumber) const {
    const QVariantMap reported = readBookUpdateInfoWithBookId(bookID);
    const QString reportedChapter = reported.value(kLastChapterKey).toString();
    // Chapters are compared by ID here, so there is no number to fall back on: if either the
    // book's or the recorded ID is missing, the update is shown.
    return lastChapterId.isEmpty() || reportedChapter.isEmpty() || reportedChapter != lastChapterId ||
           reported.value(kBadgeKey).toLongLong() != badgeNumber;
}

} // namespace pelio
