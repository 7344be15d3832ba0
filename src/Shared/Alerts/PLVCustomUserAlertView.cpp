#include "Shared/Alerts/PLVCustomUserAlertView.h"

#include "Platform/Ui/Animation.h"
#include "Platform/Ui/ViewController.h"
#include "Shared/Theme/PLVAppThemeManager.h"

namespace pelio {

namespace {

constexpr double kTop = 74;
constexpr double kTextInset = 6;
constexpr Timing kFade{.duration = 400ms, .allowsTouches = true};

} // namespace

PLVCustomUserAlertView& PLVCustomUserAlertView::shareInstance() {
    static QPointer<PLVCustomUserAlertView> strip;
    if (!strip)
        strip = new PLVCustomUserAlertView;
    return *strip;
}

PLVCustomUserAlertView::PLVCustomUserAlertView()
    : PLVUIView({kModuleLeft, kTop, screenWidth() - 2 * kModuleLeft, kModuleHeight}) {
    const QColor ink = themeColor("UserAlertViewBorderColor", 1);
    setName("noticeLine");
    setBackgroundColor(themeColor("UserAlertViewBgColor", 1));
    setBorder(1, ink);
    setCornerRadius(3);
    // The text keeps clear of the frame, shrinking a little first if it must.
    m_alertLabel =
        add<Label>(bounds().adjusted(kTextInset, 0, -kTextInset, 0), QString(), appFont(14), ink, Qt::AlignCenter);
    m_alertLabel->setMinimumScale(0.8);
}

void PLVCustomUserAlertView::showAlert(const QString& text, ViewController* target) {
    fadeOut();
    m_nextStep = after(kFade.duration, this, [this, text, target = QPointer(target)] {
        removeFromSuperview();
        m_alertLabel->setText(text);
        if (!target)
            return;

        setAlpha(0);
        target->view()->addSubview(this);
        animate(kFade, [this] { setAlpha(1); });
    });
}

void PLVCustomUserAlertView::disMissAlert() {
    fadeOut();
    m_nextStep = after(kFade.duration, this, [this] { removeFromSuperview(); });
}

void PLVCustomUserAlertView::fadeOut() {
    // The screen that it leaves may be deleted meanwhile, and must not take the next notice with it.
    setParent(processOwner());
    animate(kFade, [this] { setAlpha(0); });
}

} // namespace pelio
