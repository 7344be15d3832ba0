#pragma once

#include "Modules/Purchase/View/PLVBuyButton.h"

namespace pelio {

// The partner panel's confirm button. Its titles ("Buy", "Buying...", "Top up") are the app's own texts in the app's
// language, and its spinner keeps the place it was built in while the title slides aside.
class PLVMiguBuyButton : public PLVBuyButton {
public:
    using PLVBuyButton::PLVBuyButton;

    void setButtonState(ButtonState state, bool animated) override;
};

} // namespace pelio
