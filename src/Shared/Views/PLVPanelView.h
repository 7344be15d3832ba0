#pragma once

#include "Platform/System/Clock.h"
#include "Platform/Ui/View.h"

#include <QMarginsF>
#include <QPointer>

#include <functional>
#include <optional>

namespace pelio {

class ImageView;
class ScrollView;

enum class ScrollOrientation { None, Left, Right, Top, Bottom };

// What the views built on a panel may tell their owners. The panel itself tells nothing.
class PLVPanelViewDelegate {
public:
    virtual ~PLVPanelViewDelegate() = default;
};

// A small panel that springs out of a point, such as the tip of its arrow, and shrinks back into it.
class PLVPanelView : public View {
public:
    // The insets are taken and not kept: the views built on the panel lay out their own content.
    PLVPanelView(const QRectF& frame, const QMarginsF& edgesInset);

    // Needed before the first show. `position` is in the superview; `anchor` is the same spot as a share of the
    // panel's size, and may lie outside it.
    void configPointsWithPosition(QPointF position, QPointF anchor);

    bool isShow() const { return m_isShow; }
    void setIsShow(bool shown) { m_isShow = shown; }

    // The spring sets the pace, whatever the duration. `block` hears true only if the spring gets to its end.
    void showAnimateWithDuration(Duration duration, std::function<void(bool finished)> block = {});
    // `block` hears true only if the shrinking gets to its end. However it ends, it takes the panel's superview off
    // the screen (`removeFromSuperview`); the panel stays inside it.
    void hideAnimateWithDuration(Duration duration, std::function<void(bool finished)> block = {});
    void showPopViewWithDuration(Duration duration);
    void autoHideFinish(QObject*) {}

    // Kept for the views built on the panel; the panel itself neither sets nor reads them.
    QRectF panelFrame() const { return m_panelFrame; }
    std::optional<QMarginsF> panelInsets;
    QPointer<ImageView> bgView;
    std::optional<QPointF> aniPoint;
    std::optional<Duration> autoHideDuration;
    std::optional<Duration> autoResumeDuration;
    QPointer<ScrollView> panelScrollview;
    PLVPanelViewDelegate* delegate = nullptr;
    std::optional<ScrollOrientation> orientation;

private:
    void pinToAnchor();

    QRectF m_panelFrame;
    QPointF m_panelPosition;
    QPointF m_panelAnchorPoint;
    bool m_isShow = false;
    bool m_aniBlock = false;
};

} // namespace pelio
