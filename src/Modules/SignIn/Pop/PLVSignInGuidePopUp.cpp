/*
 * Builds the guide card by its type and keeps track of which button acted. A tap runs act(), which
 * sets the index for the length of the block and turns it to Closed before the base's dismissal
 * runs the close block. A dismissal from elsewhere, such as the close button, skips the action
 * block and goes straight to Closed. The base then calls dismissAnimation(), whose completion
 * takes the card off the screen.
 */
#include "Modules/SignIn/Pop/PLVSignInGuidePopUp.h"

#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Animation.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/Pictures.h"
#include "Shared/Toast/PLVToastManager.h"

#include <QFileInfo>

namespace pelio {
namespace {

constexpr Duration kClosing = 280ms;

// The given file counts only for the Water type, and only if it exists and decodes; otherwise the
// bundled seed is shown. A picture 195 pixels wide with "@3x" in its path measures 195 / 3 = 65
// points.
QImage seedPicture(int type, const QString& path) {
    if (type == static_cast<int>(SignInGuideTypeEnum::Water) && !path.isEmpty() && QFileInfo(path).isFile()) {
        QImage image(path);
        if (!image.isNull()) {
            // Bundle pictures are drawn at twice or three times their size in points.
            image.setDevicePixelRatio(path.contains("@3x") ? 3 : 2);
            return image;
        }
    }
    return picture("calendar_prize_popup_seed");
}

} // namespace

void PLVSignInGuidePopUp::initContentInMainView() {
    View* card = contentView();
    const bool firstTime = type == static_cast<int>(SignInGuideTypeEnum::FirstTime);
    const bool water = type == static_cast<int>(SignInGuideTypeEnum::Water);
    initCloseButton();
    initTopIcon(seedPicture(type, imagePath));
    topIcon()->setContentMode(ContentMode::AspectFit);
    topIcon()->setShadow({.radius = 1});

    // The icon's own frame, as if it stood in the card.
    initTitle(topIcon()->bottom() + 11,
              localized(firstTime ? "StringSigninGuideDefaultTitle" : "StringSigninGuideWaterTitle"));
    // The icon ends at (104 - 65) / 2 + 65 = 84.5 in its background, so the title began at 95.5.
    double bottom = titleLabel()->bottom();
    if (firstTime) {
        Label* message = initMessage(localized("StringSigninGuideDefaultMessage"), bottom + 10, textColor(),
                                     SignInPopMsgAlign::Center);
        message->setName("signIn.pop.message");
        card->addSubview(message);
        setMessageLabel(message);
        bottom = message->bottom();
    }
    // The empty action makes the base attach no handler, which leaves the tap to the one below.
    initActionButton(bottom + 20,
                     localized(firstTime ? "StringSigninGuideDefaultAction" : "StringSigninGuideWaterAction"), {});
    Button* main = actionButton();
    main->setName("signIn.guide.main");
    // The base's button would dismiss at once; this one first needs the network.
    main->onClick([this] {
        if (isDismissing())
            return;
        // Checked before act(), so that offline the block isn't called and the card stays open.
        if (!PLVNetWorkManager::isReachable())
            return PLVToastManager::showNotReachableErrorToastInView(view());
        act(Main);
    });
    bottom = main->bottom();
    if (water) {
        m_action2Button = card->add<Button>(QRectF((card->width() - 180) / 2, bottom + 20, 180, 14));
        m_action2Button->setName("signIn.guide.stop");
        m_action2Button->setTitle(localized("StringSigninGuideWaterNotNotice"));
        m_action2Button->setFont(appFont(14));
        m_action2Button->setTitleColor(textColor());
        m_action2Button->onClick([this] {
            if (!isDismissing())
                act(StopInviting);
        });
        bottom = m_action2Button->bottom();
    }
    updateContentHeight(bottom + 20);
}

// The block can read from the index which button called it. If the block dismisses the card
// itself, the base's guard turns the last call into nothing.
void PLVSignInGuidePopUp::act(int action) {
    if (actionBlock) {
        m_actionIndex = action;
        actionBlock(action);
    }
    m_actionIndex = Closed;
    SignInPopBaseViewController::dismissPopUp();
}

void PLVSignInGuidePopUp::dismissPopUp() {
    if (isDismissing())
        return;
    m_actionIndex = Closed;
    SignInPopBaseViewController::dismissPopUp();
}

void PLVSignInGuidePopUp::dismissAnimation(std::function<void()> completion) {
    if (!mainWindow())
        return;
    animate(
        kClosing,
        [this] {
            mainWindow()->setAlpha(0);
            mainWindow()->setScale(0.9);
            if (coverView())
                coverView()->setBackgroundColor(colorWithHex(0x000000, 0));
        },
        this);
    // The base hands over its removal step as the completion, so it has to run when the fade is
    // over, here after the same 280 ms.
    after(kClosing, this, std::move(completion));
}

} // namespace pelio
