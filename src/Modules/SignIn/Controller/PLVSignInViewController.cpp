/*
 * Runs the daily game on the shared scene director, which is itself a page pushed on the main
 * navigation. showSignInView() pushes the game when its pictures are ready; otherwise it pushes a
 * loading scene, and the download's success callback later swaps the game in. buildGame() must
 * come before the award list is loaded, since the replies refresh the game held in m_signIn.
 * Closing works in reverse and in stages: the page slides away first, the scene is popped after
 * that and the textures go last. The completion waiting in m_showCompleteBlock is taken out as it
 * is called, so it cannot be called twice.
 */
#include "Modules/SignIn/Controller/PLVSignInViewController.h"

#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/User/UserNotifications.h"
#include "Modules/Account/AccountNotifications.h"
#include "Modules/SignIn/Calendar/PLVCalendarViewController.h"
#include "Modules/SignIn/Manager/PLVSignInResourceManager.h"
#include "Modules/SignIn/Pop/SignInPopBaseViewController.h"
#include "Platform/System/Clock.h"
#include "Platform/System/LifeCycle.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/NavigationController.h"
#include "Platform/Ui/Scene/Director.h"
#include "Shared/Navigator.h"
#include "Shared/SceneDirector.h"

namespace pelio {

using namespace scene;

namespace {

// The director stands paused for this long after its page is pushed, counted from the push and not
// from the end of the animation.
constexpr Duration kResumeAfter = 1s;
// The closed scene stays on the director for this long, so there is still something to draw while
// the page slides out.
constexpr Duration kPopSceneAfter = 500ms;
constexpr Duration kPurgeTexturesAfter = 500ms;
// An action keeps its bit for this long after release is asked, so a quick second tap is still
// ignored.
constexpr Duration kReleaseAfter = 150ms;
// The scale of the bundle's pictures that the game shows. Whether two levels share a picture is asked at the
// device's own scale.
constexpr int kBundleScale = 2;

NavigationController* mainNavigation() {
    return port<Navigator>().mainNavViewController();
}

} // namespace

PLVSignInViewController& PLVSignInViewController::sharedInstance() {
    // Never deleted, so the lambdas below that hold the controller in the calendar and in the
    // notifications stay valid.
    static auto* controller = new PLVSignInViewController;
    return *controller;
}

PLVSignInViewController::PLVSignInViewController() {
    setParent(processOwner());
    auto& calendar = PLVCalendarViewController::sharedInstance();
    // Worked out when the calendar asks, not here, because the director may be on or off the
    // screen at different openings.
    calendar.host = [] {
        Director& director = Director::shared();
        return director.isOnScreen() ? static_cast<ViewController*>(&director) : port<Navigator>().rootViewController();
    };
    calendar.giftListAction = [this] {
        reportClickThenEvent(150049, Stat::Click_SignIn_CalendarClickGift, Stat::PageView_Server_SignIn);
        award();
    };
    calendar.prizePopUp = [this](const PrizeEntityPtr& prize) {
        if (prize)
            showGiftPopUp(prize);
    };
    // plantModel() makes a new plant manager if the last close dropped it, so the calendar
    // information has to be checked as well as the game.
    calendar.daysChanged = [this] {
        const PLVSignInPlantModel& plant = plantModel();
        if (m_signIn && plant.calendarInfo)
            m_signIn->refreshCalendar(plant.calendarInfo->fiveDays, plant.curTime);
    };
    LifeCycle::kWillEnterForeground.observe(this, [this] { refreshScene(); });
    kSignInPopShareWindowNotification.observe(this, [this] { refreshScene(); });
    const auto userChanged = [this] {
        // Last month's fruit belongs to the user who was signed in.
        m_pickedLastMonthThisVisit = false;
        plantModel().lastMonthPrize.reset();
        // With no game up nothing is fetched; the next opening loads the page for the new user by
        // itself.
        if (m_signIn)
            reloadPageState();
    };
    kLoginLogoutUserDidChanged.observe(this, userChanged);
    // A new account is logged in without that notice, and has a plant of its own.
    kUserDidRegister.observe(this, userChanged);
}

PLVSignInTipStatusManager& PLVSignInViewController::signInTipStatusManager() const {
    if (!m_signInTipStatusManager)
        m_signInTipStatusManager = std::make_unique<PLVSignInTipStatusManager>();
    return *m_signInTipStatusManager;
}

PLVSignInPlantManager& PLVSignInViewController::signInPlantManager() const {
    // close() resets this pointer, and the next call then builds a fresh manager. Do not keep a
    // reference to the manager or to its model across a close, as it may dangle.
    if (!m_signInPlantManager)
        m_signInPlantManager = std::make_shared<PLVSignInPlantManager>();
    return *m_signInPlantManager;
}

void PLVSignInViewController::showSignInView(std::function<void(bool)> completion) {
    auto& sceneDirector = SceneDirector::sharedInstance();
    Director& director = Director::shared();
    // The empty scene goes in once. The game and the loading scene are pushed above it, so popping
    // them leaves the director with a scene to run.
    if (!sceneDirector.hadInitSceneDirector()) {
        sceneDirector.initSceneDirector();
        director.runWithScene(new Scene); // stays at the bottom for the life of the process
    }
    sceneDirector.setHadShowSceneDirector(true);
    beginPageView(Stat::PageView_Server_SignIn);
    reportClickThenEvent(150000, Stat::Click_SignIn_SignInView, Stat::PageView_Server_SignIn);

    auto& resources = PLVSignInResourceManager::sharedInstance();
    // A second call during loading hears false at once, while the first caller's completion stays
    // pending for the download's end.
    if (m_signIn || m_signInLoading) {
        // Already on its way: only the navigation may need the director again.
        if (completion)
            completion(m_signIn != nullptr);
    } else if (resources.isExistBundle() || resources.resouceState() == PLVSignInResStatus::Ready) {
        // The game exists before the list is asked for, so the page state that follows has a scene
        // to refresh. The completion runs before the scene is pushed.
        buildGame();
        loadAwardList();
        if (completion)
            completion(true);
        director.pushScene(m_signIn);
    } else {
        // When a download is already running the flag is false, and the loading scene joins that
        // download instead of asking for another.
        startScene(resources.resouceState() != PLVSignInResStatus::Downloading, std::move(completion));
    }
    pushDirector();
}

// The loading scene and the pending completion come first, so that a failure reported at once, for want of room,
// finds them both.
void PLVSignInViewController::startScene(bool startsDownload, std::function<void(bool)> completion) {
    auto& resources = PLVSignInResourceManager::sharedInstance();
    resources.setDelegate(this, {.progress = [this](double fraction) { downloadProgress(fraction); },
                                 .success = [this] { downloadSuccess(); },
                                 .failure = [this] { downloadFailure(); }});
    // The new completion is stored before the older one hears false, so whatever the older caller
    // does then finds the new one in place.
    if (auto older = std::exchange(m_showCompleteBlock, std::move(completion)))
        older(false);
    m_signInLoading = new PLVSignInLoading;
    m_signInLoading->setDelegate(this);
    Director::shared().pushScene(m_signInLoading);
    // A download that began before the scene (at launch, on Wi-Fi) shows what has arrived so far.
    if (!startsDownload)
        m_signInLoading->updateProgressBef(resources.downloadedShare());
    if (startsDownload && resources.isEnoughStorageAvaiable())
        resources.signInCheckResourceRequest();
}

void PLVSignInViewController::pushDirector() {
    Director& director = Director::shared();
    // Paused before the push and resumed by the timer below, so the scene does not animate while
    // its page is still sliding in.
    director.pause();
    // Light over the dark leaves at the top of the game.
    director.setStatusBarStyle(StatusBarStyle::Light);
    NavigationController* navigation = mainNavigation();
    // The director is one shared controller, so it must not be pushed twice. After a download it
    // is usually there already from startScene(), and this call then just pauses it and sets the
    // timer again.
    if (navigation && !navigation->viewControllers().contains(&director))
        navigation->pushViewController(&director, true);
    after(kResumeAfter, this, [] { Director::shared().resume(); });
}

void PLVSignInViewController::buildGame() {
    auto& resources = PLVSignInResourceManager::sharedInstance();
    // The scene asks for pictures through these functions when it needs them. The captured
    // reference is to the shared resource manager, not to a local object.
    SignInSceneImages images{
        .stage = [&resources](qint64 level) { return resources.seedState(level, kBundleScale); },
        .background = [&resources] { return resources.backgroundImageWithType(kBundleScale); },
        .sameStage = [&resources](qint64 a, qint64 b) { return resources.isSameState(a, b); },
    };
    m_signIn = new PLVSignIn(plantModel(), std::move(images));
    m_signIn->setDelegate(this);
    // A newly built game counts as a new visit, so last month's fruit may be tried once more.
    m_pickedLastMonthThisVisit = false;
}

// The prize list is fetched before the page state, because the page's reply sorts the prizes and
// counts their days against that list.
void PLVSignInViewController::loadAwardList() {
    // The page is loaded whatever became of the prize list.
    signInPlantManager().getAwardList(this, [this](bool) { reloadPageState(); });
}

void PLVSignInViewController::downloadProgress(double fraction) {
    if (m_signInLoading)
        m_signInLoading->updateProgressBef(fraction);
}

void PLVSignInViewController::downloadSuccess() {
    // Only while the loading scene waits for it: a download that ends later must not bring the game up unasked.
    if (!m_signInLoading || Director::shared().runningScene() != m_signInLoading)
        return;
    // Taken off first, so no further progress or failure reaches a loading scene that is about to
    // be popped.
    PLVSignInResourceManager::sharedInstance().clearDelegate();
    buildGame();
    loadAwardList();
    Director& director = Director::shared();
    director.popScene();
    m_signInLoading = nullptr;
    if (auto completion = std::exchange(m_showCompleteBlock, {}))
        completion(true);
    director.pushScene(m_signIn);
    pushDirector();
    loadAwardList();
}

// The caller hears false now and the completion is gone. The loading scene stays up in its failed
// state until the user acts on it.
void PLVSignInViewController::downloadFailure() {
    if (auto completion = std::exchange(m_showCompleteBlock, {}))
        completion(false);
    if (m_signInLoading)
        m_signInLoading->changeStateToFailed();
}

void PLVSignInViewController::closeLoading() {
    if (auto completion = std::exchange(m_showCompleteBlock, {}))
        completion(false);
    PLVSignInResourceManager::sharedInstance().clearDelegate();
    if (NavigationController* navigation = mainNavigation())
        navigation->popViewController(true);
    // The member is emptied at once, so opening the game again within the delay makes a new
    // loading scene. The timer keeps its own guarded pointer to the old one.
    QPointer<PLVSignInLoading> loading = std::exchange(m_signInLoading, {});
    after(kPopSceneAfter, this, [loading] {
        // Popped only if it is still the running scene; otherwise the timer could remove a scene
        // that was opened in the meantime.
        if (loading && Director::shared().runningScene() == loading)
            Director::shared().popScene();
        after(kPurgeTexturesAfter, processOwner(), [] { TextureCache::shared().removeAllTextures(); });
    });
    if (loading)
        loading->setDelegate(nullptr);
    // The page view and the director's shown mark end only when the game itself is closed.
}

void PLVSignInViewController::close() {
    if (NavigationController* navigation = mainNavigation())
        navigation->popViewController(true);
    QPointer<PLVSignIn> game = std::exchange(m_signIn, {});
    if (game)
        game->setDelegate(nullptr);
    // Same staging as in closeLoading(): the scene goes after 500 ms and the textures another 500
    // ms later, one second after the close.
    after(kPopSceneAfter, this, [game] {
        if (game && Director::shared().runningScene() == game)
            Director::shared().popScene();
        after(kPurgeTexturesAfter, processOwner(), [] { TextureCache::shared().removeAllTextures(); });
    });
    m_signInPlantManager.reset();
    if (m_waterGuide)
        m_waterGuide->hidePopView();
    m_waterGuide = nullptr;
    m_hasSupplementaryWaterShowCalendar = false;
    // Without this an action still under way at the close could leave its bit set, and its button
    // would be dead on the next visit.
    for (PLVSignInActionMask action :
         {PLVSignInActionMask::waterIng, PLVSignInActionMask::pickIng, PLVSignInActionMask::magicWaterIng})
        releaseLater(action);
    reportClickThenEvent(150001, Stat::Click_SignIn_Close, Stat::PageView_Server_SignIn);
    endPageView(Stat::PageView_Server_SignIn);
    SceneDirector::sharedInstance().setHadShowSceneDirector(false);
}

void PLVSignInViewController::showViewControllerByPush(ViewController* controller) {
    if (NavigationController* navigation = mainNavigation())
        navigation->pushViewController(controller, true);
}

void PLVSignInViewController::hideViewControllerByPop() {
    if (NavigationController* navigation = mainNavigation())
        navigation->popViewController(true);
}

void PLVSignInViewController::enableSignInButton() {
    PLVAppInfoManager::sharedInstance().setIsSignInEnable(true);
}

void PLVSignInViewController::refreshScene() {
    if (m_signIn)
        m_signIn->refreshWithModel(&plantModel());
}

void PLVSignInViewController::setDoing(PLVSignInActionMask action) {
    m_doingActionMask |= int(action);
}

void PLVSignInViewController::releaseLater(PLVSignInActionMask action) {
    // Clears one bit and leaves the others: with watering (2) and picking (4) under way the mask
    // is 6, and releasing picking gives 6 & ~4 = 2. The cast comes before the complement, so the
    // mask's upper bits are kept.
    after(kReleaseAfter, this, [this, action] { m_doingActionMask &= ~qint64(action); });
}

void PLVSignInViewController::showSceneToast(const QString& key) {
    showSceneText(localized(key));
}

void PLVSignInViewController::showSceneText(const QString& text) {
    // Dropped when no game is up.
    QPointer<PLVSignIn> game = m_signIn;
    // Shown from the event loop, not inside the caller. The game is remembered now, so a text
    // meant for a closed game cannot turn up in a newer one.
    after(0ms, this, [game, text] {
        if (game)
            game->showToast(text);
    });
}

} // namespace pelio
