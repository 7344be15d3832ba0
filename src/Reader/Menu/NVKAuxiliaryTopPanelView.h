#pragma once

#include "Platform/Ui/View.h"

namespace pelio {

class EKOButton;
class EKOImageView;
class EKOLabel;
class EKOThemeManager;
class NVKAuxiliaryViewControllerDelegate;

// The overlay's top bar: back, the book's title, listening and more.
class NVKAuxiliaryTopPanelView : public View {
public:
    // From the right edge to the middle of the listening button.
    static constexpr double kAudioButtonInset = 75;

    NVKAuxiliaryTopPanelView(const QRectF& frame, const EKOThemeManager& theme,
                             NVKAuxiliaryViewControllerDelegate& delegate);

    // An empty title is ignored.
    void setBookTitle(const QString& title);

    bool isViewHiddenOrWillHide() const;

    // The listening button pulses, and then gets its novelty mark unless it has ever been used.
    void topViewAudioBookButtonTwinkeNew();

private:
    void showTwinkeNew();
    void playAudioBookClick();

    const EKOThemeManager& m_theme;
    double m_restingTop;
    EKOLabel* m_titleLabel;
    EKOButton* m_audioButton;
    QPointer<View> m_audioNewMark;
};

} // namespace pelio
