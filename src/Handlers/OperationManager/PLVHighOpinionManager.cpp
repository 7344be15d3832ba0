/*
 * Counts launches in the user defaults and decides, as a link of the pop-up chain, whether the
 * rating alert comes up. On a clear screen checkStateIsOk shows the alert and the chain goes on
 * after the answer; otherwise the chain goes on at once and a due prompt waits on a timer. The
 * count and the off flag outlast the run, while the alert pointer and the timer do not.
 */
#include "Handlers/OperationManager/PLVHighOpinionManager.h"

#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/Utilities/PLVCommonUtility.h"
#include "Platform/System/Queues.h"
#include "Platform/System/Resources.h"
#include "Platform/System/UserDefaults.h"
#include "Platform/Ui/AlertView.h"
#include "Platform/Ui/Screen.h"
#include "Platform/Ui/Window.h"
#include "Shared/AppLinks.h"

namespace pelio {
namespace {

constexpr Duration kClearPoll = 500ms;

} // namespace

PLVHighOpinionManager& PLVHighOpinionManager::shareInstance() {
    static auto* manager = new PLVHighOpinionManager;
    return *manager;
}

PLVHighOpinionManager::PLVHighOpinionManager() {
    PLVPopUpManager::shareInstance().addShowingCheck(this, [this] { return isAlertShowing(); });
}

void PLVHighOpinionManager::recordStartAction() {
    UserDefaults::setValue(kStartNumberKey, UserDefaults::value(kStartNumberKey, 0).toInt() + 1);
}

void PLVHighOpinionManager::clearRecordData() {
    // The count starts over as well, so five more recorded launches are needed before the prompt
    // is due.
    UserDefaults::setValue(kStartNumberKey, 0);
    UserDefaults::setValue(kOffKey, false);
}

bool PLVHighOpinionManager::isAlertShowing() const {
    return m_alert && m_alert->isShowing();
}

bool PLVHighOpinionManager::isPromptDue() const {
    // The comparison is inclusive: a count of 4 is too low, 5 is enough.
    return UserDefaults::value(kStartNumberKey, 0).toInt() >= kPromptAfterLaunches &&
           !UserDefaults::value(kOffKey, false).toBool() && !PLVCommonUtility::isOldVadavIzudidUser();
}

void PLVHighOpinionManager::checkStateIsOk() {
    if (!isPreconditionsOK())
        return;
    // Only the launch pass asks, before the user has switched tabs.
    if (PLVPopUpManager::shareInstance().curTrigger() == PLVPopUpManager::Trigger_Setup_None && isPromptDue() &&
        !isAlertShowing() && !m_waitForClear.isActive()) {
        // Turned off before asking, so a repeated call stops at the check above.
        setIsPreconditionsOK(false);
        if (isScreenClear())
            return popHighOpinionAlert([] { finishCheck(); });
        // The rest of the chain goes on; only the prompt waits for the user's alert or book.
        finishCheck();
        // The running timer also keeps a later call from starting a second wait.
        popWhenClear();
        return;
    }
    finishCheck();
}

bool PLVHighOpinionManager::isScreenClear() {
    // A hidden window at alert level does not hold the prompt back.
    const QList<Window*> windows = Screen::sharedInstance().windows();
    const bool alertUp = std::ranges::any_of(
        windows, [](const Window* window) { return window->level() >= WindowLevel::Alert && !window->isHidden(); });
    return !alertUp && !port<Navigator>().isReading();
}

void PLVHighOpinionManager::popWhenClear() {
    // Each failed try arms the timer again, so the screen is looked at about every half second.
    m_waitForClear = after(kClearPoll, this, [this] {
        if (!isScreenClear() || PLVPopUpManager::shareInstance().isChainPopUpShowing())
            return popWhenClear();
        // The stored state may have changed during the wait, so it is tested again. The chain has
        // already gone on, hence the empty finish action.
        if (isPromptDue())
            popHighOpinionAlert({});
    });
}

void PLVHighOpinionManager::finishCheck() {
    port<CouponChainLink>().notifyCheckModelBegin(true);
}

void PLVHighOpinionManager::popHighOpinionAlert(std::function<void()> finish) {
    m_alert = new AlertView({}, localized("StringHighOpinionContent"), localized("StringHighOpinionCancle"),
                            {localized("StringHighOpinionSuc"), localized("StringHighOpinionfai")});
    m_alert->setName("rating.alert");
    m_alert->setArrivesUnasked();
    m_alert->onClicked(this, [finish = std::move(finish)](int index) {
        switch (index) {
        case Rate:
            openStorePage();
            break;
        case Feedback:
            port<Navigator>().GotoFeedBack();
            break;
        default:
            break;
        }
        // Whatever the answer, this version asks no more.
        UserDefaults::setValue(kOffKey, true);
        // Runs after the flag is stored, so the next link starts with the prompt already off.
        if (finish)
            finish();
    });
    m_alert->show();
}

} // namespace pelio
