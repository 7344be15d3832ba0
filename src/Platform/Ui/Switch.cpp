/*
 * Shows a value as a knob on a coloured track and changes it by a tap or a slide. m_on is the
 * settled value, while m_slidTo holds the side to which the finger has brought the knob. show()
 * displays a side without touching either, so a slide settles only in touchEnded and can be taken
 * back by touchCancelled.
 */
#include "Platform/Ui/Switch.h"

#include "Platform/Ui/Animation.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/Gestures.h"

namespace pelio {
namespace {

constexpr QSizeF kSize(51, 31);
constexpr double kRim = 2;
constexpr double kKnobSize = kSize.height() - 2 * kRim;

} // namespace

Switch::Switch(QPointF origin) : Control({origin, kSize}), m_onColor(kAccentColor) {
    m_track = add<View>(bounds());
    m_track->setUserInteractionEnabled(false);
    m_track->setCornerRadius(kSize.height() / 2);

    m_knob = m_track->add<View>(QRectF(kRim, kRim, kKnobSize, kKnobSize));
    m_knob->setBackgroundColor(Qt::white);
    m_knob->setCornerRadius(kKnobSize / 2);
    m_knob->setShadow({.color = QColor(0, 0, 0, 50), .radius = 2, .offset = {0, 1.5}});
    m_thumb = m_knob->add<ImageView>(m_knob->bounds());
    m_thumb->setContentMode(ContentMode::AspectFill);
    m_thumb->setClipsToBounds(true);
    m_thumb->setCornerRadius(kKnobSize / 2);
    show(false, false);
}

void Switch::setOn(bool on, bool animated) {
    if (std::exchange(m_on, on) != on)
        show(on, animated);
}

void Switch::setOnColor(const QColor& color) {
    m_onColor = color;
    show(m_on, false);
}

void Switch::setOffColor(const QColor& color) {
    m_offColor = color;
    show(m_on, false);
}

void Switch::setThumbImage(const QImage& image) {
    m_thumb->setImage(image);
}

QImage Switch::thumbImage() const {
    return m_thumb->image();
}

void Switch::show(bool on, bool animated) {
    const auto change = [&] {
        m_track->setBackgroundColor(on ? m_onColor : m_offColor);
        // The knob is 31 - 4 = 27 wide, so it stands at 51 - 2 - 27 = 22 when on and at 2 when
        // off.
        m_knob->setX(on ? kSize.width() - kRim - kKnobSize : kRim);
    };
    if (animated)
        animate({.duration = 200ms, .curve = Curve::EaseOut, .allowsTouches = true}, change);
    else
        change();
}

void Switch::controlStateChanged() {
    m_track->setAlpha(isEnabled() ? 1 : 0.5);
}

void Switch::touchMoved(const Touch& touch) {
    Control::touchMoved(touch);
    const double slide = touch.translation().x();
    // An empty m_slidTo equals neither side, so the first move beyond the slop starts a slide in
    // either direction. After that only a move beyond the slop on the other side of the starting
    // point changes it.
    if (!isEnabled() || std::abs(slide) < kTouchSlop || m_slidTo == (slide > 0))
        return;
    m_slidTo = slide > 0;
    show(*m_slidTo, true);
}

void Switch::touchEnded(const Touch& touch) {
    // The highlight is read before the base call, which may change it. A slide decides the side by
    // itself; without one, a highlighted switch flips.
    const bool on = std::exchange(m_slidTo, {}).value_or(isHighlighted() ? !m_on : m_on);
    Control::touchEnded(touch);
    // Sliding over and back again ends on the old value and sends nothing.
    if (isEnabled() && on != m_on) {
        setOn(on, true);
        emit toggled(on);
    }
}

void Switch::touchCancelled(const Touch& touch) {
    Control::touchCancelled(touch);
    if (std::exchange(m_slidTo, {}))
        show(m_on, true);
}

// A list may still scroll from a switch, until the knob has begun to slide.
bool Switch::allowsGesture(const Gesture& gesture) const {
    return !m_slidTo && Control::allowsGesture(gesture);
}

} // namespace pelio
