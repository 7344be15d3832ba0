#pragma once

#include "Platform/Ui/Dialog.h"

namespace pelio {

// A message with buttons in the middle of the screen. The cancel button, if it has a title, is button 0 and the others
// follow in their order.
//
//     auto* alert = new AlertView(title, message, localized("StringCommonCancel"), {localized("StringDelete")});
//     alert->onClicked(this, [this](int index) { if (index == 1) deleteBook(); });
//     alert->show();
class AlertView : public Dialog {
public:
    AlertView(const QString& title, const QString& message, const QString& cancelTitle,
              const QStringList& otherTitles = {});

    QString message() const { return m_message; }
    // Shows it, and dismisses it with button 0 when the time is up.
    void showWithDuration(Duration duration);

private:
    void enter() override;
    void arrive() override;
    void leave() override;

    double addTexts();
    double addButtons(double top);

    QString m_message;
    View* m_panel;
};

} // namespace pelio
