/*
 * Answers a wrong input with a shake of the field and a notice from the shared alert view; the
 * notice can also be shown or dismissed by itself.
 */
#include "Modules/Account/AccountInputErrors.h"

#include "App/Shared/Alerts/PLVCustomUserAlertView.h"
#include "Platform/Ui/Animation.h"
#include "Platform/Ui/View.h"

namespace pelio {

namespace {

constexpr double kShakeDistance = 2;
// Three quick beats, each there and back.
constexpr Duration kShakeBeat{87};
constexpr int kShakeBeats = 3;

} // namespace

void showTextFieldError(View& field, const QString& message, ViewController& screen) {
    // TranslationX is an offset, so the field's own position is not needed. With the way back, a
    // beat lasts 174 ms, and the three take about half a second.
    field.addAnimation("shake", {.property = Property::TranslationX,
                                 .values = {-kShakeDistance, kShakeDistance},
                                 .duration = kShakeBeat,
                                 .repeatCount = kShakeBeats,
                                 .autoreverses = true,
                                 .keepsEndValue = false});
    showAlertTip(message, screen);
}

void showAlertTip(const QString& message, ViewController& screen) {
    PLVCustomUserAlertView::shareInstance().showAlert(message, &screen);
}

void dismissAlertTip() {
    PLVCustomUserAlertView::shareInstance().disMissAlert();
}

} // namespace pelio
