/*
 * Shows a purchase state as title, spinner and touchability, and passes taps on to its owner.
 * setButtonState stores the state at once, animates towards its look and lets applyButtonState
 * settle it at the end. buyButtonClicked judges a tap by the stored state, not by what the
 * animation shows at that moment.
 */
#include "Modules/Purchase/View/PLVBuyButton.h"

#include "Platform/System/Resources.h"
#include "Platform/Ui/Animation.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/Screen.h"
#include "Platform/Ui/Spinner.h"

namespace pelio {
namespace {

// Waiting moves the title 15 right of the middle and puts the spinner's right edge 40 left of the
// title's centre. On a button 200 wide the title is centred at 115 and the spinner spans 55 to 75.
constexpr double kWaitTitleShift = 15;
constexpr double kSpinnerGap = 40;
constexpr double kSpinnerSide = 20;

} // namespace

PLVBuyButton::PLVBuyButton(const QRectF& frame) : PLVPopSpringButton(frame) {
    onClick([this] { buyButtonClicked(); });
    m_buttonTitle = add<Label>(bounds());
    m_buttonTitle->setTextColor(Qt::white);
    m_buttonTitle->setAlignment(Qt::AlignCenter);
    m_buttonTitle->setFont(appFont(14));
    m_buttonTitle->setMinimumScale(0.8);

    m_waitingTip = add<Spinner>(Spinner::Style::White);
    // The left edge scales with the screen, 12 at a width of 320 and 15 at 400. The top of 12 is
    // overruled by the centring on the next line.
    m_waitingTip->setFrame(12 * screenWidth() / 320, 12, kSpinnerSide, kSpinnerSide);
    m_waitingTip->setCenterY(height() / 2);
    setBackgroundColor(Qt::transparent);
}

void PLVBuyButton::configTitleColor(const QColor& color, const QFont& font) {
    m_buttonTitle->setTextColor(color);
    m_buttonTitle->setFont(font);
}

// Monthly wins over isMigu, which only changes the recharge title. CanNotBuy keeps the title of
// Buy.
QString PLVBuyButton::titleFor(ButtonState state) const {
    switch (state) {
    case ButtonState::Wait:
        return localized(isMonthly ? "StringMonthlyIsBuying" : "StringPurchaseIsBuying");
    case ButtonState::Recharge:
        if (isMonthly)
            return localized("StringMonthlyRechargeToBuy");
        return localized(isMigu ? "StringMoreTabRecharge" : "StringPurchaseRechargeToBuy");
    case ButtonState::Buy:
    case ButtonState::CanNotBuy:
        break;
    }
    return localized(isMonthly ? "StringMonthlyConfirmToBuy" : "StringPurchaseConfirmToBuy");
}

void PLVBuyButton::applyButtonState(ButtonState state) {
    m_buttonTitle->setText(titleFor(state));
    if (state == ButtonState::Wait) {
        m_waitingTip->startAnimating();
        // Touches are left as they are for Wait; setButtonState has closed them already.
        return;
    }
    m_waitingTip->stopAnimating();
    setUserInteractionEnabled(state != ButtonState::CanNotBuy);
}

void PLVBuyButton::setButtonState(ButtonState state, bool animated) {
    // Stored before the animation, whose end reads m_btnState again instead of the captured state.
    // If the state changes twice in quick succession, the earlier animation therefore settles on
    // the newer state.
    m_btnState = state;
    const double middle = width() / 2;
    animate(
        animated ? kOffsetTime : Duration(0),
        [this, state, middle] {
            m_buttonTitle->setText(titleFor(state));
            if (state != ButtonState::Wait) {
                m_waitingTip->stopAnimating();
                m_buttonTitle->setCenterX(middle);
                return;
            }
            // Measured from the middle, so that a second Wait does not push the title further.
            m_buttonTitle->setCenterX(middle + kWaitTitleShift);
            m_waitingTip->setRight(m_buttonTitle->center().x() - kSpinnerGap);
        },
        this, [this](bool) { applyButtonState(m_btnState); });
    // A wait takes no tap from its first moment; the other states open or close touches when their change ends.
    if (state == ButtonState::Wait)
        setUserInteractionEnabled(false);
}

void PLVBuyButton::buyButtonClicked() {
    // Touches may still be open while the change to CanNotBuy is animated, so the state is checked
    // here as well.
    if ((m_btnState == ButtonState::Buy || m_btnState == ButtonState::Recharge) && m_delegate)
        m_delegate(m_btnState);
}

QString PLVBuyButton::visibleText() const {
    return m_buttonTitle->text();
}

} // namespace pelio
