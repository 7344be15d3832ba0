#pragma once

#include "Platform/Ui/Dialog.h"

namespace pelio {

// Choices that slide up from the bottom. The buttons are numbered from the top: the red destructive one, the others,
// and cancel last. An empty title leaves its button out. A tap beside the sheet chooses cancel.
class ActionSheet : public Dialog {
public:
    ActionSheet(const QString& title, const QString& cancelTitle, const QString& destructiveTitle,
                const QStringList& otherTitles = {});

    int destructiveButtonIndex() const { return m_destructiveIndex; } // -1 without one

private:
    void enter() override;
    void arrive() override;
    void leave() override;

    View* addCard(double top);

    View* m_panel;
    int m_destructiveIndex = -1;
};

} // namespace pelio
