#include "Handlers/BookMark/PLVBookMarkSyncManager.h"

#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Settings/PLVUserSettings.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/Json.h"
#include "Handlers/BookMark/BookMarkRecords.h"
#include "Handlers/BookMark/PLVBookMarkSynRequest.h"
#include "Platform/System/LifeCycle.h"
#include "Platform/System/Log.h"
#include "Platform/System/Reachability.h"
#include "Platform/System/UserDefaults.h"

namespace pelio {
namespace {

constexpr Duration kRequestSpacing = 500ms;
constexpr Duration kForegroundDelay = 1500ms;
// The server has no records for this user, which is not a failure.
constexpr int kStateNoRecords = 401;
// A shelf that started afresh is owed the server's whole shelf, across launches.
constexpr const char* kRefillOwedKey = "shelfRefillOwed";
constexpr Duration kFirstRefillSpacing = 5s;
constexpr Duration kLongestRefillSpacing = 5min;

QString currentUserId() {
    return PLVUserManager::sharedInstance().userId();
}

} // namespace

PLVBookMarkSyncManager& PLVBookMarkSyncManager::sharedInstance() {
    static PLVBookMarkSyncManager* const manager = new PLVBookMarkSyncManager;
    return *manager;
}

PLVBookMarkSyncManager::PLVBookMarkSyncManager() {
    LifeCycle::kWillEnterForeground.observe(this, [this] { responseWillEnterForeGround(); });
    Reachability::kChanged.observe(this, [this](NetworkKind network) {
        if (network != NetworkKind::None && m_refillRetry.isActive())
            m_refillRetry = after(kForegroundDelay, this, [this] { tryRefill(); });
    });
    // A refill that an earlier run could not finish.
    if (UserDefaults::value(kRefillOwedKey).toBool()) {
        m_refillSpacing = kFirstRefillSpacing;
        m_refillRetry = after(kForegroundDelay, this, [this] { tryRefill(); });
    }
}

bool PLVBookMarkSyncManager::mayRequest() const {
    const bool isNetworkAllowed =
        PLVNetWorkManager::isReachableViaWiFi() ||
        (PLVNetWorkManager::isReachable() && PLVUserSettings::sharedInstance().syncBookMarksWWANSwitch());
    const bool isTooSoon = m_lastUserId == currentUserId() && Clock::uptime() - m_lastRequestTime <= kRequestSpacing;
    return isNetworkAllowed && !m_bookmarksLoading && !PLVUserManager::sharedInstance().isDefaultUser() && !isTooSoon;
}

void PLVBookMarkSyncManager::syncBookMarksWithCompletion(const QObject* owner, Completion completion) {
    if (!mayRequest()) {
        if (m_bookmarksLoading && m_lastUserId != currentUserId())
            m_isNewUserWaiting = true;
        complete(completion, std::nullopt, false);
        return;
    }
    m_bookmarksLoading = true;
    m_lastRequestTime = Clock::uptime();
    m_lastUserId = currentUserId();

    const QJsonArray sent = BookMarkRecords::pending();
    const auto request = std::make_shared<PLVBookMarkSynRequest>(PLVBookMarkSynRequest::Style::FullSync, sent);
    const auto finish = [this, owner = QPointer(owner), completion](const Outcome& outcome) {
        m_bookmarksLoading = false;
        (outcome.success ? kSyncBookMarkSuccess : kSyncBookMarkFail).post();
        if (owner)
            complete(completion, outcome.records, outcome.success);
        if (std::exchange(m_isNewUserWaiting, false))
            syncBookMarks();
    };

    kSyncBookMarkStart.post();
    request->startWithCompletionBlockWithSuccess(
        this, [this, sent, finish](PLVBaseRequest& answered) { finish(applyReply(answered, sent)); },
        [finish](PLVBaseRequest& failed) {
            Log::debug("BookMark", failed.responseString());
            finish({});
        });
}

PLVBookMarkSyncManager::Outcome PLVBookMarkSyncManager::applyReply(const PLVBaseRequest& request,
                                                                   const QJsonArray& sent) const {
    if (m_lastUserId != currentUserId())
        return {};

    const QJsonObject data = request.responseBusinessObject().value_or(QJsonObject());
    // Whatever else the reply holds, its mark says what the server has told this device, so that the next exchange
    // does not ask for the same again.
    const auto keepMark = [&data] {
        if (data["t_succ"].isDouble())
            UserDefaults::setValue(kLastSyncMarkKey, jsonInteger(data["t_succ"]));
    };
    if (!data["detail"].isArray()) {
        keepMark();
        return {.success = request.responseJSONObject().value_or(QJsonObject()).value("state") == kStateNoRecords};
    }

    const QJsonArray records = data["detail"].toArray();
    BookMarkRecords::merge(records, BookMarkRecords::settle(sent));
    // Last, so that records lost to a crash in between are sent again.
    keepMark();
    return {records, true};
}

// The shelf writes its deletions down as they happen, so a refused or failed upload has nothing left to save.
void PLVBookMarkSyncManager::uploadBookMarks() {
    const QJsonArray sent = mayRequest() ? BookMarkRecords::pending() : QJsonArray();
    if (sent.isEmpty())
        return;

    const auto request = std::make_shared<PLVBookMarkSynRequest>(PLVBookMarkSynRequest::Style::Upload, sent);
    const auto settle = [sent, userId = currentUserId()](PLVBaseRequest& answered) {
        Log::debug("BookMark", "upload == " + answered.responseString());
        const std::optional<QJsonObject> data = answered.responseBusinessObject();
        if (data && data->value("detail").isArray() && userId == currentUserId())
            BookMarkRecords::settle(sent);
    };
    request->startWithCompletionBlockWithSuccess(this, settle, {});
}

void PLVBookMarkSyncManager::refillShelf() {
    // From the first mark on, so that the server tells of every book, whether this device holds it or not.
    UserDefaults::setValue(kLastSyncMarkKey, 0);
    UserDefaults::setValue(kRefillOwedKey, true);
    m_refillSpacing = kFirstRefillSpacing;
    tryRefill();
}

void PLVBookMarkSyncManager::tryRefill() {
    m_refillRetry.cancel();
    if (!UserDefaults::value(kRefillOwedKey).toBool())
        return;
    syncBookMarksWithCompletion(this, [this](const std::optional<QJsonArray>&, bool success) {
        if (success) {
            UserDefaults::remove(kRefillOwedKey);
            Log::warning("BookMark", "The server's shelf is back on the fresh shelf");
            return;
        }
        m_refillRetry = after(m_refillSpacing, this, [this] { tryRefill(); });
        m_refillSpacing = std::min(m_refillSpacing * 2, kLongestRefillSpacing);
    });
}

void PLVBookMarkSyncManager::responseWillEnterForeGround() {
    after(kForegroundDelay, this, [this] {
        if (!std::exchange(m_shouldIgnoreAppGroundChanged, false))
            syncBookMarks();
    });
}

} // namespace pelio
