/*
 * Implements the port through which the game is opened and its picture bundles are checked,
 * forwarding both calls to the game's shared objects. Opening needs a network, and the day's
 * reminders are cleared only after the game reports that it was shown.
 */
#include "Modules/SignIn/SignInConnections.h"

#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Modules/SignIn/Controller/PLVSignInViewController.h"
#include "Modules/SignIn/Manager/PLVSignInResourceManager.h"
#include "Platform/System/Port.h"
#include "Shared/Ports/SignInGame.h"
#include "Shared/Ports/SignInNotices.h"
#include "Shared/Toast/PLVToastManager.h"

namespace pelio {

namespace {

class SignInGameEntry : public SignInGame {
public:
    void signInCheckResourceRequest() override {
        PLVSignInResourceManager::sharedInstance().signInCheckResourceRequest();
    }

    void showSignInView(bool /*animated*/) override {
        if (!PLVNetWorkManager::isReachable()) {
            PLVToastManager::showNotReachableErrorToastInView();
            return;
        }
        // The answer comes through the callback; on false the reminders stay, so the reader is
        // still prompted.
        PLVSignInViewController::sharedInstance().showSignInView([](bool shown) {
            if (!shown)
                return;
            // Seen: the shelf's reminders go until tomorrow.
            PLVUserManager::sharedInstance().notices().udpateAndSaveUserData(UserNoticeKind::SignInRedDot);
            port<SignInShelfTips>().showOptionMenuTipNotice(false);
        });
    }
};

} // namespace

void connectSignIn() {
    // Static, because the port is given its address and the entry must outlive this call.
    static SignInGameEntry entry;
    connectPort<SignInGame>(&entry);
}

} // namespace pelio
