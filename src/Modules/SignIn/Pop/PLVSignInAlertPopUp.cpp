/*
 * Stacks the content of two cards from top to bottom: an alert made of whichever optional texts
 * were set, and a recharge notice with fixed texts. Both methods start a piece below the bottom
 * edge of the one before and end by fitting the card to the last edge, so a new piece has to go in
 * at its place in that chain. The fields are read while the content is built, so texts and count
 * must be set before the view loads.
 */
#include "Modules/SignIn/Pop/PLVSignInAlertPopUp.h"

#include "Platform/System/Resources.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/Label.h"

namespace pelio {
namespace {

constexpr double kTitleTop = 24;
constexpr double kMessageGap = 11;
constexpr double kMessageTopAlone = 29;
constexpr double kButtonGap = 21;
constexpr double kButtonTopAlone = 24;
constexpr double kBottomMargin = 19;
constexpr double kSeparatorGap = 18;
// The title's key word, which our texts put there.
constexpr TextRange kRechargeTitleHighlight{8, 2};

} // namespace

void PLVSignInAlertPopUp::initContentInMainView() {
    initCloseButton();
    double bottom = 0;
    if (titleString) {
        initTitle(kTitleTop, *titleString);
        bottom = titleLabel()->bottom();
    }
    if (messageString) {
        // initMessage() only makes and sizes the label; adding it to the card and registering it
        // are left to the caller.
        Label* message =
            initMessage(*messageString, bottom > 0 ? bottom + kMessageGap : kMessageTopAlone, textColor(), msgAlign);
        message->setName("signIn.pop.message");
        contentView()->addSubview(message);
        setMessageLabel(message);
        bottom = message->bottom();
    }
    if (action1Title || action2Title) {
        const double top = bottom > 0 ? bottom + kButtonGap : kButtonTopAlone;
        // The block is read at the tap, not now, so it may still be set once the card is built.
        const auto act = [this](int index) {
            return [this, index] {
                if (actionBlock)
                    actionBlock(index);
            };
        };
        // A second title without a first gives one button, and that button reports 0.
        if (action1Title && action2Title)
            initTwoActionButtons(top, *action1Title, act(0), *action2Title, act(1));
        else
            initActionButton(top, action1Title.value_or(action2Title.value_or(QString())), act(0));
        bottom = actionButton()->bottom();
    }
    // With no texts and one button, the button spans 24 to 61, so the content is 61 + 19 = 80
    // high.
    updateContentHeight(bottom + kBottomMargin);
}

void PLVRechargePopUp::initContentInMainView() {
    initCloseButton();
    initTitle(kTitleTop, localized("StringSigninNoWaterGetTipTitle"), {kRechargeTitleHighlight});

    Label* message = initMessage(localized("StringSigninNoWaterGetTipContentPrefix") + QString::number(remainCount) +
                                     localized("StringSigninNoWaterGetTipContentSuffix"),
                                 titleLabel()->bottom() + kMessageGap, textColor(), SignInPopMsgAlign::Center);
    message->setName("signIn.pop.message");
    contentView()->addSubview(message);
    setMessageLabel(message);

    initActionButton(message->bottom() + kButtonGap, localized("StringSigninNoWaterGetTipRightButton"), [this] {
        if (actionBlock)
            actionBlock();
    });

    auto* separator =
        contentView()->add<View>(QRectF(20, actionButton()->bottom() + kSeparatorGap, contentView()->width() - 40, 1));
    separator->setBackgroundColor(colorWithHex(0xd9c6ba));

    Label* moreTitle = initMessage(localized("StringSigninNoWaterMoreTipTitle"), separator->bottom() + kSeparatorGap,
                                   titleColor(), SignInPopMsgAlign::Left);
    // The texts below the line aren't registered, so the message label stays the one above the
    // button.
    contentView()->addSubview(moreTitle);
    Label* moreText = initMessage(localized("StringSigninNoWaterMoreTipContent"), moreTitle->bottom() + kMessageGap,
                                  textColor(), SignInPopMsgAlign::Left);
    contentView()->addSubview(moreText);
    updateContentHeight(moreText->bottom() + kBottomMargin);
}

} // namespace pelio
