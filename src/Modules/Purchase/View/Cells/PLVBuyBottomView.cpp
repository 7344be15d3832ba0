/*
 * Builds the bar with the total and the confirm button, and repaints it on request. Both
 * constructors end in initSubViews; they differ only in who makes the button. The amount, its kind
 * and the disabled flag are kept in fields from which the label and the button's ground are
 * redrawn. The bar holds the same display mode object as its panel and does not watch it, so a
 * change there shows only after adaptDisplayMode.
 */
#include "Modules/Purchase/View/Cells/PLVBuyBottomView.h"

#include "Platform/System/Resources.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/Screen.h"

namespace pelio {
namespace {

// The button is 120 points wide on a screen 320 points wide, and grows with the screen.
double buttonWidth() {
    // A screen 375 points wide gives 140.625.
    return screenWidth() / 320 * 120;
}

} // namespace

PLVBuyBottomView::PLVBuyBottomView(const QRectF& frame, DisplayModePtr displayMode)
    : PLVBuyBottomView(frame, std::move(displayMode), [](const QRectF& frame) { return new PLVBuyButton(frame); }) {}

PLVBuyBottomView::PLVBuyBottomView(const QRectF& frame, DisplayModePtr displayMode, const ButtonMaker& makeButton)
    : View(frame), m_displayMode(std::move(displayMode)) {
    initSubViews(makeButton);
}

void PLVBuyBottomView::initSubViews(const ButtonMaker& makeButton) {
    const double width = screenWidth();
    const double buttonSide = buttonWidth();
    setBackgroundColor(color("sumPriceViewBackgroundColor"));

    m_sepline = add<View>(QRectF(0, 0, width, 0.5));
    m_sepline->setBackgroundColor(color("seperatorLineColor"));
    m_sepline->setHidden(m_displayMode->isNight());

    m_sumPriceLabel = add<Label>(QRectF(0, 0, width - buttonSide, height()));
    m_sumPriceLabel->setAlignment(Qt::AlignCenter);
    m_sumPriceLabel->setName("purchase.total");
    // Inside the constructor this virtual call runs this class's version; a subclass's wording
    // first appears with a later redraw.
    configSumPriceLabel();

    m_buyButtonView = add<View>(QRectF(m_sumPriceLabel->right(), 0, buttonSide, height()));
    m_buyButtonView->setBackgroundColor(color(isDisabled ? "buyBtnBackGroundColorDisabled" : "buyBtnBackGroundColor"));
    m_buyButtonView->setName("purchase.buttonGround");

    // The button is a sibling laid over its coloured ground, not a child of it, so it takes the
    // ground's frame in the bar's own coordinates.
    m_buyButton = makeButton(m_buyButtonView->frame());
    addSubview(m_buyButton);
    m_buyButton->setName("purchase.buy");
    m_buyButton->buttonTitle()->setTextColor(color("buyBtnTitleColor", m_displayMode->isNight() ? 0.5 : 1));
    // The delegate is looked up at each report, so it may be set or replaced after construction;
    // until then reports are dropped.
    m_buyButton->setDelegate([this](ButtonState state) {
        if (m_delegate)
            m_delegate(state);
    });
    m_buyButton->setButtonState(ButtonState::Buy, false);
}

void PLVBuyBottomView::configCellWithSumPrice(double sumPrice, PLVPurchaseType purType) {
    sumPriceValue = sumPrice;
    cellPurType = purType;
    configSumPriceLabel();
}

void PLVBuyBottomView::configSumPriceLabel() {
    const QString unit =
        localized(cellPurType == PLVPurchaseType::Monthly ? "StringMonthlyUnitYuan" : "StringPurchaseUnitBookBean");
    const QString head = localized("StringPurchaseTotalBeans");
    const QString amount = QString::asprintf("%.1f ", sumPriceValue) + unit;
    m_sumPriceLabel->setFont(appFont(14));
    // The two spans must meet and cover the whole text: a head of 3 characters and an amount of 7
    // give 0 to 3 and 3 to 10.
    m_sumPriceLabel->setText(head + amount,
                             {{.start = 0, .length = head.size(), .color = color("cellLeftLabelColor")},
                              {.start = head.size(), .length = amount.size(), .color = color("sumPriceColor")}});
}

// This changes the ground's colour, not the button's own state.
void PLVBuyBottomView::setDisabled(bool disabled) {
    isDisabled = disabled;
    adaptDisplayMode();
}

void PLVBuyBottomView::adaptDisplayMode() {
    const bool night = m_displayMode->isNight();
    setBackgroundColor(color("sumPriceViewBackgroundColor"));
    m_sepline->setBackgroundColor(color("seperatorLineColor"));
    m_sepline->setHidden(night);
    m_buyButton->buttonTitle()->setTextColor(color("buyBtnTitleColor", night ? 0.5 : 1));
    configSumPriceLabel();
    m_buyButtonView->setBackgroundColor(color(isDisabled ? "buyBtnBackGroundColorDisabled" : "buyBtnBackGroundColor"));
}

} // namespace pelio
