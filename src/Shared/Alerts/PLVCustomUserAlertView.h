#pragma once

#include "Platform/System/Clock.h"
#include "Platform/Ui/Label.h"
#include "Shared/Base/PLVUIView.h"

namespace pelio {

// The one-line notice under the top bar of the account screens. One strip serves them all, and it stays until it is
// dismissed or replaced.
class PLVCustomUserAlertView : public PLVUIView {
public:
    static constexpr double kModuleLeft = 15;
    static constexpr double kModuleHeight = 35;

    // Ask each time: the strip goes with a screen that is deleted while showing it, and is then made anew.
    static PLVCustomUserAlertView& shareInstance();

    // Fades out what is showing; 0.4 s after the call the new text fades in on the target.
    void showAlert(const QString& text, ViewController* target);
    // Also withdraws a notice that has not appeared yet.
    void disMissAlert();

    Label* alertLabel() const { return m_alertLabel; }

private:
    PLVCustomUserAlertView();

    void fadeOut();

    Label* m_alertLabel;
    Timer m_nextStep;
};

} // namespace pelio
