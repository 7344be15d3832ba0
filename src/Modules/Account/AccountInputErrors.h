#pragma once

#include <QString>

namespace pelio {

class View;
class ViewController;

// How the account screens answer a wrong input: the field shakes and the notice line under the bar says why. The
// notice replaces the one before it and stays until the next edit dismisses it.
void showTextFieldError(View& field, const QString& message, ViewController& screen);
// The notice without the shake, for what the server refused.
void showAlertTip(const QString& message, ViewController& screen);
void dismissAlertTip();

} // namespace pelio
