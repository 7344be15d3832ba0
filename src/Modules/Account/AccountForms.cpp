/*
 * Builds the input boxes of the account screens, checks a new password, and shows mistakes. An
 * error shakes the field and then goes through showAlertTip() to the one shared alert view, which
 * dismissAlertTip() clears for whichever screen put the notice up.
 */
#include "Modules/Account/AccountForms.h"

#include "Platform/Ui/Animation.h"
#include "Platform/Ui/Fonts.h"
#include "Platform/Ui/Screen.h"
#include "Shared/Alerts/PLVCustomUserAlertView.h"
#include "Shared/Theme/PLVAppThemeManager.h"

namespace pelio {

namespace {

constexpr double kFieldLeft = 10;
constexpr double kCornerRadius = 6;
constexpr double kShakeDistance = 2;
// Three quick swings in 0.26 s.
constexpr Duration kShakeSwing{87};
constexpr int kShakeSwings = 3;

} // namespace

void styleInputField(TextField* field, const QString& placeholder) {
    field->setFont(boldSystemFont(16));
    field->setTextColor(Qt::black);
    field->setTintColor(themeColor("AppCommonThemeColor", 1));
    field->setPlaceholder(placeholder);
    field->setPlaceholderColor(themeColor("TextFieldPlaceHolderColor", 1));
    field->setClearButton(TextField::ClearButton::WhileEditing);
}

TextField* addInputBox(View* parent, const QRectF& frame, const QString& placeholder, double rightRoom) {
    auto* box = parent->add<View>(frame);
    box->setBackgroundColor(Qt::white);
    box->setBorder(hairline(), themeColor("UserInputViewBorderColor", 1));
    box->setCornerRadius(kCornerRadius);

    // The field is a sibling of the box, not its child, so its frame is in the parent's
    // coordinates. A box at x 20 that is 280 wide, with a rightRoom of 10, gives a field at x 30
    // that is 260 wide.
    const QRectF fieldFrame(frame.x() + kFieldLeft, frame.y() + hairline(), frame.width() - kFieldLeft - rightRoom,
                            frame.height() - 2 * hairline());
    auto* field = parent->add<TextField>(fieldFrame);
    styleInputField(field, placeholder);
    return field;
}

QString passwordProblem(const QString& password) {
    constexpr qsizetype kShortest = 6;
    constexpr qsizetype kLongest = 16;
    // The empty case must come first: front() and back() below need at least one character.
    if (password.isEmpty())
        return "StringLoginPasswordNilError";
    // Sizes are in UTF-16 units, so an emoji outside the basic plane counts as two. 5 units are
    // too short, 6 and 16 pass, 17 are too long.
    if (password.size() < kShortest)
        return "StringReginsterPasswordLendthError";
    if (password.size() > kLongest)
        return "StringReginsterPasswordLendthMaxError";
    // A plain space is refused anywhere, other white space just at the ends: a tab in the middle
    // passes.
    if (password.contains(u' ') || password.front().isSpace() || password.back().isSpace())
        return "StringReginsterPasswordSpaceError";
    return {};
}

void showAlertTip(ViewController* screen, const QString& text) {
    PLVCustomUserAlertView::shareInstance().showAlert(text, screen);
}

void dismissAlertTip() {
    PLVCustomUserAlertView::shareInstance().disMissAlert();
}

void showTextFieldError(ViewController* screen, View* field, const QString& text) {
    const QPointF center = field->position();
    // Position takes absolute points, so the swing is built around the present centre: a field at
    // x 100 moves between 98 and 102. The end value is not kept, which leaves the field where it
    // was.
    field->addAnimation(kShakeAnimationKey,
                        {.property = Property::Position,
                         .values = {center - QPointF(kShakeDistance, 0), center + QPointF(kShakeDistance, 0)},
                         .duration = kShakeSwing,
                         .curve = Curve::Linear,
                         .repeatCount = kShakeSwings,
                         .keepsEndValue = false});
    showAlertTip(screen, text);
}

} // namespace pelio
