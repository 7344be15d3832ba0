#pragma once

#include "Modules/SignIn/Pop/SignInPopBaseViewController.h"

#include <optional>

namespace pelio {

// The general alert of the sign-in game: an optional title and message and one or two buttons, with a close button in
// the corner. Set the fields, then show it; the block hears 0 for the first (or only) button and 1 for the second. The
// close button calls no block.
class PLVSignInAlertPopUp : public SignInPopBaseViewController {
public:
    std::optional<QString> titleString;
    std::optional<QString> messageString;
    std::optional<QString> action1Title;
    std::optional<QString> action2Title;
    std::function<void(int index)> actionBlock;
    SignInPopMsgAlign msgAlign = SignInPopMsgAlign::Center;

protected:
    void initContentInMainView() override;
};

// Tells that no magic water is left and offers more through a recharge.
class PLVRechargePopUp : public SignInPopBaseViewController {
public:
    PLVRechargePopUp(int remainCount, std::function<void()> actionBlock)
        : remainCount(remainCount), actionBlock(std::move(actionBlock)) {}

    int remainCount;
    std::function<void()> actionBlock;

protected:
    void initContentInMainView() override;
};

} // namespace pelio
