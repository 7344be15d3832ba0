#include "Modules/Partner/View/PLVMiguBuyButton.h"

#include "Platform/System/Resources.h"
#include "Platform/Ui/Animation.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/Spinner.h"

namespace pelio {
namespace {

using namespace Qt::StringLiterals;

constexpr double kWaitTitleShift = 12;

} // namespace

void PLVMiguBuyButton::setButtonState(ButtonState state, bool animated) {
    storeButtonState(state);
    const double middle = width() / 2;
    if (state == ButtonState::Recharge)
        waitingTip()->stopAnimating();
    animate(
        animated ? kOffsetTime : Duration(0),
        [this, state, middle] {
            if (state == ButtonState::Wait) {
                // Measured from the middle, so that a second wait does not push the title further.
                buttonTitle()->setCenterX(middle + kWaitTitleShift);
                buttonTitle()->setText(localized("StringPurchaseIsBuying"));
                return;
            }
            waitingTip()->stopAnimating();
            buttonTitle()->setCenterX(middle);
            buttonTitle()->setText(
                localized(state == ButtonState::Recharge ? "StringMoreTabRecharge" : "StringMiguBuyButtonBuy"));
        },
        this,
        [this, state](bool) {
            // A later state has its own end; this one must not start a spinner or open touches under it.
            if (btnState() != state)
                return;
            if (state == ButtonState::Wait)
                waitingTip()->startAnimating();
            else
                setUserInteractionEnabled(state != ButtonState::CanNotBuy);
        });
    if (state == ButtonState::Wait)
        setUserInteractionEnabled(false);
}

} // namespace pelio
