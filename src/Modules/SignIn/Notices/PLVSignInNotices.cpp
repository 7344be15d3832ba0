#include "Modules/SignIn/Notices/PLVSignInNotices.h"

#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Handlers/OperationManager/PopUpChain.h"
#include "Modules/SignIn/Controller/PLVSignInViewController.h"
#include "Modules/SignIn/Manager/PLVSignInResourceManager.h"
#include "Modules/SignIn/Pop/PLVSignInGuidePopUp.h"
#include "Platform/System/Queues.h"
#include "Platform/Ui/Animation.h"
#include "Platform/Ui/NavigationController.h"
#include "Platform/Ui/Window.h"
#include "Shared/Navigator.h"
#include "Shared/Ports/SignInGame.h"
#include "Shared/Toast/PLVToastManager.h"

namespace pelio {
namespace {

constexpr Duration kSeedHop = 200ms;
constexpr double kSeedDrop = 3;
// How often, and how long at most, the card waits for the shelf to be in view, clear of the launch chain's pop-ups.
constexpr Duration kChainPoll = 500ms;
constexpr Duration kChainPatience = 2min;

UserNotices& notices() {
    return PLVUserManager::sharedInstance().notices();
}

bool isSignInSupported() {
    return PLVAppInfoManager::sharedInstance().isSpportSignIn();
}

// The shelf is the current tab and its own screen is the one in view.
bool isShelfInView() {
    Navigator& navigator = port<Navigator>();
    if (navigator.currentTabType() != RootTab::BookShelf)
        return false;
    NavigationController* navigation = navigator.mainNavViewController();
    return navigation && navigation->viewControllers().size() == 1 && navigation->topViewController()->isOnScreen();
}

} // namespace

PLVSignInNotices& PLVSignInNotices::sharedInstance() {
    static auto* notices = new PLVSignInNotices;
    return *notices;
}

PLVSignInNotices::PLVSignInNotices() : QObject(processOwner()) {
    // While the card is up, the launch chain does not lay its own pop-ups over it.
    PLVPopUpManager::shareInstance().addShowingCheck(this, [this] { return !m_guide.isNull(); });
}

void PLVSignInNotices::checkNoticeSignIn(bool force) {
    if (!isSignInSupported()) {
        port<SignInShelfTips>().showOptionMenuTipNotice(false);
        return;
    }
    auto manager = []() -> PLVSignInPlantManager& {
        return PLVSignInViewController::sharedInstance().signInPlantManager();
    };
    if (!force && !notices().shouldUpdateSignIn())
        return doCheckNoticeSignIn(&manager().getSignInPlantModel());
    manager().getBeanInfoWithCompletion(this, [this, manager](const std::optional<QJsonObject>& reply) {
        if (reply)
            notices().udpateAndSaveUserData(UserNoticeKind::SignInRefreshed);
        // Without the server's word on today the guide would invite on a guess: the red dots are set, the card waits
        // for a check that reaches the server.
        onMain(this, [this, manager, known = reply.has_value()] {
            doCheckNoticeSignIn(&manager().getSignInPlantModel(), known);
        });
    });
}

void PLVSignInNotices::checkSigninTipWithNoForceUpdate() {
    if (!isSignInSupported()) {
        port<SignInShelfTips>().showOptionMenuTipNotice(false);
        return;
    }
    doCheckNoticeSignIn(&PLVSignInViewController::sharedInstance().signInPlantManager().getSignInPlantModel());
}

bool PLVSignInNotices::isSignInGuideDue() const {
    // Due is what the day's mark says, whatever the plant: the check that follows either shows the guide or marks the
    // day, and until then nothing else takes the shelf.
    return m_isSignInGuideShowing || notices().shouldNoticeSignIn(true) != SignInNotice::None;
}

void PLVSignInNotices::doCheckNoticeSignIn(const PLVSignInPlantModel* model, bool mayInvite) {
    if (!model)
        return;
    const qint64 signedDays = model->level();
    const bool wateredToday = model->currentDayWateringState;
    const SignInNotice guide = notices().shouldNoticeSignIn(true);

    bool popped = false;
    if (!mayInvite)
        popped = false;
    else if (guide == SignInNotice::NeverShown && signedDays <= 0)
        popped = showSignInPop(true);
    else if (!wateredToday && guide != SignInNotice::None)
        popped = showSignInPop(false);
    // A day that has no guide to offer counts as the guide's. A guess made without the server's word does not: the
    // guide waits for a check that reaches the server. Nor does a card that is up or still on its way: it counts itself
    // once shown, and one that never comes leaves the day to the next check.
    if (!popped && mayInvite && !m_isSignInGuideShowing && PLVAppInfoManager::sharedInstance().signGuidePageSwitch())
        notices().udpateAndSaveUserData(UserNoticeKind::SignInGuide);

    bool red = false;
    if (signedDays <= 0 || !wateredToday)
        red = notices().shouldNoticeSignIn(false) != SignInNotice::None;
    if (!popped)
        onMain(this, [red] { port<SignInShelfTips>().showOptionMenuTipNotice(red); });
    port<SignInShelfTips>().showMenuPopViewSignInRedNotice(red);
}

bool PLVSignInNotices::showSignInPop(bool firstTime) {
    // The card only leads to the game, so it waits until there is one.
    if (!isSignInSupported() || !isPortConnected<SignInGame>() || !isShelfInView() || m_isSignInGuideShowing)
        return false;
    // Marked at once, so that a second check close behind this one shows no second card.
    m_isSignInGuideShowing = true;
    presentGuideWhenClear(firstTime, Duration::zero());
    return true;
}

void PLVSignInNotices::presentGuideWhenClear(bool firstTime, Duration waited) {
    // The card belongs to the shelf: a pop-up of the chain, or a tab or screen it led to, is waited for alike.
    if (PLVPopUpManager::shareInstance().isChainPopUpShowing() || !isShelfInView()) {
        if (waited >= kChainPatience) {
            m_isSignInGuideShowing = false;
            return;
        }
        after(kChainPoll, this, [this, firstTime, waited] { presentGuideWhenClear(firstTime, waited + kChainPoll); });
        return;
    }
    onMain(this, [this, firstTime] {
        kCheckNeedExitViewsForSignIn.post();
        onMain(this, [this, firstTime] { presentGuide(firstTime); });
    });
}

void PLVSignInNotices::presentGuide(bool firstTime) {
    const PLVSignInPlantModel stored;
    const QString image = PLVSignInResourceManager::sharedInstance().seedState(stored.level());
    auto chosen = std::make_shared<int>(PLVSignInGuidePopUp::Closed);
    auto* guide = new PLVSignInGuidePopUp(
        static_cast<int>(firstTime ? SignInGuideTypeEnum::FirstTime : SignInGuideTypeEnum::Water), image,
        [this, chosen](int action) {
            m_isSignInGuideShowing = false;
            *chosen = action;
            if (action == PLVSignInGuidePopUp::StopInviting)
                notices().udpateAndSaveUserData(UserNoticeKind::SignInGuideDoneForGood);
            else if (action == PLVSignInGuidePopUp::Main)
                showSignInView();
        });
    guide->closeBlock = [this, guide, chosen] {
        m_isSignInGuideShowing = false;
        m_guide.clear();
        if (*chosen == PLVSignInGuidePopUp::Main || !guide->topIcon())
            return;
        // The seed leaves the card for the window, at the same place, and hops towards the shelf.
        ImageView* icon = guide->topIcon();
        Window* window = icon->hostWindow();
        if (!window)
            return;
        auto* seed = window->add<ImageView>(icon->screenFrame(), icon->image());
        seed->setName("signIn.seed");
        seed->setContentMode(ContentMode::AspectFit);
        seedAnimationRunning(seed);
    };
    notices().udpateAndSaveUserData(UserNoticeKind::SignInGuide);
    m_guide = guide;
    guide->showPopUp();
}

void PLVSignInNotices::seedAnimationRunning(ImageView* seed) {
    m_seedView = seed;
    animate(
        {.duration = kSeedHop, .curve = Curve::EaseIn},
        [seed] { seed->setCenter(seed->center() + QPointF(0, kSeedDrop)); }, this,
        [this](bool) {
            if (m_seedView)
                port<SignInShelfTips>().seedAnimationStarting(m_seedView);
            m_seedView = nullptr;
        });
}

void PLVSignInNotices::showSignInView() {
    if (!PLVNetWorkManager::isReachable())
        return PLVToastManager::showNotReachableErrorToastInView();
    port<Navigator>().GotoSignIn(true);
}

} // namespace pelio
