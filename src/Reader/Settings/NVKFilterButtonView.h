#pragma once

#include "Platform/Ui/View.h"

namespace pelio {

class EKOButton;
class EKOThemeManager;

// A title and, against the right edge, a row of buttons of which one is selected.
class NVKFilterButtonView : public View {
public:
    // Every tap is reported, also one on the selected button.
    NVKFilterButtonView(const QRectF& frame, const EKOThemeManager& theme, const QString& titleKey,
                        const QStringList& choiceKeys, int selected, std::function<void(int index)> chosen);

private:
    void select(int index);

    QList<EKOButton*> m_buttons;
};

} // namespace pelio
