/*
 * Builds a two-button dialog and shows it on a dark cover that it adds to the key window. The
 * constructor lays out the fixed areas, configAlertView fills them, and show and dismiss run
 * matching fades and scalings. The pointer to the cover also tells whether the dialog has been
 * shown, which both of them check.
 */
#include "Shared/Alerts/PLVAlertView.h"

#include "Platform/Ui/Colors.h"
#include "Platform/Ui/Screen.h"
#include "Shared/Pop/PLVPopSpringButton.h"
#include "Shared/Pop/PLVPopUitl.h"

#include <cmath>

namespace pelio {

namespace {

constexpr QColor kLineColor(0xe2, 0xe2, 0xe2);
constexpr double kButtonHeight = 44;
constexpr double kCoverAlpha = 0.37;
constexpr Duration kFadeDuration{200};
constexpr auto kScaleKey = "alertViewScale";

} // namespace

PLVAlertView::PLVAlertView(const QRectF& frame) : View(frame) {
    setBackgroundColor(Qt::white);
    setCornerRadius(12);
    setClipsToBounds(true);
    setBorder(hairline(), kLineColor);

    m_titleLabel =
        add<Label>(QRectF(0, 24, width(), 16), QString(), boldSystemFont(16), colorWithHex(0x333333), Qt::AlignCenter);
    m_contentView = add<View>(QRectF(0, 40, width(), 122));
    m_buttonView = add<View>(QRectF(0, height() - kButtonHeight, width(), kButtonHeight));
    m_buttonView->add<View>(QRectF(0, 0, width(), hairline()))->setBackgroundColor(kLineColor);
}

void PLVAlertView::configAlertView(const QString& title, View* content, const QString& cancelButtonText,
                                   const QString& sureButtonText, Block cancelBlock, Block sureBlock) {
    m_titleLabel->setText(title);
    if (content)
        m_contentView->addSubview(content);

    const double middle = width() / 2;
    // The block runs before the dialog closes. If it calls dismiss itself, the call after it does
    // nothing.
    addButton(0, cancelButtonText, [this, cancelBlock = std::move(cancelBlock)] {
        if (cancelBlock)
            cancelBlock();
        dismiss();
    });
    addButton(middle, sureButtonText, std::move(sureBlock));
    // Cutting off the fraction puts the line on a whole point: a width of 275 gives 137 instead of
    // 137.5.
    m_buttonView->add<View>(QRectF(std::trunc(middle), 0, hairline(), kButtonHeight))->setBackgroundColor(kLineColor);
}

void PLVAlertView::addButton(double x, const QString& title, Block action) {
    auto* button = m_buttonView->add<PLVPopSpringButton>(QRectF(x, 0, width() / 2, kButtonHeight));
    button->setTitle(title);
    button->setFont(systemFont(16));
    button->setTitleColor(kAccentColor);
    if (action)
        button->onClick(std::move(action));
}

void PLVAlertView::show() {
    Window* window = Screen::sharedInstance().keyWindow();
    if (!window || m_coverView)
        return;

    m_coverView = window->add<View>(screenBounds());
    m_coverView->setBackgroundColor(withAlpha(Qt::black, 0));
    m_coverView->addSubview(this);
    m_coverView->arriveAsked();
    addAnimation(kScaleKey, PLVPopUitl::PopAnimationScaleFrom90To100Animation());
    animate(kFadeDuration, [this] { m_coverView->setBackgroundColor(withAlpha(Qt::black, kCoverAlpha)); });
}

void PLVAlertView::dismiss() {
    // The exchange sets the flag and returns its old value, so just the first call goes on.
    if (std::exchange(m_closing, true))
        return;
    // A dialog that was never shown has no cover to fade, so it is discarded directly.
    if (!m_coverView) {
        discard();
        return;
    }

    // The buttons must not run their blocks again during the 200 ms of the fade.
    setUserInteractionEnabled(false);
    addAnimation(kScaleKey, PLVPopUitl::PopAnimationScaleFrom100To90Animation());
    animate(
        kFadeDuration, [this] { m_coverView->setBackgroundColor(withAlpha(Qt::black, 0)); }, this,
        [this](bool) { m_coverView->discard(); });
}

} // namespace pelio
