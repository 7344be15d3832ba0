#pragma once

#include "Modules/Purchase/PurchasePanels.h"
#include "Shared/Base/PLVSlidePanelBaseViewController.h"

#include <QPointer>

namespace pelio {

class PLVMiguRechargeViewController;

// The slide-up panel that holds the partner recharge page inside the reader. It adds nothing to the recharge: its
// back button and a tap beside it ask the page to finish, and the page reports straight to the delegate, which
// decides whether the panel goes. Set the delegate before the panel is first shown; the page takes it then.
class PLVMiguRechargeContainerViewController : public PLVSlidePanelBaseViewController {
public:
    PLVMiguRechargeViewController* miguRechargeVC() const { return m_miguRechargeVC; }
    void setDelegate(WeakDelegate<MiguRechargeDelegate> delegate) { m_delegate = delegate; }

    // The page loads the amounts page again, when it is there.
    void reloadWebview();

protected:
    void initBaseVars() override;
    void initContentView() override;
    void backButtonClickAction() override;
    void spaceSingleTouchAction() override;

private:
    void close();

    QPointer<PLVMiguRechargeViewController> m_miguRechargeVC;
    WeakDelegate<MiguRechargeDelegate> m_delegate;
};

} // namespace pelio
