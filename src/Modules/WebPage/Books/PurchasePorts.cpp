/*
 * Gives the membership port its default behaviour: a notice that the feature is not available,
 * then the answer false.
 */
#include "Modules/WebPage/Books/PurchasePorts.h"

#include "Shared/Toast/PLVToastManager.h"

namespace pelio {

void MonthlyPurchases::buyMonthly(ViewController&, const std::optional<MonthlyBook>&,
                                  std::function<void(bool)> completion) {
    PLVToastManager::showNoticeToastWithName("StringFeatureNotAvailable", PLVToastMark::Error);
    completion(false);
}

} // namespace pelio
