#pragma once

#include <QObject>

namespace pelio {

// The soft keyboard, as screens hear of it: it comes up when a text input takes the focus and goes down when no input
// has it any more. A desktop has no keyboard on the screen, so its height is a setting ("softKeyboardHeight" in the
// user defaults, in points), 0 unless a phone or a test sets one.
class Keyboard : public QObject {
    Q_OBJECT

public:
    static Keyboard& shared();

    double height() const;
    void setHeight(double height);
    bool isShown() const { return m_shown; }

    // From the text inputs.
    void inputFocusChanged(bool focused);

signals:
    void willShow(double height);
    void didShow(double height);
    void willHide();

private:
    Keyboard() = default;

    int m_focusedInputs = 0;
    bool m_shown = false;
};

} // namespace pelio
