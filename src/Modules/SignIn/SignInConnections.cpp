#include "Modules/SignIn/SignInConnections.h"

#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "Modules/SignIn/Controller/PLVSignInViewController.h"
#include "Modules/SignIn/Manager/PLVSignInResourceManager.h"
#include "Platform/System/Port.h"
#include "Shared/Ports/SignInGame.h"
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
        PLVSignInViewController::sharedInstance().showSignInView();
    }
};

} // namespace

void connectSignIn() {
    static SignInGameEntry entry;
    connectPort<SignInGame>(&entry);
}

} // namespace pelio
