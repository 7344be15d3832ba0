#pragma once

#include "Modules/AudioBook/PLVAudoBookSetTimeViewController.h"
#include "Modules/Purchase/PurchasePanels.h"
#include "Shared/Base/PLVUIViewController.h"

#include <QPointer>

namespace pelio {

class Label;
class PLVPurchaseManager;
class PLVRefreshAnimationView;

// A page of buttons for trying components by hand, reached only through the developer switch. Its titles are fixed
// and not translated.
class PLVCustomViewController : public PLVUIViewController,
                                public PLVBeanCouponSelectViewControllerDelegate,
                                public PLVBatchSelectViewControllerDelegate,
                                public PLVAudoBookSetTimeViewControllerDelegate {
public:
    // The batch offer that the purchase test starts from, as the spending server would send it.
    static BatchBuyPtr loadJson();

    // Made on first use, with the test offer.
    PLVPurchaseManager& purchaseManager();
    // The view that the spring demo made last.
    View* popView() const { return m_popView; }

    void batchSelectResult(int result, qint64 selectIndex) override;
    void beanCouponSelectResult(int result, qint64 selectId) override;
    void timeSelectResult(PLVTimeSelectResult result, qint64 value) override;

protected:
    void viewDidLoad() override;

private:
    // Opens the page that plays the shelf's book-opening animation.
    void button1Method();
    void button2Method();
    void button5Method();
    void button6Method();
    void button7Method();
    void backMethod();

    Label* m_testLabel = nullptr;
    PLVRefreshAnimationView* m_refreshAnimationView = nullptr;
    QPointer<PLVPurchaseManager> m_purchaseManager;
    QPointer<View> m_popView;
};

} // namespace pelio
