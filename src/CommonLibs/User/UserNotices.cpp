/*
 * Decides which reminders the current user gets and remembers when each was shown. Showing one is
 * noted with udpateAndSaveUserData(), and the query methods compare that note with today's local
 * date, the quiet period or the latest reply. The notes sit in UserDefaults under a key that ends
 * in the user's id, so a change of user switches to another set. Whether a feedback reply is
 * unread comes from the server through updateCustomResponse().
 */
#include "CommonLibs/User/UserNotices.h"

#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/User/UserRequests.h"
#include "CommonLibs/Utilities/Json.h"
#include "CommonLibs/Utilities/Owned.h"
#include "Platform/System/UserDefaults.h"

namespace pelio {

namespace {

// Stored in place of a time for a reminder that is never to come again.
constexpr qint64 kDoneForGood = 2147483647;
constexpr qint64 kDoneForGoodTolerance = 10000;

// A time less than 10000 away from the mark is taken for the mark: 2147480000 lies 3647 below it
// and counts as done for good.
bool isDoneForGood(qint64 storedTime) {
    return std::abs(storedTime - kDoneForGood) < kDoneForGoodTolerance;
}

// Counts calendar days in local time, not spans of 24 hours: from 23:59 to 00:01 is 1, and a past
// date is negative.
qint64 localDaysUntil(qint64 time) {
    return Clock::now().toLocalTime().date().daysTo(QDateTime::fromSecsSinceEpoch(time).date());
}

const char* keyPrefix(UserNoticeKind kind) {
    switch (kind) {
    case UserNoticeKind::FeedbackReply:
        return "kCustomResponseNoticed";
    case UserNoticeKind::MonthlyExpiry:
        return "kExpiredNoticed";
    // Both kinds share one key, so the mark for good replaces the guide's last time.
    case UserNoticeKind::SignInGuide:
    case UserNoticeKind::SignInGuideDoneForGood:
        return "kSignInGuideNoticed";
    case UserNoticeKind::SignInRefreshed:
        return "kSignInRefreshed";
    case UserNoticeKind::SignInRedDot:
        return "kSignInRedDot";
    case UserNoticeKind::SignInWiggle:
        break;
    }
    return "kSignInRotationAnim";
}

} // namespace

UserNotices::UserNotices(PLVUserManager& manager) : m_manager(manager) {}

QString UserNotices::defaultsKey(UserNoticeKind kind) const {
    return keyPrefix(kind) + m_manager.userId();
}

void UserNotices::udpateAndSaveUserData(UserNoticeKind kind) {
    const QString key = defaultsKey(kind);
    // A reply is known by its own time, which the device's clock need not agree with.
    if (kind == UserNoticeKind::FeedbackReply)
        return UserDefaults::setValue(key, m_lastReplyTime);

    // The mark is final: a later SignInGuide must not turn it back into an ordinary time.
    if (isDoneForGood(UserDefaults::value(key).toLongLong()))
        return;
    const qint64 time = kind == UserNoticeKind::SignInGuideDoneForGood ? kDoneForGood : Clock::secondsSinceEpoch();
    UserDefaults::setValue(key, QString::number(time));
}

SignInNotice UserNotices::dailyNotice(UserNoticeKind kind) const {
    const QVariant stored = UserDefaults::value(defaultsKey(kind));
    if (!stored.isValid())
        return SignInNotice::NeverShown;

    const qint64 shown = stored.toLongLong();
    // A time on any other day, a future one included, gives NotShownToday.
    return isDoneForGood(shown) || localDaysUntil(shown) == 0 ? SignInNotice::None : SignInNotice::NotShownToday;
}

SignInNotice UserNotices::shouldNoticeSignIn(bool guide) const {
    const PLVAppInfoManager& info = PLVAppInfoManager::sharedInstance();
    if (!info.isSpportSignIn() || (guide && !info.signGuidePageSwitch()))
        return SignInNotice::None;
    return dailyNotice(guide ? UserNoticeKind::SignInGuide : UserNoticeKind::SignInRedDot);
}

bool UserNotices::shouldUpdateSignIn() const {
    return PLVAppInfoManager::sharedInstance().isSpportSignIn() &&
           dailyNotice(UserNoticeKind::SignInRefreshed) != SignInNotice::None;
}

bool UserNotices::isShowSigninRotationAnimInOneDay() const {
    return dailyNotice(UserNoticeKind::SignInWiggle) != SignInNotice::None;
}

MonthlyExpiryNotice UserNotices::shouldNoticeMonthlyExpire() const {
    constexpr std::chrono::seconds kQuietPeriod = std::chrono::days(4);

    const PLVUserModel& user = m_manager.user();
    // A reminder never given reads as 0, which lies far outside the quiet period.
    const qint64 sinceTold =
        Clock::secondsSinceEpoch() - UserDefaults::value(defaultsKey(UserNoticeKind::MonthlyExpiry)).toLongLong();
    // The quiet period is 345600 seconds: after 3 days, 259200, nothing is shown; after exactly 4
    // days it may be again. A stored time in the future, left by a clock set back, gives a
    // negative difference and does not silence the reminder.
    if (user.monthlyType == MonthlyType::None || (sinceTold >= 1 && sinceTold < kQuietPeriod.count()))
        return MonthlyExpiryNotice::None;

    switch (localDaysUntil(static_cast<qint64>(user.expiredTime))) {
    case 0:
        return MonthlyExpiryNotice::Today;
    case 1:
        return MonthlyExpiryNotice::Tomorrow;
    default:
        return MonthlyExpiryNotice::None;
    }
}

void UserNotices::updateCustomResponse(const QObject* owner, std::function<void(bool)> completion) {
    const auto answer = ownedBy(owner, std::move(completion));
    const QString url = appConfig("feedbackCheckURL");
    if (url.isEmpty())
        return answer(false);

    const QString askedFor = m_manager.userId();
    std::make_shared<FeedbackCheckRequest>(url, askedFor)->start(this, [=, this](const Result<QJsonObject>& reply) {
        // The reply belongs to the user who was current when it was asked for; after a change of
        // user it is dropped.
        if (!reply || !reply->value("data").isObject() || askedFor != m_manager.userId())
            return answer(false);

        const QJsonObject data = reply->value("data").toObject();
        setFeedbackState(jsonBool(data["unread"]), jsonText(data["time"]));
        answer(true);
    });
}

bool UserNotices::shouldNoticeCustomResponse() const {
    const QVariant noticed = UserDefaults::value(defaultsKey(UserNoticeKind::FeedbackReply));
    // A reply noticed earlier stays quiet until one with a different time arrives.
    return m_hasCustomResponse && (!noticed.isValid() || noticed.toString() != m_lastReplyTime);
}

void UserNotices::setFeedbackState(bool unread, const QString& lastReplyTime) {
    // The check is repeated on each return to the foreground, so an unchanged state posts nothing.
    if (unread == m_hasCustomResponse && lastReplyTime == m_lastReplyTime)
        return;

    m_hasCustomResponse = unread;
    m_lastReplyTime = lastReplyTime;
    kCustomServiceResponseChange.post();
}

} // namespace pelio
