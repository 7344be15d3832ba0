#pragma once

#include "Platform/Ui/View.h"

namespace pelio {

class EKOThemeManager;

// Covers the first page ever opened and names the three tap zones. A tap or a key makes it fade away.
class FirstUseGuideView : public View {
public:
    explicit FirstUseGuideView(const EKOThemeManager& theme);

protected:
    bool keyPressed(Qt::Key key) override;

private:
    void addCaption(const EKOThemeManager& theme, const QString& imageName, const QString& textKey, double centerX,
                    double room, int lines);
    void fadeAway();
};

} // namespace pelio
