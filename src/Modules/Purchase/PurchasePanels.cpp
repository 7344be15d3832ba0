#include "Modules/Purchase/PurchasePanels.h"

#include "Shared/Toast/PLVToastManager.h"

namespace pelio {

void PartnerRechargePages::showPartnerRecharge(std::function<void(bool recharged)> completion) {
    PLVToastManager::showNoticeToastWithName("StringRechargeNotAvailable", PLVToastMark::Error);
    if (completion)
        completion(false);
}

} // namespace pelio
