/*
 * Gives a partner recharge its fallback answer: an error toast for the reader and an immediate
 * false for the caller, so that a flow waiting on the page ends instead of hanging.
 */
#include "Modules/Purchase/PurchasePanels.h"

#include "Shared/Toast/PLVToastManager.h"

namespace pelio {

void PartnerRechargePages::showPartnerRecharge(std::function<void(bool recharged)> completion) {
    PLVToastManager::showNoticeToastWithName("StringRechargeNotAvailable", PLVToastMark::Error);
    if (completion)
        completion(false);
}

void PartnerRechargePages::showPartnerRechargeOn(NavigationController*, WeakDelegate<MiguRechargeDelegate>,
                                                 std::function<void(bool opened)> opened) {
    PLVToastManager::showNoticeToastWithName("StringRechargeNotAvailable", PLVToastMark::Error);
    // An empty callback is skipped, since calling an empty std::function throws.
    if (opened)
        opened(false);
}

} // namespace pelio
