#pragma once

#include "Modules/Purchase/PurchasePanels.h"
#include "Shared/Base/PLVUIViewController.h"

namespace pelio {

class Label;

// The user's balance at the partner platform, in partner beans, with the button that opens the partner's recharge
// pages on the same stack. The figure follows every refresh of the partner balance.
class PLVMyMiguBalanceViewController : public PLVUIViewController, public MiguRechargeDelegate {
public:
    PLVMyMiguBalanceViewController();

    Label* balanceLabel() const { return m_balanceLabel; }
    void rechargeAction();
    // A finished recharge leaves this page too; either way the balance is asked for again.
    void miguRechargeResult(bool finished, int rechargeType) override;

protected:
    void loadView() override;

private:
    void userupdateBalanceSuccess();
    void leave();

    Label* m_balanceLabel = nullptr;
};

} // namespace pelio
