#pragma once

#include "Shared/Base/PLVUIViewController.h"

namespace pelio {

class Label;

// The rules for topping up and spending book beans. A visitor reads a text of their own; the text is chosen when the
// page is built and stays while it is open.
class PLVRechargeRuleViewController : public PLVUIViewController {
public:
    Label* ruleLabel() const { return m_ruleLabel; }

protected:
    void loadView() override;

private:
    Label* m_ruleLabel = nullptr;
};

} // namespace pelio
