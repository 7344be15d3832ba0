/*
 * Turns a horizontal touch position into a value from 0 to 1, and lays out a thumb and two pieces
 * of track from that value. thumbRect is the one mapping between value and place: layout, the test
 * for a touch on the thumb and slideTo go through it, so an override changes them together. A
 * touch stores a grip when it begins, moves the thumb relative to that grip, and clears it when it
 * ends or is cancelled.
 */
#include "Platform/Ui/Slider.h"

#include "Platform/Ui/Colors.h"
#include "Platform/Ui/ImageView.h"

namespace pelio {
namespace {

constexpr double kTrackThickness = 2;
constexpr double kKnobSize = 24;
constexpr double kGripAllowance = 8; // a finger this near the thumb takes it where it is
constexpr double kTouchAllowance = 10;

} // namespace

Slider::Slider(const QRectF& frame) : Control(frame) {
    setTouchMargins({0, kTouchAllowance, 0, kTouchAllowance});
    m_maximumTrack = add<View>();
    m_minimumTrack = add<View>();
    for (View* track : {m_maximumTrack, m_minimumTrack}) {
        track->setUserInteractionEnabled(false);
        track->setCornerRadius(kTrackThickness / 2);
    }
    m_thumb = add<ImageView>();
    setMinimumTrackColor(kAccentColor);
    setMaximumTrackColor(colorWithHex(0xd8d8da));
    setThumbImage({});
}

void Slider::setValue(double value) {
    // std::clamp lets NaN through, because comparisons with NaN are false, so NaN is turned into 0
    // first.
    m_value = std::isnan(value) ? 0 : std::clamp(value, 0.0, 1.0);
    layoutSubviews();
}

void Slider::setThumbImage(const QImage& image, ControlState state) {
    if (image.isNull() && state != ControlState::Normal)
        m_thumbImages.erase(state);
    else
        m_thumbImages[state] = image;
    showThumb();
}

void Slider::showThumb() {
    if (!m_thumb)
        return;
    const auto held = m_thumbImages.find(ControlState::Highlighted);
    const QImage image =
        isHighlighted() && held != m_thumbImages.end() ? held->second : m_thumbImages[ControlState::Normal];
    const bool plain = image.isNull();
    m_thumb->setImage(image);
    m_thumb->setSize(plain ? QSizeF(kKnobSize, kKnobSize) : pointSize(image));
    m_thumb->setBackgroundColor(plain ? Qt::white : Qt::transparent);
    m_thumb->setCornerRadius(plain ? kKnobSize / 2 : 0);
    m_thumb->setShadow(plain ? Shadow{.color = QColor(0, 0, 0, 80), .radius = 2, .offset = {0, 1}} : Shadow{});
    // The thumb may have a new width, and its place for a value depends on that width.
    setNeedsLayout();
}

void Slider::setMinimumTrackColor(const QColor& color) {
    m_minimumTrack->setBackgroundColor(color);
}

void Slider::setMaximumTrackColor(const QColor& color) {
    m_maximumTrack->setBackgroundColor(color);
}

QRectF Slider::thumbRect(const QRectF& track, double value, QSizeF thumb) const {
    // On a track 200 wide from 0, a thumb 24 wide has its middle at 12 for 0, at 100 for 0.5 and
    // at 188 for 1.
    const double middle = track.left() + thumb.width() / 2 + value * (track.width() - thumb.width());
    return {QPointF(middle - thumb.width() / 2, track.center().y() - thumb.height() / 2), thumb};
}

void Slider::layoutSubviews() {
    const double middle = thumbRect(bounds(), m_value, m_thumb->size()).center().x();
    const double top = (height() - kTrackThickness) / 2;
    m_thumb->setCenter({middle, height() / 2});
    m_minimumTrack->setFrame(0, top, middle, kTrackThickness);
    m_maximumTrack->setFrame(middle, top, width() - middle, kTrackThickness);
}

void Slider::controlStateChanged() {
    for (View* part : subviews())
        part->setAlpha(isEnabled() ? 1 : 0.5);
    showThumb();
}

void Slider::touchBegan(const Touch& touch) {
    if (!isEnabled())
        return;
    const double x = touch.locationIn(this).x();
    const QRectF thumb = thumbRect(bounds(), m_value, m_thumb->size());
    const double fromThumb = x - thumb.center().x();
    // The plain knob is held within 12 + 8 = 20 points of its middle.
    const bool onThumb = std::abs(fromThumb) <= std::max(0.0, thumb.width()) / 2 + kGripAllowance;
    // Set before the base call, so isSliding() is already true for whatever that call sets off.
    m_grip = onThumb ? fromThumb : 0;
    Control::touchBegan(touch);
    if (!onThumb)
        slideTo(x);
}

void Slider::touchMoved(const Touch& touch) {
    Control::touchMoved(touch);
    // This asks whether there is a grip, not whether it is nonzero: a grip of 0 slides too.
    // Subtracting it keeps the thumb from jumping: held 5 right of its middle, a finger at 105
    // puts the middle at 100.
    if (m_grip && touch.position.x() != touch.previousPosition.x())
        slideTo(touch.locationIn(this).x() - *m_grip);
}

void Slider::touchEnded(const Touch& touch) {
    Control::touchEnded(touch);
    endSliding();
}

void Slider::touchCancelled(const Touch& touch) {
    Control::touchCancelled(touch);
    endSliding();
}

void Slider::slideTo(double x) {
    const double before = m_value;
    const double start = thumbRect(bounds(), 0, m_thumb->size()).center().x();
    const double end = thumbRect(bounds(), 1, m_thumb->size()).center().x();
    // The divisor is at least 1, so a slider no wider than its thumb does not divide by zero. With
    // a start of 12 and an end of 188, x = 56 gives 44 / 176 = 0.25.
    setValue((x - start) / std::max(1.0, end - start));
    // Compared after clamping, so dragging on beyond an end sends nothing more.
    if (m_value != before)
        emit valueChanged(m_value);
}

void Slider::endSliding() {
    // The grip is emptied before the signal, so isSliding() is false in its handlers. A touch that
    // began while the slider was disabled has no grip and sends nothing.
    if (std::exchange(m_grip, {}))
        emit slidingEnded();
}

} // namespace pelio
