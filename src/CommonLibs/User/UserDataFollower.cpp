#include "CommonLibs/User/UserDataFollower.h"

#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Platform/System/LifeCycle.h"
#include "Platform/System/Port.h"
#include "Platform/System/UserDefaults.h"

namespace pelio {

namespace {

constexpr Duration kReloadDelay = 500ms;
constexpr const char* kLastShelfSyncKey = "t_succ";
// The single unsent book comment and its score that older versions kept, whoever wrote them; drafts are kept under
// each reader's own keys now.
constexpr const char* kCommentDraftKey = "storeCommentStorageComment";
constexpr const char* kCommentDraftScoreKey = "storeCommentStorageScore";

} // namespace

UserDataFollower::UserDataFollower(PLVUserManager& manager) : QObject(&manager), m_manager(manager) {
    kUserWillLogout.observe(this, [] { port<ShelfSynchronizer>().uploadBookMarks(); });
    kUserDidLogout.observe(this, [] { PLVBookMarkDataManager::sharedInstance().clearBookTableWithType(); });
    kUserDidChanged.observe(this, [this] { responseUserDidChanged(); });
    kLoginLogoutUserDidChanged.observe(this, [this] { m_manager.notices().updateCustomResponse(); });
    LifeCycle::kDidEnterBackground.observe(this, [this] { m_manager.saveUserInfo(); });
    LifeCycle::kWillEnterForeground.observe(this, [this] { responseWillEnterForeground(); });
}

void UserDataFollower::responseUserDidChanged() {
    PLVFileManager::sharedInstance().prepareUserSpace();
    // At once, so that no synchronisation, in this run or the next, takes the last user's time for the new one's.
    UserDefaults::setValue(kLastShelfSyncKey, 0);

    // A logout is followed at once by an activation; one reload serves both.
    m_reload = after(kReloadDelay, this, [this] { reloadUserData(); });
}

void UserDataFollower::reloadUserData() {
    if (PLVAppInfoManager::sharedInstance().enableMiguBook()) {
        port<PartnerSession>().clearCookies();
        renewPartnerSession();
    }
    UserDefaults::setValue(kLastShelfSyncKey, 0);

    PLVBookMarkDataManager& shelf = PLVBookMarkDataManager::sharedInstance();
    shelf.clearBookTableWithType();
    shelf.loadUserBooks(m_manager.userId());
    port<ReadingRecordLoader>().loadBookReadingInfos();
    port<PartnerSession>().clearAllPurchaseInfos();
    port<ShelfSynchronizer>().syncBookMarks();
    UserDefaults::remove(kCommentDraftKey);
    UserDefaults::remove(kCommentDraftScoreKey);
    kUserDidChangedWithDataUpdated.post(m_manager.userId());
}

void UserDataFollower::responseWillEnterForeground() {
    renewPartnerSession();
    if (PLVAppInfoManager::sharedInstance().isChargedAppVer())
        m_manager.wallet().updateBalance();
    m_manager.notices().updateCustomResponse();
}

void UserDataFollower::renewPartnerSession() {
    port<PartnerSession>().login([this](bool loggedIn) {
        if (loggedIn)
            m_manager.wallet().getMIGuBalance();
    });
}

} // namespace pelio
