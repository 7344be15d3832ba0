#pragma once

#include "Platform/Ui/Animation.h"

#include <numbers>

namespace pelio {

class View;

// Ease-out animations that keep their end value, and the two steps by which a screen makes room for a sheet. The
// tuning of those steps can be changed, for the whole app, through the one manager.
class PLVAnimationManager {
public:
    // Told YES once both steps are over, however they ended.
    using Completion = std::function<void(bool finished)>;

    static PLVAnimationManager& sharedInstance();

    Duration MultiWindows_Animation_Rotate_Time() const { return m_rotateTime; }
    void setMultiWindows_Animation_Rotate_Time(Duration time) { m_rotateTime = time; }
    Duration MultiWindows_Animation_Move_Time() const { return m_moveTime; }
    void setMultiWindows_Animation_Move_Time(Duration time) { m_moveTime = time; }
    // The viewer's distance from the screen, in points.
    double MultiWindows_Animation_Prospective() const { return m_prospective; }
    void setMultiWindows_Animation_Prospective(double distance) { m_prospective = distance; }
    double MultiWindows_Animation_Angle() const { return m_angle; }
    void setMultiWindows_Animation_Angle(double radians) { m_angle = radians; }
    // How far the sunken view moves down; below 0 it moves up.
    double MultiWindows_Animation_Top_Margin() const { return m_topMargin; }
    void setMultiWindows_Animation_Top_Margin(double points) { m_topMargin = points; }

    // The angle by which the shelf tips away.
    double bookShelfRotateValue() const { return m_angle; }

    // `beginTime` counts from the moment the animation is added to a view.
    static Animation scaleSizeAnimationWithBeginTime(Duration beginTime, Duration duration, double from, double to);
    static Animation rotationAnimationWithBeginTime(Duration beginTime, Duration duration, double from, double to);
    static Animation alphaAnimationWithBeginTime(Duration beginTime, Duration duration, double from, double to);
    static Animation boardWidthAnimationWithBeginTime(Duration beginTime, Duration duration, double from, double to);
    // Where the view's anchor point lies in its superview.
    static Animation positionAnimationWithBeginTime(Duration beginTime, Duration duration, QPointF from, QPointF to);

    // The view tips backwards about its bottom edge and then sinks back, with black around it.
    void hiddenViewAnimationWithLayer(View* view, double rotateAngle, Completion completion = {}) const;
    // The same way in reverse.
    void showViewAnimationWithLayer(View* view, double rotateAngle, Completion completion = {}) const;

private:
    PLVAnimationManager() = default;

    Duration m_rotateTime{240};
    Duration m_moveTime{240};
    double m_prospective = 500;
    double m_angle = std::numbers::pi / 18;
    double m_topMargin = -22;
};

} // namespace pelio
