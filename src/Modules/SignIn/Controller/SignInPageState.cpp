// The game in step with the server: the page state, the pick button, the tips and one-time notices, and the board,
// rule and day buttons.
#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Modules/SignIn/Calendar/PLVCalendarViewController.h"
#include "Modules/SignIn/Controller/PLVSignInViewController.h"
#include "Modules/SignIn/Pop/PLVSignInAlertPopUp.h"
#include "Modules/SignIn/Requests/SignInRequests.h"
#include "Modules/WebPage/PLVPublicWebViewController.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/NavigationController.h"
#include "Shared/Navigator.h"

namespace pelio {

namespace {

// The action hears the index of the tapped button. Callers that offer two buttons act on index 1,
// the second.
void showAlert(const std::optional<QString>& title, const std::optional<QString>& message, const QString& action1,
               const std::optional<QString>& action2 = {}, std::function<void(int)> action = {}) {
    auto* alert = new PLVSignInAlertPopUp;
    alert->titleString = title;
    alert->messageString = message;
    alert->action1Title = action1;
    alert->action2Title = action2;
    alert->actionBlock = std::move(action);
    alert->showPopUp();
}

} // namespace

// Offline, the completion hears false before this call returns; online, it hears the result later.
// Callers must cope with both.
void PLVSignInViewController::beansInfo(std::function<void(bool)> completion) {
    if (!PLVNetWorkManager::isReachable()) {
        showSceneToast("StringToastNotReachableError");
        if (completion)
            completion(false);
        return;
    }
    signInPlantManager().getBeanInfoWithCompletion(
        this, [this, completion](const std::optional<QJsonObject>& reply) { handlePageStateReply(reply, completion); });
}

void PLVSignInViewController::handlePageStateReply(const std::optional<QJsonObject>& reply,
                                                   std::function<void(bool)> completion) {
    // A missing reply gives no state, which equals neither value tested below, so it ends in the
    // error toast.
    const std::optional<int> state = reply ? signInReplyState(*reply) : std::nullopt;
    auto finish = [&](bool applied) {
        if (completion)
            completion(applied);
    };
    if (state == int(SignInState::Ok)) {
        // The order matters: the pick flags are written into the model before refreshScene() hands
        // it to the game. The prizes are sorted before the completion is told, because take()
        // builds its award rows there.
        refreshPickState(true);
        refreshScene();
        showPageStateTips();
        checkLastMonthFruit();
        showNoSeedLongTimeAlert();
        sortPrizes();
        finish(true);
        return;
    }
    if (state == int(SignInState::LoginInvalid)) {
        // The page is loaded again once the login is settled, but without the completion, which
        // has already heard false.
        PLVUserManager::sharedInstance().validateFailedLogin(this, [this] { reloadPageState(); });
        finish(false);
        return;
    }
    showSceneToast("StringSigninSeedPageError");
    finish(false);
}

void PLVSignInViewController::sortPrizes() {
    PLVSignInPlantModel& plant = plantModel();
    if (!plant.calendarInfo)
        return;
    // The days are worked out first: the award page's state lines name them too.
    plant.calendarInfo->countRealConditionDay(signInPlantManager().getAwardListModel(), plant);
    signInPlantManager().sortedCalendarPrizeInfoList();
}

// Works out two flags of the model. A ripe seed at the month's end shows the pick button enabled;
// an unripe one that re-watering could still bring to a gift shows it disabled. Otherwise both
// stay false.
void PLVSignInViewController::refreshPickState(bool fromPageState) {
    PLVSignInPlantModel& plant = plantModel();
    PLVSignInPlantManager& manager = signInPlantManager();
    plant.showPick = false;
    plant.pickEnable = false;
    // Nothing can be picked before today's watering or outside the month's end, so the button
    // keeps its watering role.
    if (!plant.currentDayWateringState || plant.waterDays == -1 || !manager.isMonthEnd())
        return;
    if (plant.seedIsRipe) {
        plant.showPick = true;
        plant.pickEnable = true;
        // Page reloads pass true and skip this tip, or it would come back with each reload.
        if (!fromPageState && manager.couldWateringMissForGiftBag())
            showEndMonthWaterTip();
    } else if (manager.couldWateringMissForGift()) {
        plant.showPick = true;
    }
}

// The other watering tips ask this first and give way while the guide is due.
bool PLVSignInViewController::isWaterGuidePending() const {
    const PLVSignInPlantModel& plant = plantModel();
    return plant.waterDays >= 0 && signInTipStatusManager().isNeedWaterGuide() && !plant.currentDayWateringState;
}

void PLVSignInViewController::showPageStateTips() {
    PLVSignInPlantModel& plant = plantModel();
    if (isWaterGuidePending()) {
        // The page can reload while a guide is still up, so the old one is hidden before another
        // is made. The new one is kept in the member so that close() can hide it.
        if (m_waterGuide)
            m_waterGuide->hidePopView();
        m_waterGuide =
            m_signIn ? m_signIn->cocosPopViewWateringButton(localized("StringSignInTellUserWater"), false) : nullptr;
        return;
    }
    // Marked as finished even when there is no game to show it in.
    auto newWaterTip = [&] {
        if (m_signIn)
            m_signIn->cocosPopViewMagicWater(localized("StringSigninNewWaterTip"), true);
        plant.newWaterTipFinish();
    };
    if (plant.currentDayWateringState) {
        if (plant.isNewWaterTip)
            newWaterTip();
        return;
    }
    // Lost days come before the new water tip: with loseDays at 2 and the first-loss tip already
    // seen, neither of the two is shown.
    if (plant.loseDays >= 1) {
        if (signInTipStatusManager().isFristLoseWaterTip()) {
            if (m_signIn)
                m_signIn->cocosPopViewMagicWater(localized("StringSigninFirstLoseWaterTip"), true);
            signInTipStatusManager().fristLoseWaterTipeFinish();
        }
    } else if (plant.isNewWaterTip) {
        newWaterTip();
    }
    // Shown in addition to a magic water tip, not instead of it. With 3 days still needed, the
    // text names 3 and then the next prize's comment.
    if (plant.waterDays >= 0 && plant.nextPrize && m_signIn)
        m_signIn->cocosPopViewSeedStateTip(
            localized("StringSigninWateringPrizeDisplay").arg(plant.seedRipeNeedDays).arg(plant.nextPrize->comment),
            true);
}

void PLVSignInViewController::showFirstWaterTip() {
    if (isWaterGuidePending() || !signInTipStatusManager().isFristWaterTip())
        return;
    if (m_signIn)
        m_signIn->cocosPopViewWateringButton(localized("StringSigninFristWaterTip"), true);
    // Marked before the login check, so the offer to log in that follows also comes just once.
    // Users who are logged in never see that offer.
    signInTipStatusManager().fristWaterTipeFinish();
    if (PLVUserManager::sharedInstance().isLogin())
        return;
    showAlert({}, localized("StringSigninNoLoginTitle"), localized("StringSigninNoLoginLeft"),
              localized("StringSigninNoLoginRight"), [this](int index) {
                  // The first button leaves things as they are; the second leads to the login, and
                  // the page reloads whatever its outcome.
                  if (index != 1)
                      return;
                  PLVUserManager::sharedInstance().autoCheckLoginOpt(LoginGateOption::RequireAccount, this,
                                                                     [this](LoginGateOutcome) { reloadPageState(); });
              });
}

void PLVSignInViewController::showEndMonthWaterTip() {
    const PLVSignInPlantModel& plant = plantModel();
    // The tip fits only when up to 5 days were lost and 1 to 5 are still needed. With 3 lost and 2
    // needed it is shown; with 0 or 6 needed it is not.
    if (isWaterGuidePending() || !m_signIn || !signInPlantManager().isMonthEnd() || !plant.currentDayWateringState ||
        plant.loseDays > 5 || plant.seedRipeNeedDays < 1 || plant.seedRipeNeedDays > 5)
        return;
    m_signIn->cocosPopViewMagicWater(localized("StringSigninEndMonthWaterTip").arg(plant.loseDays), true);
}

void PLVSignInViewController::checkLastMonthFruit() {
    const PLVSignInPlantModel& plant = plantModel();
    if (!plant.lastMonthPrize || plant.lastSeedInfoId <= 0) {
        showNewVersionCanPickNotice();
        return;
    }
    // Once a visit: the page reloads after every pick reply, and the server may keep naming the prize.
    if (std::exchange(m_pickedLastMonthThisVisit, true))
        return;
    pickFruit(true);
}

void PLVSignInViewController::showNewVersionCanPickNotice() {
    if (!signInTipStatusManager().isNewVerFristCanPick())
        return;
    signInTipStatusManager().newVerFristCanPickTipFinish();
    // Put off to the event loop, so the alert opens after the page reply has been handled to its
    // end.
    after(0ms, this, [] {
        showAlert(localized("StringSigninCanPick"), localized("StringSigninCanPickContent"),
                  localized("StringToastKnown"));
    });
}

void PLVSignInViewController::showNoSeedLongTimeAlert() {
    const PLVSignInPlantModel& plant = plantModel();
    if (plant.lastSeedInfoId < 1 || plant.lastMonthPrize)
        return;
    // The key joins user and seed, so the alert is shown once per user and seed: user "ab" with
    // seed 7 gives "ab7".
    const QString key = PLVUserManager::sharedInstance().userId() + QString::number(plant.lastSeedInfoId);
    if (!signInTipStatusManager().isNoSeedLongTimeAlert(key))
        return;
    showAlert({}, localized("StringSigninNoSeedLongTime"), localized("StringToastKnown"));
    signInTipStatusManager().noSeedLongTimeAlertFinish(key);
}

void PLVSignInViewController::notice() {
    const std::optional<PLVNoticeInfoModel>& notice = plantModel().noticeInfo;
    // A missing notice and a missing address both become an empty string, which opens no page. The
    // click is reported all the same.
    const QString url = notice ? notice->url.value_or(QString()) : QString();
    if (!url.isEmpty())
        showViewControllerByPush(new PLVPublicWebViewController(notice->title, url));
    reportClickThenEvent(150003, Stat::Click_SignIn_Notice, Stat::PageView_Server_SignIn);
}

void PLVSignInViewController::rule() {
    showViewControllerByPush(new PLVPublicWebViewController(localized("StringSignInRuleTitle"),
                                                            PLVAppInfoManager::sharedInstance().signInRuleHost()));
    reportClickThenEvent(150002, Stat::Click_SignIn_Rule, Stat::PageView_Server_SignIn);
}

void PLVSignInViewController::showCalendarDay(int day) {
    if (!PLVNetWorkManager::isReachable()) {
        showSceneToast("StringToastNotReachableError");
        return;
    }
    reportClickThenEvent(150041, Stat::Click_SignIn_FiveDaysCalendar, Stat::PageView_Server_SignIn);
    // An invalid login leads to the login check and then to a page reload; the calendar is not
    // opened again by itself. Other failures end in the network toast.
    PLVCalendarViewController::sharedInstance().showSignInCalendar(day, [this](PLVSignInCalendarStatus status) {
        if (status == PLVSignInCalendarStatus::Shown)
            return;
        if (status == PLVSignInCalendarStatus::LoginInvalid)
            PLVUserManager::sharedInstance().validateFailedLogin(this, [this] { reloadPageState(); });
        else
            showSceneToast("StringToastNotReachableError");
    });
}

} // namespace pelio
