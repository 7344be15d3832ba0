// Picking the ripe fruit, the award page and what its buttons lead to.
#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/Json.h"
#include "Modules/SignIn/Controller/PLVSignInViewController.h"
#include "Modules/SignIn/Game/SignInShareLink.h"
#include "Modules/SignIn/Pop/PLVGiftPopUp.h"
#include "Modules/SignIn/Pop/PLVSignInAlertPopUp.h"
#include "Modules/SignIn/Requests/SignInRequests.h"
#include "Platform/System/Log.h"
#include "Platform/System/Port.h"
#include "Platform/System/Resources.h"
#include "Shared/AppLinks.h"
#include "Shared/Toast/PLVToastManager.h"

namespace pelio {

namespace {

constexpr const char* kTag = "SignIn/Picking";

// The answers to a pick that the game tells apart.
enum PickState { Picked = 200, LoginInvalid = 304, NotPicked = 331, NoFruit = 402, AlreadyPicked = 403, NoSeed = 405 };

} // namespace

void PLVSignInViewController::showGiftPopUp(const PrizeEntityPtr& prize) {
    (new PLVGiftPopUp(prize))->showPopUp();
}

void PLVSignInViewController::pick() {
    reportClickThenEvent(150008, Stat::Click_SignIn_PickFruit, Stat::PageView_Server_SignIn);
    checkPickPrizeAlert();
}

// Decides what the user sees before a pick. At the month's end a ripe seed asks for confirmation
// and an unripe one that could still ripen explains what is missing. In the remaining cases the
// request goes out directly and the server's answer decides.
void PLVSignInViewController::checkPickPrizeAlert() {
    PLVSignInPlantManager& manager = signInPlantManager();
    const PLVSignInPlantModel& plant = plantModel();
    if (manager.isMonthEnd()) {
        if (plant.seedIsRipe && plant.currentPrize) {
            auto* alert = new PLVSignInAlertPopUp;
            alert->messageString = localized("StringSigninGiftNormalMessage");
            alert->action1Title = localized("StringSigninSelectPick").arg(plant.currentPrize->comment);
            alert->actionBlock = [this](int index) {
                // Picking starts only from the first button; closing the alert in another way
                // leaves the fruit on the plant.
                if (index == 0)
                    pickNow();
            };
            alert->showPopUp();
            return;
        }
        // The state in which refreshPickState() shows the button disabled. With 2 days still
        // needed, the alert names 2 and the next prize, and no request is sent.
        if (!plant.seedIsRipe && manager.couldWateringMissForGift() && plant.currentDayWateringState) {
            Log::debug("checkPickPrizeAlert", "月末有无累计奖品，但5次补浇可产生累计，浇水按钮变采摘，且置灰");
            if (plant.nextPrize) {
                auto* alert = new PLVSignInAlertPopUp;
                alert->messageString =
                    localized("StringSigninGiftMonthEndGift").arg(plant.seedRipeNeedDays).arg(plant.nextPrize->comment);
                alert->action1Title = localized("StringSigninGiftMonthEndIKnow");
                alert->showPopUp();
                return;
            }
        }
    }
    pickNow();
}

// The tap is reported even when the device is offline or a pick is already under way; the request
// is sent in neither case.
void PLVSignInViewController::pickNow() {
    if (!PLVNetWorkManager::isReachable()) {
        showSceneToast("StringToastNotReachableError");
    } else if (!isDoing(PLVSignInActionMask::pickIng)) {
        // Set before the request goes out. handlePickReply() asks for its release on all its
        // paths.
        setDoing(PLVSignInActionMask::pickIng);
        signInPlantManager().pickFruit(
            false, this, [this](const std::optional<QJsonObject>& reply) { handlePickReply(reply, false); });
    }
    reportClickThenEvent(150010, Stat::Click_SignIn_Pick, Stat::PageView_Server_SignIn);
}

// Picks without asking or reporting a click. It shares the picking bit with pickNow(), so last
// month's fruit and this month's cannot be requested at the same time through these two.
void PLVSignInViewController::pickFruit(bool lastSeed) {
    if (!PLVNetWorkManager::isReachable()) {
        showSceneToast("StringToastNotReachableError");
        return;
    }
    if (isDoing(PLVSignInActionMask::pickIng))
        return;
    setDoing(PLVSignInActionMask::pickIng);
    signInPlantManager().pickFruit(lastSeed, this, [this, lastSeed](const std::optional<QJsonObject>& reply) {
        handlePickReply(reply, lastSeed);
    });
}

void PLVSignInViewController::handlePickReply(const std::optional<QJsonObject>& reply, bool lastSeed) {
    // Starts as a failure, and the answers the game knows clear it. What remains is a missing
    // reply, an unknown state or a grant without a prize id, and these get the error toast and the
    // failure report.
    bool failed = true;
    const std::optional<int> state = reply ? signInReplyState(*reply) : std::nullopt;
    // Captures just the controller, so it can be handed on and run later, after the login check.
    auto refresh = [this] {
        if (PLVNetWorkManager::isReachable())
            reloadPageState();
        else
            showSceneToast("StringToastNotReachableError");
    };
    switch (state.value_or(-1)) {
    case Picked: {
        const QJsonObject data = reply->value("data").toObject();
        if (!data.contains("prizeId"))
            break;
        failed = false;
        // Accepts the id as a number or as text: 12 and "12" both become "12", the form in which
        // the list is searched.
        const QString prizeId = data.value("prizeId").toVariant().toString();
        PrizeEntityPtr prize;
        // Last month's prize comes from the page model, not from the award list. It is copied
        // because the refresh below may replace the model's own while the pop-up is still open.
        if (lastSeed) {
            if (plantModel().lastMonthPrize)
                prize = std::make_shared<PLVWardListEntity>(*plantModel().lastMonthPrize);
        } else if (const PLVAwardListModel* awards = signInPlantManager().getAwardListModel()) {
            prize = awards->find(prizeId);
        }
        if (prize) {
            showGiftPopUp(prize);
            if (!lastSeed)
                reportClickThenEvent(150011, Stat::Click_SignIn_PickSuccess, Stat::PageView_Server_SignIn);
        } else {
            // Granted, though this device does not know the prize yet: the page will show it.
            showSceneText(localized("StringSignInPickSucceeded"));
        }
        refresh();
        break;
    }
    case LoginInvalid:
        failed = false;
        PLVUserManager::sharedInstance().validateFailedLogin(this, refresh);
        break;
    // Known but silent: no toast, no reload and no failure report.
    case NotPicked:
        failed = false;
        break;
    // Nothing has changed on the server, so a toast is enough. The already picked answer below
    // also reloads, since the page is then behind the server.
    case NoFruit:
    case NoSeed:
        failed = false;
        showSceneToast("StringSigninNoPick");
        break;
    case AlreadyPicked:
        failed = false;
        showSceneToast("StringSigninPicked");
        refresh();
        break;
    default:
        break;
    }
    if (failed) {
        showSceneToast("StringSigninPickError");
        reportClickThenEvent(150012, Stat::Click_SignIn_PickFail, Stat::PageView_Server_SignIn);
    }
    // Reached on success and failure alike. Without it a failed pick would block the button until
    // the game is closed.
    releaseLater(PLVSignInActionMask::pickIng);
}

// Types 1, 2, 3, 5 and 6 keep their number. Others, such as 4, or the 0 that a text without a
// number turns into, become Other.
int PLVSignInViewController::translateIntToPLVAwardType(int prizeType) {
    switch (prizeType) {
    case 1:
    case 2:
    case 3:
    case 5:
    case 6:
        return prizeType;
    default:
        return PLVAwardItemUIData::Other;
    }
}

QList<PLVAwardItemUIData> PLVSignInViewController::getAwardUIDataList() const {
    QList<PLVAwardItemUIData> rows;
    const PLVSignInPlantModel& plant = plantModel();
    const PLVAwardListModel* awards = signInPlantManager().getAwardListModel();
    if (!plant.calendarInfo || !awards)
        return rows;
    // Rows follow the order of the calendar's prizes, so sortPrizes() should have run before.
    // Prizes without an id, or not in the award list, get no row.
    for (const PLVPrizeInfoModel& prize : plant.calendarInfo->prizeInfoList) {
        const PrizeEntityPtr entity = awards->find(prize.prizeInfoId);
        if (prize.prizeInfoId.isEmpty() || !entity)
            continue;
        PLVAwardItemUIData row;
        row.awardIndex = prize;
        row.awardEntity = *entity;
        row.awardType = translateIntToPLVAwardType(entity->prizeType.toInt());
        row.awardName = entity->comment;
        // -1 marks a prize as received and 0 as waiting to be taken; other values, for example 3,
        // give a row with neither state.
        row.state = prize.diffDay == -1  ? PLVAwardItemUIData::Received
                    : prize.diffDay == 0 ? PLVAwardItemUIData::Waiting
                                         : PLVAwardItemUIData::Nothing;
        Log::debug(kTag, "奖品类型 " + QString::number(row.awardType));
        rows.append(row);
    }
    return rows;
}

void PLVSignInViewController::award() {
    // Sorted again at the tap, so that the rows built below carry days counted from the current
    // model.
    sortPrizes();
    const PLVSignInPlantModel& plant = plantModel();
    // Without a valid date the day is 0, which is no day of a month.
    const int today = plant.today.isValid() ? plant.today.date().day() : 0;
    const QList<PLVAwardItemUIData> rows = getAwardUIDataList();
    // Also the case when the calendar or the award list has not arrived, since the row list is
    // empty then too.
    if (rows.isEmpty()) {
        PLVToastManager::showNoticeToastWithName("StringSignInNoPrizeThisMonth", PLVToastMark::Error);
        return;
    }
    // Watered and re-watered days count together: 10 and 2 are passed on as 12.
    if (m_signIn)
        m_signIn->showAwardUI(today, rows, this, plant.waterDays + plant.repouringDays);
}

void PLVSignInViewController::take() {
    signInPlantManager().pickFruit(false, this, [this](const std::optional<QJsonObject>& reply) {
        // A peer server may send the state as text: "200" grants the prize as well as 200 does.
        const QJsonValue state = reply ? reply->value("state") : QJsonValue();
        // A missing reply leaves the value undefined, neither number nor text, and so takes the
        // failure path. Text that is no number falls back to -1 and does too.
        if (!(state.isDouble() || state.isString()) || jsonInteger(state, -1) != Picked) {
            PLVToastManager::showNoticeToastWithName("StringSignInPickFailed", PLVToastMark::Error);
            return;
        }
        // The server has granted it, so the reader hears of the success whatever becomes of the refresh; a page that
        // cannot be fetched (no network is told in the scene) only leaves the rows as they were.
        beansInfo([this](bool applied) {
            // The rows are built anew here because an applied page state has just counted the days
            // and sorted the prizes again.
            if (applied && m_signIn)
                m_signIn->refreshUIAwardUI(getAwardUIDataList());
            PLVToastManager::showNoticeToastWithName("StringSignInPickSucceeded", PLVToastMark::Success);
        });
    });
}

// The address is wrapped in an in-app command and goes through the app's link router instead of
// being opened here; detail() takes the same way.
void PLVSignInViewController::join(const QString& url) {
    port<AppLinkRouter>().handleCommandUrl(signInWebPageCommand(url), PLVCommandSource::InsideApp);
}

void PLVSignInViewController::detail(const QString& url) {
    port<AppLinkRouter>().handleCommandUrl(signInWebPageCommand(url), PLVCommandSource::InsideApp);
}

void PLVSignInViewController::share(const QImage& image, const QString& url) {
    (new PLVSignInSharePopUp(image, url))->showPopUp();
}

} // namespace pelio
