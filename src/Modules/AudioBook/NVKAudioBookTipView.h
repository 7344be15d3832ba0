#pragma once

#include "Platform/System/Clock.h"
#include "Platform/Ui/View.h"

#include <functional>

namespace pelio {

class EKOThemeManager;
class PLVPanelView;

// A bubble that points at the listening button and tells a reader who has never tapped it that the book can be
// listened to. It covers the screen with a clear layer, springs out of the arrow's tip as a pop-out panel, shrinks back
// into it after three seconds, and the next touch takes it away.
class NVKAudioBookTipView : public View {
public:
    static constexpr double kPanelWidth = 142;
    static constexpr double kPanelHeight = 56;
    // From the bubble's left edge to the arrow: the middle.
    static constexpr double kArrowOffset = 71;
    // The panel's spring and shrink set their own pace; these are what they are asked for.
    static constexpr Duration kPopDuration = 180ms;
    static constexpr Duration kHideDuration = 120ms;
    static constexpr Duration kShownFor = 3s;

    // The point is where the arrow's tip touches, in the host's coordinates.
    NVKAudioBookTipView(const QRectF& frame, QPointF point, const EKOThemeManager& theme);

    void setFinishBlock(std::function<void(bool finished)> block) { m_finishBlock = std::move(block); }
    bool isShowFinished() const { return m_isShowFinished; }

    void showTipView();
    // Shrinks the bubble back; the finish block hears how that ended.
    void hideTipViewWithBlock();
    // Shrinks the bubble back, telling no one.
    void hideTipView();
    // Hides the bubble and takes the whole tip off the screen.
    void hideTipViewAtOnce();
    // Takes the tip off the screen this instant, its timed hide with it: the button it pointed at has been tapped.
    void dismiss();

protected:
    void touchBegan(const Touch& touch) override;

private:
    void shrink(std::function<void(bool)> done);

    // The panel's hide takes the view around it off the screen: this holder, while the clear layer stays.
    View* m_holder;
    PLVPanelView* m_popView;
    std::function<void(bool)> m_finishBlock;
    Timer m_timedHide;
    bool m_isSpread = false;
    bool m_isShowFinished = false;
    bool m_timedHideRan = false;
};

} // namespace pelio
