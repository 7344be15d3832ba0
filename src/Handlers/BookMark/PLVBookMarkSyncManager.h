#pragma once

#include "CommonLibs/User/UserPorts.h"
#include "Platform/System/Clock.h"
#include "Platform/System/Notification.h"

#include <QJsonArray>
#include <QObject>

namespace pelio {

class PLVBaseRequest;

// A full synchronisation that passed its guards posts the first, and later one of the other two.
inline constexpr Notification<> kSyncBookMarkStart{"SyncBookMarkStartNotification"};
inline constexpr Notification<> kSyncBookMarkSuccess{"SyncBookMarkSuccessNotification"};
inline constexpr Notification<> kSyncBookMarkFail{"SyncBookMarkFailNotification"};

// Keeps the user's online books and reading positions on the bookmark server. Once it exists, it also synchronises
// shortly after every return to the foreground. Main thread only.
//
// Nothing is sent without a network, over mobile data that the user has ruled out, before the activation, while a full
// synchronisation runs, or within half a second of the start of the last one.
class PLVBookMarkSyncManager : public QObject, public ShelfSynchronizer {
public:
    // `records` are the server's, when it sent any.
    using Completion = std::function<void(const std::optional<QJsonArray>& records, bool success)>;

    static PLVBookMarkSyncManager& sharedInstance();

    // Sends the local changes and merges the server's. The completion runs once, at once when nothing may be sent,
    // unless its owner is gone.
    void syncBookMarksWithCompletion(const QObject* owner, Completion completion);
    void syncBookMarks() override { syncBookMarksWithCompletion(this, {}); }

    // Sends the local changes, if there are any, and takes nothing back.
    void uploadBookMarks() override;
    // Asks for the whole of the server's shelf, and again, further apart each time, when the network comes back and
    // shortly after a launch, until one exchange has succeeded.
    void refillShelf() override;

    // The next return to the foreground does not synchronise.
    bool shouldIgnoreAppGroundChanged() const { return m_shouldIgnoreAppGroundChanged; }
    void setShouldIgnoreAppGroundChanged(bool ignore) { m_shouldIgnoreAppGroundChanged = ignore; }

private:
    struct Outcome {
        std::optional<QJsonArray> records;
        bool success = false;
    };

    PLVBookMarkSyncManager();

    bool mayRequest() const;
    Outcome applyReply(const PLVBaseRequest& request, const QJsonArray& sent) const;
    void responseWillEnterForeGround();
    void tryRefill();

    bool m_bookmarksLoading = false;
    bool m_shouldIgnoreAppGroundChanged = false;
    // When and for whom the last full synchronisation began.
    Duration m_lastRequestTime{};
    QString m_lastUserId;
    bool m_isNewUserWaiting = false;
    Duration m_refillSpacing{};
    Timer m_refillRetry;
};

} // namespace pelio
