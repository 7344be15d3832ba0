#pragma once

#include "Platform/Ui/View.h"

namespace pelio {

class EKOButton;
class EKOLabel;
class EKOThemeManager;
class NVKAuxiliaryViewControllerDelegate;

// Names the chapter that a jump leads to, and offers the way back. It is hidden until it has a chapter to show.
class NVKAuxiliaryProgressView : public View {
public:
    NVKAuxiliaryProgressView(const QRectF& frame, const EKOThemeManager& theme,
                             NVKAuxiliaryViewControllerDelegate& delegate);

    void showProgressViewWithChapterTitle(const QString& title, double percent);
    void progressChapterReturnButtonEnabled(bool enabled);

private:
    EKOLabel* m_nameLabel;
    EKOLabel* m_positionLabel;
    EKOButton* m_returnButton;
};

} // namespace pelio
