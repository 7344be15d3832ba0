#pragma once

#include "Modules/Purchase/View/Cells/PLVBuyBaseCell.h"

#include <functional>

namespace pelio {

class Button;
class Label;

// The second row of the package chooser: a hint on choosing the months, and the way to the membership's rules.
class PLVMonthlyTipCell : public PLVBuyBaseCell {
public:
    static constexpr double kCellHeight = 55;

    explicit PLVMonthlyTipCell(DisplayModePtr displayMode);

    std::function<void()> delegate;
    void adaptDisplayMode(const DisplayModePtr& mode);
    // The rule button's tap, for the delegate.
    void ruleButtonClicked();

    Button* tipRuleButton() const { return m_tipRuleButton; }

private:
    void configSubViews();

    Label* m_tipLabel;
    Button* m_tipRuleButton;
};

} // namespace pelio
