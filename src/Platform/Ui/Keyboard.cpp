/*
 * Tells screens when the soft keyboard comes and goes by counting the text inputs that hold the
 * focus, and reads its height from a user setting.
 */
#include "Platform/Ui/Keyboard.h"

#include "Platform/System/Queues.h"
#include "Platform/System/UserDefaults.h"

namespace pelio {
namespace {

const QString kHeightSetting = "softKeyboardHeight";

} // namespace

Keyboard& Keyboard::shared() {
    static auto* keyboard = new Keyboard;
    return *keyboard;
}

double Keyboard::height() const {
    return std::max(0.0, UserDefaults::value(kHeightSetting).toDouble());
}

void Keyboard::setHeight(double height) {
    UserDefaults::setValue(kHeightSetting, height);
}

void Keyboard::inputFocusChanged(bool focused) {
    m_focusedInputs = std::max(0, m_focusedInputs + (focused ? 1 : -1));
    if (focused && !std::exchange(m_shown, true)) {
        emit willShow(height());
        emit didShow(height());
    }
    // The focus passing from one input to the next leaves the keyboard up.
    if (!focused) {
        // The check is queued: losing the focus takes the count from 1 to 0, but if a next input
        // brings it back to 1 before this runs, willHide is not sent.
        onMain(this, [this] {
            if (m_focusedInputs == 0 && std::exchange(m_shown, false))
                emit willHide();
        });
    }
}

} // namespace pelio
