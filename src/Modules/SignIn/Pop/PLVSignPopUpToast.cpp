/*
 * Turns the base card into a narrow toast sized to its text, and into a loading toast whose dots
 * change. loadView() lets the base build its card first and then reshapes it; showing goes through
 * the virtual present(), where the loading toast starts its dots. The timed form then sets a timer
 * that ends in dismissPopUp(), and the loading toast's override stops the dots on the way.
 */
#include "Modules/SignIn/Pop/PLVSignPopUpToast.h"

#include "Platform/System/Resources.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/StyledText.h"
#include "Shared/Navigator.h"

#include <cmath>

namespace pelio {
namespace {

constexpr double kToastFrameWidth = 190;
constexpr double kToastInset = 25;
constexpr double kAboveCentre = 30;
constexpr Duration kDotsInterval = 1s;

QFont toastFont() {
    return namedFont("FZMiaoWuS-R-GB", 14);
}

} // namespace

void PLVSignPopUpToast::loadView() {
    SignInPopBaseViewController::loadView();
    // updateContentWidth() adds the padding on both sides again, which makes the whole card 190
    // wide.
    updateContentWidth(kToastFrameWidth - 2 * kHoriPadding);
    dropCover();

    View* card = contentView();
    const double width = card->width() - 2 * kTextMargin;
    auto* label = card->add<Label>(QRectF(kTextMargin, kToastInset, width, card->height() - kToastInset));
    label->setName("signIn.toast.text");
    label->setFont(toastFont());
    label->setTextColor(titleColor());
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setNumberOfLines(0);
    label->setText(toastStr);
    const QSizeF size = label->sizeThatFits(QSizeF(width, kUnbounded));
    label->setSize(QSizeF(std::min(size.width(), width), size.height()));
    label->setCenterX(card->width() / 2);
    setTitleLabel(label);
    updateContentHeight(label->bottom() + kToastInset);

    // Taps go through to the screen beneath.
    view()->setUserInteractionEnabled(false);
    // This has to follow updateContentHeight(), which puts the card back in the middle of the
    // screen.
    mainWindow()->setCenterY(screenHeight() / 2 - kAboveCentre);
}

void PLVSignPopUpToast::present(ViewController* target) {
    if (target)
        showPopUpOnViewController(target);
    else
        SignInPopBaseViewController::showPopUp();
}

void PLVSignPopUpToast::showPopUp(double seconds, ViewController* target) {
    present(target);
    // A time that is no finite number of seconds closes the toast at once rather than never.
    const double wait = std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0;
    m_dismissal = after(fromSeconds(wait), this, [this] { dismissPopUp(); });
}

PLVSignPopUpToastLoading::PLVSignPopUpToastLoading()
    : prefixStr(localized("StringSigninLoading")), tips{"   ", ".  ", ".. ", "..."} {}

// The last ending sizes the card, so it should be the widest. The list must not be empty, as
// last() needs an element.
void PLVSignPopUpToastLoading::loadView() {
    toastStr = prefixStr + tips.last();
    PLVSignPopUpToast::loadView();
    // The text with three dots is centred; the other endings start at the same place, so the prefix never moves.
    Label* label = titleLabel();
    const double width = StyledText{.text = toastStr, .font = toastFont()}.size().width();
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWidth(std::max(label->width(), width));
    label->setX((contentView()->width() - width) / 2);
}

void PLVSignPopUpToastLoading::present(ViewController* target) {
    PLVSignPopUpToast::present(target);
    // Over a controller of the caller's the text keeps its three dots.
    if (!target)
        m_dots = every(kDotsInterval, this, [this] { updateToast(); });
}

void PLVSignPopUpToastLoading::showPopUp() {
    present(nullptr);
}

// The first tick shows entry 0; with the four default endings the index then runs 1, 2, 3 and back
// to 0. Only the label changes, while toastStr keeps the full text.
void PLVSignPopUpToastLoading::updateToast() {
    if (Label* label = titleLabel())
        label->setText(prefixStr + tips.value(m_index));
    m_index = (m_index + 1) % static_cast<int>(tips.size());
}

void PLVSignPopUpToastLoading::dismissPopUp() {
    // Stopped first, so the text stands still while the card closes.
    m_dots.cancel();
    PLVSignPopUpToast::dismissPopUp();
}

} // namespace pelio
