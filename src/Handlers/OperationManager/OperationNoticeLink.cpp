/*
 * Shows one notice at a time on a card built on demand, and passes control to the rating prompt
 * when the chain goes on. The constructor registers isShowing with the pop-up manager, and
 * showNotice uses the same test to turn down a second notice. Both of the caller's actions are
 * wrapped so that the card starts to hide before either runs.
 */
#include "Handlers/OperationManager/OperationNoticeLink.h"

#include "Handlers/OperationManager/PLVHighOpinionManager.h"
#include "Handlers/OperationManager/PLVOperationShowController.h"

namespace pelio {

OperationNoticeLink& OperationNoticeLink::sharedInstance() {
    static auto* link = new OperationNoticeLink;
    return *link;
}

OperationNoticeLink::OperationNoticeLink() {
    PLVPopUpManager::shareInstance().addShowingCheck(this, [this] { return isShowing(); });
}

bool OperationNoticeLink::isShowing() const {
    return m_card && m_card->isShow();
}

bool OperationNoticeLink::showNotice(const PLVNoticeModel& notice, const QString& sureText, const QString& cancelText,
                                     std::function<void()> onSure, std::function<void()> onCancel) {
    if (isShowing())
        return false;
    if (!m_card) {
        m_card = new PLVOperationShowController(this);
        m_card->initController(false);
    }
    // An empty action is allowed: the button then only closes the card.
    const auto closeThen = [card = m_card](std::function<void()> action) {
        return [card, action = std::move(action)] {
            card->animateDropDownHide();
            if (action)
                action();
        };
    };
    m_card->showNotice(notice.imgUrl, notice.title, notice.content, sureText, cancelText, closeThen(std::move(onSure)),
                       closeThen(std::move(onCancel)));
    // The card's own state is the answer, so a card that did not come up gives false.
    return m_card->isShow();
}

void OperationNoticeLink::continueChain() {
    PLVHighOpinionManager::shareInstance().notifyCheckModelBegin(true);
}

} // namespace pelio
