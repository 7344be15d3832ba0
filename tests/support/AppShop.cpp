#include "support/AppShop.h"

#include "CommonLibs/User/PLVUserManager.h"
#include "Platform/System/Port.h"
#include "Platform/Ui/NavigationController.h"
#include "Shared/Navigator.h"
#include "support/AppPayments.h"
#include "support/UiDriver.h"

namespace pelio::test {

void Shop::buyChaptersWithResult(PLVBuyResult result, const QString&, const QStringList&) {
    results << result;
    if (result == PLVBuyResult::NeedRecharge)
        manager.showRechargeView();
    else if (result == PLVBuyResult::Bought)
        manager.hideAllViews();
}

void Shop::rechargeResult(PLVRechargeResult result) {
    recharges << result;
    switch (result) {
    case PLVRechargeResult::Back:
        return manager.backToUpperView();
    case PLVRechargeResult::Cancelled:
        return manager.hideAllViews();
    case PLVRechargeResult::BalanceStale:
        return manager.showBuyViewWithRefreshBalanceNotice(true);
    case PLVRechargeResult::Success:
        return manager.autoPurchase([this](PLVBuyResult bought, const QStringList& ids) {
            results << bought;
            chapters = ids;
            manager.hideAllViews();
        });
    default:
        return;
    }
}

Shop* openShortPanel(App& app, qint64 hundredths) {
    QString chapter;
    for (server::Chapter& entry : app.server.site()->library().find("300")->chapters) {
        if (entry.isPaid && chapter.isEmpty()) {
            entry.price = 20;
            chapter = entry.id;
        }
    }
    if (chapter.isEmpty())
        return nullptr;
    payments::setBalance(app.server, "9001", hundredths);

    auto* shop = new Shop;
    shop->chapterId = chapter;
    port<Navigator>().mainNavViewController()->pushViewController(shop, false);
    ui::settle();
    shop->manager.configureForChapter(chapter.toLongLong(), "300", "第一章", 0);
    PLVPurchaseManager::staticGetBatchBuyInfoForBook("300", chapter.toLongLong(), shop,
                                                     [shop](const BatchBuyPtr& offer, OfferResult) {
                                                         shop->manager.updateBatchModelForCurrentChapter(offer, -2);
                                                         shop->manager.autoShowBatchSelectOrBuyView();
                                                     });
    if (!ui::waitForView("purchase.panel"))
        return nullptr;
    ui::settle();
    return shop;
}

} // namespace pelio::test
