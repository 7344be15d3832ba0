#pragma once

#include "Platform/Ui/TextField.h"

// What the account screens share: their input boxes, and the way they point out a mistake.
namespace pelio {

class ViewController;

// A white rounded box at `frame` with one line to type in. The field's frame leaves `rightRoom` free for a button.
TextField* addInputBox(View* parent, const QRectF& frame, const QString& placeholder, double rightRoom = 10);
// The look of a field in such a box, for fields that are laid out by hand.
void styleInputField(TextField* field, const QString& placeholder);

// The one-line notice under the bar: the old one fades out, and the text comes in on `screen` 0.4 s later.
void showAlertTip(ViewController* screen, const QString& text);
void dismissAlertTip();
// Shakes the field a little, then shows the text as above.
void showTextFieldError(ViewController* screen, View* field, const QString& text);
// The key of the text that tells what is wrong with a new password, or empty when it will do: 6 to 16 UTF-16 units,
// no space, and nothing at either end that a login would trim away.
QString passwordProblem(const QString& password);

// The shake alone, under this key.
inline const QString kShakeAnimationKey = QStringLiteral("account.shake");

} // namespace pelio
