#pragma once

#include <QObject>

#include <functional>

namespace pelio {

class PLVUserManager;

enum class UserNoticeKind {
    FeedbackReply = 0,
    MonthlyExpiry = 1,
    SignInGuide = 2,
    SignInGuideDoneForGood = 3,
    SignInRefreshed = 4,
    SignInRedDot = 5,
    SignInWiggle = 6,
};

enum class SignInNotice { None = 0, NeverShown = 1, NotShownToday = 2 };

enum class MonthlyExpiryNotice { None = 0, Today = 1, Tomorrow = 2 };

// Which reminders are due for the current user, and which that user has seen.
class UserNotices : public QObject {
public:
    explicit UserNotices(PLVUserManager& manager);

    // Records that a reminder was shown now.
    void udpateAndSaveUserData(UserNoticeKind kind);

    // Asks about the sign-in guide page, or else about the red dot.
    SignInNotice shouldNoticeSignIn(bool guide) const;
    bool shouldUpdateSignIn() const;
    bool isShowSigninRotationAnimInOneDay() const;
    MonthlyExpiryNotice shouldNoticeMonthlyExpire() const;

    // Asks the feedback service, if one is configured, for an unread reply. The completion learns whether it answered.
    void updateCustomResponse(const QObject* owner = nullptr, std::function<void(bool)> completion = {});
    bool hasCustomResponse() const { return m_hasCustomResponse; }
    void setHasCustomResponse(bool unread) { setFeedbackState(unread, m_lastReplyTime); }
    // There is an unread reply other than the one last noticed.
    bool shouldNoticeCustomResponse() const;

    // Forgets the feedback state of the user before.
    void userDidChange() { setFeedbackState(false, {}); }

private:
    QString defaultsKey(UserNoticeKind kind) const;
    SignInNotice dailyNotice(UserNoticeKind kind) const;
    void setFeedbackState(bool unread, const QString& lastReplyTime);

    PLVUserManager& m_manager;
    bool m_hasCustomResponse = false;
    QString m_lastReplyTime;
};

} // namespace pelio
