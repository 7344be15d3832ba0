// Watering today's plant, and watering a missed day again with magic water.
#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Modules/SignIn/Calendar/PLVCalendarViewController.h"
#include "Modules/SignIn/Controller/PLVSignInViewController.h"
#include "Modules/SignIn/Game/PLVCocosSigninPopView.h"
#include "Modules/SignIn/Pop/PLVSignInAlertPopUp.h"
#include "Modules/SignIn/Requests/SignInRequests.h"
#include "Platform/System/Resources.h"

namespace pelio {

namespace {

// The comparison is strict: 5 missed days are watered without a question, 6 bring up the alert.
constexpr int kMostMissedDaysWithoutAsking = 5;
// When the server does not say how much more magic water may be bought.
constexpr int kDefaultRemainPayNum = 5;

// The reply's flags: whether the failure toast is still due, and whether the action ends here rather than with an
// animation.
struct ReplyEnding {
    // Both flags start true, so a missing reply or a state without a branch below shows the
    // failure toast and frees the action. Each handled state switches off what does not apply to
    // it.
    bool reportFailure = true;
    bool releaseLater = true;
};

} // namespace

void PLVSignInViewController::water() {
    reportClickThenEvent(150006, Stat::Click_SignIn_Water, Stat::PageView_Server_SignIn);
    watering();
}

void PLVSignInViewController::magic() {
    reportClickThenEvent(150005, Stat::Click_SignIn_Magic, Stat::PageView_Server_SignIn);
    wateringMiss(false);
}

void PLVSignInViewController::watering() {
    // The guide is put away before the network check, so it counts as finished even if the
    // watering itself cannot be sent.
    if (m_waterGuide) {
        m_waterGuide->hidePopView();
        signInTipStatusManager().waterGuideFinish();
    }
    if (!PLVNetWorkManager::isReachable()) {
        showSceneToast("StringToastNotReachableError");
        return;
    }
    // One watering at a time: further taps are dropped until the flag is released, either by the
    // reply handler or at the end of the animation. Setting it before the request closes the gap
    // in which a second tap could send another.
    if (isDoing(PLVSignInActionMask::waterIng))
        return;
    setDoing(PLVSignInActionMask::waterIng);
    signInPlantManager().signIn(PLVSignInMode::Water, this,
                                [this](const std::optional<QJsonObject>& reply) { handleWateringReply(reply); });
}

void PLVSignInViewController::refreshAwardRows() {
    // Sorting happens even when there is no scene; just the redraw depends on m_signIn.
    sortPrizes();
    if (m_signIn)
        m_signIn->refreshUIAwardUI(getAwardUIDataList());
}

void PLVSignInViewController::handleWateringReply(const std::optional<QJsonObject>& reply) {
    ReplyEnding ending;
    // An empty optional equals none of the states compared below, so a request that brought no
    // reply runs through to the error toast.
    const std::optional<int> state = reply ? signInReplyState(*reply) : std::nullopt;
    if (state == int(SignInState::Ok)) {
        refreshAwardRows();
        ending.reportFailure = false;
        // With a scene, the action stays taken until the animation's callback releases it. Without
        // one no callback will come, so it has to be released at the end of this method.
        ending.releaseLater = !m_signIn;
        if (m_signIn)
            m_signIn->wateringAnimation([this] { wateringAnimationEnded(); });
        reportClickThenEvent(150007, Stat::Click_SignIn_WaterSuccess, Stat::PageView_Server_SignIn);
    } else if (state == int(SignInState::LoginInvalid)) {
        ending.reportFailure = false;
        PLVUserManager::sharedInstance().validateFailedLogin(this, [this] { reloadPageState(); });
    } else if (state == int(SignInState::AlreadyWatered)) {
        ending.reportFailure = false;
        // The server knows of a watering that the local model may not show yet. The model is set
        // first so that the refreshed scene draws the day as watered.
        plantModel().currentDayWateringState = true;
        refreshScene();
        showSceneToast("StringSigninReWaterTip");
    }
    if (ending.reportFailure)
        showSceneToast("StringSigninWaterError");
    if (ending.releaseLater)
        releaseLater(PLVSignInActionMask::waterIng);
}

// Second half of a successful watering, run when the animation is over. The action is released
// here because the reply handler left it taken.
void PLVSignInViewController::wateringAnimationEnded() {
    releaseLater(PLVSignInActionMask::waterIng);
    refreshPickState(false);
    refreshScene();
    showFirstWaterTip();
    const PrizeEntityPtr& datePrize = plantModel().currentDatePrize;
    // A gift pops up just for a prize tied to a date; a prize of another gain type gets no pop-up
    // here.
    if (datePrize && datePrize->gainTypeEnum == PLVWardListEntity::Date) {
        showGiftPopUp(datePrize);
        reportClickThenEvent(150013, Stat::Click_SignIn_PickTimingFruitSuccess, Stat::PageView_Server_SignIn);
    }
}

// With force set, the question about many missed days is skipped, but the network check and the
// guard against a second request still apply.
void PLVSignInViewController::wateringMiss(bool force) {
    if (!PLVNetWorkManager::isReachable()) {
        showSceneToast("StringToastNotReachableError");
        return;
    }
    // The alert needs three things: no force, more than five missed days, and a tip that is still
    // due. With 8 missed days and the tip already finished, the request goes out directly.
    if (!force && plantModel().loseDays > kMostMissedDaysWithoutAsking &&
        signInTipStatusManager().isLoseWaterMoreThanFiveTimesTip()) {
        showWaterMissMoreThanFiveTimesAlert();
        // The tip is finished as soon as the alert is up, whatever the user answers. Returning
        // before setDoing leaves the action free, so Continue can get past the guard in
        // wateringMiss(true).
        signInTipStatusManager().loseWaterMoreThanFiveTimesFinish();
        return;
    }
    if (isDoing(PLVSignInActionMask::magicWaterIng))
        return;
    setDoing(PLVSignInActionMask::magicWaterIng);
    signInPlantManager().signIn(PLVSignInMode::ReWater, this,
                                [this](const std::optional<QJsonObject>& reply) { handleWateringMissReply(reply); });
}

// Follows the same pattern as the watering reply: a state decides the message, then the two flags
// settle the error toast and the release.
void PLVSignInViewController::handleWateringMissReply(const std::optional<QJsonObject>& reply) {
    ReplyEnding ending;
    const std::optional<int> state = reply ? signInReplyState(*reply) : std::nullopt;
    if (state == int(SignInState::Ok)) {
        refreshAwardRows();
        ending.reportFailure = false;
        ending.releaseLater = !m_signIn;
        if (m_signIn)
            m_signIn->wateringAnimation([this] { wateringMissAnimationEnded(); });
        reportClickThenEvent(150018, Stat::Click_SignIn_WaterMissSuccess, Stat::PageView_Server_SignIn,
                             {{"day", QString::number(plantModel().seedAdditionalDays)}});
    } else if (state == int(SignInState::LoginInvalid)) {
        ending.reportFailure = false;
        PLVUserManager::sharedInstance().validateFailedLogin(this, [this] { reloadPageState(); });
    } else if (state == int(SignInState::TooManyReWaterings)) {
        ending.reportFailure = false;
        showSceneToast("StringSigninWaterMissMoreThan5TimesTip");
        reportClickThenEvent(150020, Stat::Click_SignIn_WaterMissTop, Stat::PageView_Server_SignIn);
    } else if (state == int(SignInState::NoMagicWater)) {
        ending.reportFailure = false;
        const QJsonValue data = reply->value("data");
        const QJsonValue paySwitch = data.toObject().value("paySwitch");
        if (data.isObject() && paySwitch.isString()) {
            // The switch is compared as text: "1" offers a recharge, and another string explains
            // that there is no magic water left.
            if (paySwitch.toString() == "1") {
                // A count that is missing, or no whole number, offers the usual amount.
                bool isNumber = false;
                // A text of "3" offers 3, while "abc" fails to convert and offers 5.
                const int remain = data.toObject().value("remainPayNum").toString().toInt(&isNumber);
                auto* offer = new PLVRechargePopUp(isNumber ? remain : kDefaultRemainPayNum, [this] {
                    // The recharge starts from the login check's callback and not straight from
                    // the pop-up's button.
                    PLVUserManager::sharedInstance().autoCheckLogin(this, [this] { gotoRecharge(); });
                });
                offer->showPopUp();
            } else {
                showNoWaterTip();
            }
            reportClickThenEvent(150015, Stat::Click_SignIn_WaterMissShow, Stat::PageView_Server_SignIn);
        }
    } else if (state == int(SignInState::GoOnWithReWatering)) {
        ending.reportFailure = false;
        // Here the server's answer calls for the confirmation, whatever the local count of missed
        // days said. Continue sends the request again through wateringMiss(true).
        showWaterMissMoreThanFiveTimesAlert();
    } else if (state == int(SignInState::NothingToReWater)) {
        ending.reportFailure = false;
        showSceneToast("StringSigninNoLoseWaterTip");
    }
    if (ending.reportFailure)
        showWaterMissError();
    // A success with a scene is the one case that skips this, because its animation callback does
    // the release.
    if (ending.releaseLater)
        releaseLater(PLVSignInActionMask::magicWaterIng);
}

void PLVSignInViewController::wateringMissAnimationEnded() {
    releaseLater(PLVSignInActionMask::magicWaterIng);
    const qint64 day = plantModel().seedAdditionalDays;
    // Zero means there is no day to report, so both the message and the calendar are skipped,
    // while the scene below is still refreshed.
    if (day != 0) {
        // The calendar presents the first success, and later ones get a line of text in the scene.
        // The flag is set only when the calendar was really shown, so after a lost login or a
        // missing network the next success tries the calendar again.
        if (m_hasSupplementaryWaterShowCalendar) {
            showSceneText(localized("StringSigninWateringMissSuccess").arg(day));
        } else {
            auto& calendar = PLVCalendarViewController::sharedInstance();
            calendar.supplementaryWater(static_cast<int>(day), [this](PLVSignInCalendarStatus status) {
                if (status == PLVSignInCalendarStatus::Shown)
                    m_hasSupplementaryWaterShowCalendar = true;
                else if (status == PLVSignInCalendarStatus::LoginInvalid)
                    PLVUserManager::sharedInstance().validateFailedLogin(this, [this] { reloadPageState(); });
                else if (status == PLVSignInCalendarStatus::NoNetwork)
                    showSceneToast("StringToastNotReachableError");
                else
                    showWaterMissError();
            });
        }
    }
    refreshPickState(false);
    refreshScene();
}

void PLVSignInViewController::showWaterMissMoreThanFiveTimesAlert() {
    auto* alert = new PLVSignInAlertPopUp;
    alert->titleString = localized("StringSigninWaterUseTopTip");
    alert->action1Title = localized("StringCommonCancel");
    alert->action2Title = localized("StringSigninContinue");
    alert->actionBlock = [this](int index) {
        // Index 1 is the second button, Continue. Another index counts as declining and sends
        // nothing but the statistic.
        if (index == 1) {
            wateringMiss(true);
            reportClickThenEvent(150023, Stat::Click_SignIn_ContinueWater, Stat::PageView_Server_SignIn);
        } else {
            reportClickThenEvent(150024, Stat::Click_SignIn_NoWater, Stat::PageView_Server_SignIn);
        }
    };
    alert->showPopUp();
    reportClickThenEvent(150022, Stat::Click_SignIn_WaterMissTopShow, Stat::PageView_Server_SignIn);
}

// Shared by the reply handler and the calendar's callback, so both kinds of failure show the same
// toast and count under the same event.
void PLVSignInViewController::showWaterMissError() {
    showSceneToast("StringSigninWaterMissError");
    reportClickThenEvent(150019, Stat::Click_SignIn_WaterMissFail, Stat::PageView_Server_SignIn);
}

// A notice with a single button and no action block: there is nothing to decide, so closing it has
// no further effect here.
void PLVSignInViewController::showNoWaterTip() {
    auto* alert = new PLVSignInAlertPopUp;
    alert->titleString = localized("StringSigninNoWaterTipTitle");
    alert->messageString = localized("StringSigninNoWaterTipContent");
    alert->action1Title = localized("StringToastKnown");
    alert->msgAlign = SignInPopMsgAlign::CenterInnerLeft;
    alert->showPopUp();
    reportClickThenEvent(150017, Stat::Click_SignIn_OtherRule, Stat::PageView_Server_SignIn);
}

} // namespace pelio
