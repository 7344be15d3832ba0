/*
 * Starts the passes of the pop-up chain and records which tab set off the current one. Both kinds
 * of pass first ask the registered checks whether a pop-up is showing, and then enter the chain at
 * the operation link.
 */
#include "Handlers/OperationManager/PopUpChain.h"

#include "Handlers/OperationManager/PLVHighOpinionManager.h"
#include "Handlers/OperationManager/PLVOperationManager.h"
#include "Platform/System/Log.h"
#include "Platform/System/Queues.h"

namespace pelio {

void PopUpBaseController::notifyCheckModelBegin(bool /*ready*/) {
    // Set before the virtual call, so that a link's override already finds its turn pending.
    m_isPreconditionsOK = true;
    checkStateIsOk();
}

PLVPopUpManager& PLVPopUpManager::shareInstance() {
    static auto* manager = new PLVPopUpManager;
    return *manager;
}

qint64 PLVPopUpManager::triggerOfTab(RootTab tab) {
    switch (tab) {
    case RootTab::BookShelf:
        return Trigger_Click_Shelf;
    case RootTab::BookStore:
        return Trigger_Click_Store;
    case RootTab::Mine:
        return Trigger_Click_More;
    }
    return Trigger_Setup_None;
}

bool PLVPopUpManager::isChainPopUpShowing() const {
    // The owner is a guarded pointer that turns null when the object is destroyed. It is tested
    // first, so the check of a dead owner is not called.
    return std::any_of(m_showingChecks.begin(), m_showingChecks.end(),
                       [](const ShowingCheck& check) { return check.owner && check.isShowing(); });
}

void PLVPopUpManager::addShowingCheck(QObject* owner, std::function<bool()> isShowing) {
    m_showingChecks.append({owner, std::move(isShowing)});
}

void PLVPopUpManager::startLaunchPass() {
    if (isChainPopUpShowing())
        return Log::debug("popup", "a pop-up of the chain is showing; the launch pass waits for none");
    auto& operations = PLVOperationManager::sharedInstance();
    if (!operations.popNotices().isEmpty())
        operations.checkStateIsOk();
    else
        operations.finishPopNotice(false);
}

void PLVPopUpManager::startTabPass(RootTab tab) {
    if (isChainPopUpShowing()) {
        // The trigger follows the tab even when the pass is dropped.
        m_curTrigger = triggerOfTab(tab);
        return Log::debug("popup", "a pop-up of the chain is showing; the tab pass waits for none");
    }
    // Queued, so that it runs after the trigger is set.
    onMain(processOwner(), [] {
        // Asked again, since a pop-up may have appeared between the queuing and this turn.
        if (!shareInstance().isChainPopUpShowing())
            PLVOperationManager::sharedInstance().checkStateIsOk();
    });
    m_curTrigger = triggerOfTab(tab);
}

} // namespace pelio
