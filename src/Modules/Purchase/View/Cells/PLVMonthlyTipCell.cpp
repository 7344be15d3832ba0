/*
 * Lays out the row with the hint and the button that leads to the rules, and forwards the button's
 * tap to the delegate. The subviews are built once; adaptDisplayMode then sets their text colours
 * and may be called again for each new mode.
 */
#include "Modules/Purchase/View/Cells/PLVMonthlyTipCell.h"

#include "Platform/System/Resources.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/Fonts.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/Pictures.h"
#include "Platform/Ui/Screen.h"
#include "Platform/Ui/StyledText.h"

namespace pelio {
namespace {

constexpr double kMargin = 15;
// Room for the arrow after the rule text.
constexpr double kArrowRoom = 10 + 6;

} // namespace

PLVMonthlyTipCell::PLVMonthlyTipCell(DisplayModePtr displayMode) : PLVBuyBaseCell(displayMode) {
    setHeight(kCellHeight);
    // The labels must exist before adaptDisplayMode colours them.
    configSubViews();
    adaptDisplayMode(displayMode);
}

void PLVMonthlyTipCell::configSubViews() {
    const double width = screenWidth();

    const QString rule = localized("StringMonthlyRuleDescription");
    // Measured in the same font the button gets below; change both together, or the title no
    // longer fits its frame.
    const double ruleWidth = textSize(rule, appFont(12)).width() + kArrowRoom;
    m_tipLabel = contentView()->add<Label>(QRectF(kMargin, 35, width, 12));
    m_tipLabel->setFont(appFont(12));
    m_tipLabel->setText(localized("StringMonthlyBuySelectTimeTip"));
    m_tipLabel->setName("monthly.tip");

    // Placed from the right: whatever the length of the text, the button ends 15 points before the
    // screen's edge.
    m_tipRuleButton = contentView()->add<Button>(QRectF(width - kMargin - ruleWidth, 32, ruleWidth, 18));
    m_tipRuleButton->setName("monthly.rule");
    m_tipRuleButton->setTitle(rule);
    m_tipRuleButton->setFont(appFont(12));
    m_tipRuleButton->setContentAlignment(Qt::AlignRight);
    // Keeps the right-aligned title clear of the 16 points at the end, where the arrow lies.
    m_tipRuleButton->setTitleInsets(QMarginsF(0, 0, kArrowRoom, 0));
    const QImage arrow = picture("recharge_rule_arrow");
    const QSizeF arrowSize = pointSize(arrow);
    // Flush with the button's right edge and centred in its height of 18: an arrow 10 high would
    // start at 4.
    auto* arrowView = m_tipRuleButton->add<ImageView>(
        QRectF(QPointF(ruleWidth - arrowSize.width(), (18 - arrowSize.height()) / 2), arrowSize), arrow);
    arrowView->setUserInteractionEnabled(false);
    m_tipRuleButton->onClick([this] { ruleButtonClicked(); });
    setBackgroundColor(Qt::transparent);
    setSelectionColor(Qt::transparent);
}

// The delegate is read at the tap, so it can be set after construction; without one the tap does
// nothing.
void PLVMonthlyTipCell::ruleButtonClicked() {
    if (delegate)
        delegate();
}

void PLVMonthlyTipCell::adaptDisplayMode(const DisplayModePtr& mode) {
    setDisplayMode(mode);
    m_tipLabel->setTextColor(mode->getColor("batchNoticeText", 1));
    m_tipRuleButton->setTitleColor(mode->getColor("batchCellPriceText", 1));
}

} // namespace pelio
