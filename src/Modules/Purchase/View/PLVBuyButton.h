#pragma once

#include "Shared/Pop/PLVPopSpringButton.h"

#include <functional>

namespace pelio {

class Label;
class Spinner;

// The state of the purchase panels' confirm button. Only Buy and Recharge take a tap.
enum class ButtonState : quint8 { Buy = 0, Wait = 1, Recharge = 2, CanNotBuy = 3 };

// The confirm button of the purchase panels' bottom bar: buy, buying with a spinner, recharge first, or not buyable
// for now. Its owners set the state; the button only shows it and reports taps in Buy and Recharge.
class PLVBuyButton : public PLVPopSpringButton {
public:
    static constexpr Duration kOffsetTime{200};

    explicit PLVBuyButton(const QRectF& frame);

    // Gets Buy or Recharge.
    void setDelegate(std::function<void(ButtonState)> delegate) { m_delegate = std::move(delegate); }

    ButtonState btnState() const { return m_btnState; }
    // Changes the look over `kOffsetTime` when animated, and applies the state that holds at the end of the change.
    virtual void setButtonState(ButtonState state, bool animated);
    // The look of a state at once.
    void applyButtonState(ButtonState state);

    Label* buttonTitle() const { return m_buttonTitle; }
    Spinner* waitingTip() const { return m_waitingTip; }
    void configTitleColor(const QColor& color, const QFont& font);

    // Other titles: the partner platform's recharge title, and the monthly membership's titles.
    bool isMigu = false;
    bool isMonthly = false;

    QString visibleText() const override;

protected:
    QString titleFor(ButtonState state) const;
    void storeButtonState(ButtonState state) { m_btnState = state; }

private:
    void buyButtonClicked();

    Label* m_buttonTitle;
    Spinner* m_waitingTip;
    ButtonState m_btnState = ButtonState::Buy;
    std::function<void(ButtonState)> m_delegate;
};

} // namespace pelio
