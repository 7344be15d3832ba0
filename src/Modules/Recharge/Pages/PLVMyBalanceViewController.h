#pragma once

#include "Modules/Payment/PLVRechargeMethodModel.h"
#include "Shared/Base/PLVUIViewController.h"

namespace pelio {

class Label;

// The reader's bean balance in large figures, with the recharge button that leads to the recharge page or, when the
// server offers several channels, to the channel page. The figures follow every change of the balance.
class PLVMyBalanceViewController : public PLVUIViewController {
public:
    PLVMyBalanceViewController();

    Label* balanceLabel() const { return m_balanceLabel; }

    // After the login check: a fresh balance, then the store grid or the channels that the server offers.
    void rechargeAction();

protected:
    void loadView() override;

private:
    void recharge();
    void handleMethods(const std::optional<PLVRechargeMethodModel>& methods);
    void showMyBalance();

    Label* m_balanceLabel = nullptr;
};

} // namespace pelio
