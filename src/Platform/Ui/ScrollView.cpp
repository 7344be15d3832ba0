/*
 * Moves the bounds origin, which is the content offset, for the finger, the wheel, the keys,
 * zooming and plain calls, all by way of `moveTo`. The phase says what drives the content, and one
 * ScrollAxis each for x and y works out drags, coasting and glides. `launch` and `glideTo` set the
 * axes going, `runMotion` advances them frame by frame, and `stopMotion` halts them. Since
 * `stopMotion` puts most phases back to Resting, a new phase has to be set after it. Zooming uses
 * the same animator and derives the content size and the offset from the scaled view.
 */
#include "Platform/Ui/ScrollView.h"

#include "Platform/Ui/Internal/ScrollAxis.h"
#include "Platform/Ui/Internal/ScrollIndicator.h"

#include <cmath>

namespace pelio {
namespace {

constexpr Duration kLongestMotion = 10s;
constexpr double kPageFlickSpeed = 250;
constexpr double kSlowestFlick = 60; // below this the finger counts as having stopped
constexpr double kFastestFlick = 8000;
constexpr double kSnapCoastingTime = 0.1; // content that snaps slows down fast
constexpr double kArrowKeyStep = 60;
constexpr double kPageKeyShare = 0.9;
constexpr double kZoomOvershoot = 1.25;

double sign(double value) {
    return (value > 0) - (value < 0);
}

// A flick goes on to the next page boundary; otherwise the nearest wins.
double pageTarget(double offset, double velocity, double pageLength) {
    if (pageLength <= 0)
        return offset;
    // At offset 400 with pages of 320 this is 1.25: a slow release goes back to 320, a flick at
    // 300 goes on to 640, and one at -300 returns to 320.
    const double page = offset / pageLength;
    if (std::abs(velocity) < kPageFlickSpeed)
        return std::round(page) * pageLength;
    return (velocity > 0 ? std::ceil(page) : std::floor(page)) * pageLength;
}

// The offset runs against the finger: a finger at -500 sends the offset on at 500. An axis that
// cannot move gets 0, so a slanted flick does not push the content sideways.
double flickSpeed(double fingerSpeed, bool movable) {
    if (!movable || std::abs(fingerSpeed) < kSlowestFlick)
        return 0;
    return std::clamp(-fingerSpeed, -kFastestFlick, kFastestFlick);
}

} // namespace

ScrollView::ScrollView(const QRectF& frame)
    : View(frame), m_horizontal(std::make_unique<ScrollAxis>()), m_vertical(std::make_unique<ScrollAxis>()) {
    setClipsToBounds(true);
    m_indicator = new ScrollIndicator;
    // Gives the indicator an owner from the start, as it joins the subviews only once the content
    // first moves.
    m_indicator->setParent(this);

    m_pan = addGesture<PanGesture>([this](PanGesture& pan) { follow(pan); });
    // The finger that stays down after a pinch must not cut the return to the zoom limits short.
    m_pan->shouldBegin = [this] { return m_phase != Phase::Zooming; };
    // The axes are worked out anew for each touch, since sizes, insets and bounce settings may
    // have changed since the last one. With nothing to move the pan declines the touch.
    m_pan->shouldReceiveTouch = [this](const Touch&) {
        const Qt::Orientations axes = movableAxes();
        m_pan->setAxis(axes == Qt::Horizontal ? Axis::Horizontal : axes == Qt::Vertical ? Axis::Vertical : Axis::Any);
        return axes != Qt::Orientations();
    };
}

// Defined here because the header only declares ScrollAxis, and `unique_ptr` needs the full type
// to delete it.
ScrollView::~ScrollView() = default;

// --- Geometry ---

void ScrollView::setContentSize(QSizeF size) {
    if (size == m_contentSize)
        return;
    m_contentSize = size;
    keepInsideContent();
}

void ScrollView::setContentInset(const QMarginsF& inset) {
    if (inset == m_inset)
        return;
    // Must be asked before the inset changes, because the minimum moves with it. If the top inset
    // grows from 0 to 64, content at y 0 has to go to -64; clamping alone would leave it at 0,
    // which is still in range.
    const bool restedAtTop = m_phase == Phase::Resting && contentOffset().y() <= minimumOffset().y();
    m_inset = inset;
    if (restedAtTop)
        moveTo({contentOffset().x(), minimumOffset().y()});
    keepInsideContent();
}

QPointF ScrollView::minimumOffset() const {
    // Subtracting from 0 instead of negating keeps an inset of 0 from becoming -0.
    return {0 - m_inset.left(), 0 - m_inset.top()};
}

// Never below the minimum, which `std::clamp` relies on. In a view 480 high with a bottom inset of
// 20, content of 1000 gives 540; content of 300 would give -160 and gets the minimum instead.
QPointF ScrollView::maximumOffset() const {
    return {std::max(minimumOffset().x(), m_contentSize.width() + m_inset.right() - width()),
            std::max(minimumOffset().y(), m_contentSize.height() + m_inset.bottom() - height())};
}

QPointF ScrollView::clampedOffset(QPointF offset) const {
    const QPointF minimum = minimumOffset();
    const QPointF maximum = maximumOffset();
    return {std::clamp(offset.x(), minimum.x(), maximum.x()), std::clamp(offset.y(), minimum.y(), maximum.y())};
}

void ScrollView::setContentOffset(QPointF offset, bool animated) {
    // During a drag even an animated change is made at once, as a glide and the finger would pull
    // against each other. The drag then goes on from the new offset.
    if (animated && !isDragging()) {
        glideTo(offset);
        return;
    }
    stopMotion();
    moveTo(offset);
}

void ScrollView::scrollRectToVisible(const QRectF& rect, bool animated) {
    const QRectF visible = bounds().marginsRemoved(m_inset);
    // Moves just far enough, but never pushes the near edge out of view. With 0 to 320 visible, a
    // rect from 300 to 400 shifts by 80; one from 300 to 700 does not fit and shifts by 300, which
    // puts its left edge first.
    const QPointF shift(std::min(rect.left() - visible.left(), std::max(0.0, rect.right() - visible.right())),
                        std::min(rect.top() - visible.top(), std::max(0.0, rect.bottom() - visible.bottom())));
    if (!shift.isNull())
        setContentOffset(clampedOffset(contentOffset() + shift), animated);
}

void ScrollView::scrollToTop(bool animated) {
    setContentOffset({contentOffset().x(), minimumOffset().y()}, animated);
}

int ScrollView::currentPage() const {
    // Clamped first, so content pulled past its last page still counts as being on it.
    return width() > 0 ? qRound(clampedOffset(contentOffset()).x() / width()) : 0;
}

void ScrollView::setScrollEnabled(bool enabled) {
    m_scrollEnabled = enabled;
    m_pan->setEnabled(enabled);
}

void ScrollView::setShowsScrollIndicator(bool shows) {
    m_indicator->setHidden(!shows);
}

Qt::Orientations ScrollView::movableAxes() const {
    if (!m_scrollEnabled)
        return {};
    Qt::Orientations axes = m_bounces ? m_alwaysBounces : Qt::Orientations();
    // A range under half a point counts as content that fits, so a rounding difference does not
    // make it scroll.
    const QPointF range = maximumOffset() - minimumOffset();
    if (range.x() >= 0.5)
        axes |= Qt::Horizontal;
    if (range.y() >= 0.5)
        axes |= Qt::Vertical;
    return axes;
}

// Sizes and insets can change even in mid-motion, so this runs before each drag step, launch,
// glide and frame.
void ScrollView::updateLimits() {
    m_horizontal->setLimits(minimumOffset().x(), maximumOffset().x(), m_bounces ? width() : 0);
    m_vertical->setLimits(minimumOffset().y(), maximumOffset().y(), m_bounces ? height() : 0);
}

void ScrollView::moveTo(QPointF offset) {
    // Without this a slot of `scrolled` that sets the same offset again would never come to an
    // end.
    if (offset == contentOffset())
        return;
    setBoundsOrigin(offset);
    m_indicator->follow(*this);
    if (m_phase != Phase::Resting && !m_indicator->isHidden()) {
        // Added only now, so that the subviews of a scroll view that is being set up are its maker's alone.
        if (!m_indicator->superview())
            addSubview(m_indicator);
        m_indicator->flash();
    }
    visibleRectChanged();
    emit scrolled();
}

// Content in motion finds its way back by itself.
void ScrollView::keepInsideContent() {
    if (m_phase == Phase::Resting)
        moveTo(clampedOffset(contentOffset()));
}

void ScrollView::layoutSubviews() {
    // A view that grows by 100 can lower its maximum offset by as much, which would leave resting
    // content past its end.
    keepInsideContent();
}

std::optional<QPointF> ScrollView::snapTarget(QPointF, QPointF) const {
    return {};
}

// --- The finger ---

// A finger that lands on coasting content stops it, and must not also press whatever happened to be passing.
View* ScrollView::hitTest(QPointF point) {
    View* hit = View::hitTest(point);
    const auto isCoasting = [](const ScrollAxis& axis) {
        // Content that only creeps, or is on its way back from beyond an edge, still passes the
        // touch on to its subviews.
        return std::abs(axis.velocity()) > kSlowestFlick && !axis.isBeyondEdge();
    };
    return hit && isDecelerating() && (isCoasting(*m_horizontal) || isCoasting(*m_vertical)) ? this : hit;
}

void ScrollView::touchBegan(const Touch& touch) {
    if (isDecelerating() && touch.view == this) {
        stopMotion();
        // Comes after `stopMotion`, which would reset it. If the finger then drags, `follow`
        // replaces this phase; if not, lifting it ends the hold.
        m_phase = Phase::Held;
    }
    View::touchBegan(touch);
}

void ScrollView::touchEnded(const Touch& touch) {
    // Even at no speed the content may have to go to a page, a snapping point or back inside its
    // edges. If it does, the end of that motion emits the signal instead.
    if (isHeld() && !launch({}))
        emit didEndScrolling();
    View::touchEnded(touch);
}

void ScrollView::touchCancelled(const Touch& touch) {
    if (isHeld())
        launch({});
    View::touchCancelled(touch);
}

void ScrollView::follow(PanGesture& pan) {
    if (pan.state() == GestureState::Began) {
        stopMotion();
        m_phase = Phase::Dragging;
        emit willBeginDragging();
    }
    // A pinch or a call that zooms may have taken over the phase; the rest of this pan then moves
    // nothing.
    if (!isDragging())
        return;

    const Qt::Orientations axes = movableAxes();
    const QPointF distance = -pan.translation();
    // Zeroed after each reading, so the next one holds only the movement since this event.
    pan.setTranslation({});
    updateLimits();
    QPointF offset = contentOffset();
    if (axes & Qt::Horizontal && distance.x() != 0)
        offset.setX(m_horizontal->dragged(offset.x(), distance.x()));
    if (axes & Qt::Vertical && distance.y() != 0)
        offset.setY(m_vertical->dragged(offset.y(), distance.y()));
    moveTo(offset);
    if (pan.isActive())
        return;

    // A cancelled pan lets the content go at no speed.
    const QPointF finger = pan.state() == GestureState::Ended ? pan.velocity() : QPointF();
    const bool moves =
        launch({flickSpeed(finger.x(), axes & Qt::Horizontal), flickSpeed(finger.y(), axes & Qt::Vertical)});
    // Sent after the launch, whose result it carries, and before the end of scrolling.
    emit didEndDragging(moves);
    if (!moves)
        emit didEndScrolling();
}

// Lets the content go at a velocity. False if it is at rest where it is.
bool ScrollView::launch(QPointF velocity) {
    const QPointF offset = contentOffset();
    // Paging wins over `snapTarget`. The latter is offered the place that a tenth of a second
    // would reach: from offset 100 at 800 points a second, that is 180.
    std::optional<QPointF> target;
    if (m_paging)
        target = QPointF(pageTarget(offset.x(), velocity.x(), width()), pageTarget(offset.y(), velocity.y(), height()));
    else
        target = snapTarget(clampedOffset(offset + velocity * kSnapCoastingTime), velocity);

    updateLimits();
    if (target) {
        m_horizontal->glide(offset.x(), velocity.x(), target->x());
        m_vertical->glide(offset.y(), velocity.y(), target->y());
    } else {
        m_horizontal->coast(offset.x(), velocity.x());
        m_vertical->coast(offset.y(), velocity.y());
    }
    // `stopMotion` leaves a drag in force, so without this a launch that goes nowhere would stay
    // in the Dragging phase.
    m_phase = Phase::Resting;
    runMotion(Phase::Decelerating);
    return isDecelerating();
}

// --- Motion ---

void ScrollView::glideTo(QPointF offset) {
    updateLimits();
    // Starts at the present speed, so a glide that replaces another motion takes over without a
    // jolt.
    m_horizontal->glide(contentOffset().x(), m_horizontal->velocity(), offset.x());
    m_vertical->glide(contentOffset().y(), m_vertical->velocity(), offset.y());
    runMotion(Phase::Gliding);
}

void ScrollView::runMotion(Phase phase) {
    if (!m_horizontal->isMoving() && !m_vertical->isMoving()) {
        stopMotion();
        return;
    }
    m_phase = phase;
    // Shared, because the step is a const lambda and yet has to remember when the last frame was.
    auto lastFrame = std::make_shared<Duration>(Clock::uptime());
    const auto step = [this, lastFrame](double progress) {
        const double seconds = toSeconds(Clock::uptime() - std::exchange(*lastFrame, Clock::uptime()));
        updateLimits();
        // Real elapsed time drives the axes, so a late frame covers more ground instead of slowing
        // the content.
        m_horizontal->advance(seconds);
        m_vertical->advance(seconds);
        const QPointF offset(m_horizontal->position(), m_vertical->position());
        if (progress < 1 && (m_horizontal->isMoving() || m_vertical->isMoving())) {
            moveTo(offset);
            return;
        }
        // The phase is Resting before the last move, so slots of `scrolled` find the motion over.
        // The clamp brings a target outside the content back to its edge, and `didEndScrolling`
        // comes last so that a slot may start a new motion.
        stopMotion();
        moveTo(clampedOffset(offset));
        emit didEndScrolling();
    };
    // The animator serves as a frame clock: its progress places nothing and only cuts off a motion
    // that lasts too long.
    m_animator.start({.duration = kLongestMotion, .curve = Curve::Linear}, step);
}

void ScrollView::stopMotion() {
    m_animator.stop();
    m_horizontal->stop(contentOffset().x());
    m_vertical->stop(contentOffset().y());
    if (!isDragging())
        m_phase = Phase::Resting;
}

// --- The wheel and the keys ---

// Moves the content on by a distance, or by one page or snapping step. False if it cannot go that way.
bool ScrollView::nudge(QPointF distance) {
    if (!m_scrollEnabled || (m_phase != Phase::Resting && m_phase != Phase::Gliding && !isDecelerating()))
        return false;

    const bool gliding = m_phase == Phase::Gliding;
    // Counts from where a running glide will end, so three quick presses of an arrow key add up to
    // 180 points.
    const QPointF from = gliding ? QPointF(m_horizontal->destination(), m_vertical->destination()) : contentOffset();
    const QPointF direction(sign(distance.x()), sign(distance.y()));
    std::optional<QPointF> step = snapTarget(from, direction);
    // Only the direction counts here. At offset 330 with pages of 320 the nearest page is at 320,
    // so a step forward goes to 640.
    if (m_paging) {
        step = QPointF(pageTarget(from.x(), 0, width()) + direction.x() * width(),
                       pageTarget(from.y(), 0, height()) + direction.y() * height());
    }

    const QPointF target = clampedOffset(step.value_or(from + distance));
    // There is nowhere further to go. A glide that is still on its way there counts as an answer
    // all the same.
    if (target == clampedOffset(from))
        return gliding;
    glideTo(target);
    return true;
}

bool ScrollView::wheelScrolled(QPointF delta) {
    const bool goesInSteps = m_paging || snapTarget(contentOffset(), {});
    // One turn of a wheel sends a burst of events, which should not be worth a page each.
    if (goesInSteps && m_phase == Phase::Gliding)
        return true;
    // Most wheels turn one way only.
    if (movableAxes() == Qt::Horizontal && goesInSteps && std::abs(delta.y()) > std::abs(delta.x()))
        delta = {delta.y(), 0};
    return nudge(-delta);
}

bool ScrollView::keyPressed(Qt::Key key) {
    // A tenth of the visible height stays in view for the reader: 480 with a top inset of 64 gives
    // 416 * 0.9 = 374.4.
    const double page = (height() - m_inset.top() - m_inset.bottom()) * kPageKeyShare;
    // The whole range reaches either end from anywhere, as `nudge` clamps the target. With paging
    // it moves by one page only.
    const double all = maximumOffset().y() - minimumOffset().y();
    switch (key) {
    case Qt::Key_Left:
        return nudge({-kArrowKeyStep, 0});
    case Qt::Key_Right:
        return nudge({kArrowKeyStep, 0});
    case Qt::Key_Up:
        return nudge({0, -kArrowKeyStep});
    case Qt::Key_Down:
        return nudge({0, kArrowKeyStep});
    case Qt::Key_PageUp:
        return nudge({0, -page});
    case Qt::Key_PageDown:
        return nudge({0, page});
    case Qt::Key_Home:
        return nudge({0, -all});
    case Qt::Key_End:
        return nudge({0, all});
    default:
        return false;
    }
}

// --- Zooming ---

void ScrollView::setZoomView(View* view, double minimumScale, double maximumScale) {
    stopMotion();
    m_zoomView = view;
    m_minimumZoom = minimumScale;
    // Keeps the limits in order for `std::clamp`.
    m_maximumZoom = std::max(minimumScale, maximumScale);
    m_zoomScale = 1;
    if (!m_pinch) {
        m_pinch = addGesture<PinchGesture>([this](PinchGesture& pinch) { followPinch(pinch); });
        // The first finger may have begun to drag before the second comes down.
        m_pinch->recognizesWith = [this](const Gesture& other) { return &other == m_pan; };
    }
    m_pinch->setEnabled(view != nullptr);
    applyZoom(1, screenFrame().center());
}

void ScrollView::setZoomScale(double scale, bool animated, std::optional<QPointF> focus) {
    const double from = m_zoomScale;
    const double to = std::clamp(scale, m_minimumZoom, m_maximumZoom);
    const QPointF point = focus.value_or(screenFrame().center());
    const auto finish = [this] {
        m_phase = Phase::Resting;
        emit didEndZooming(m_zoomScale);
    };

    stopMotion();
    // Until `finish` runs, this phase keeps the pan from beginning and layout from clamping the
    // offset.
    m_phase = Phase::Zooming;
    if (animated && from != to) {
        const auto step = [=, this](double progress) { applyZoom(std::lerp(from, to, progress), point); };
        m_animator.start({.duration = 300ms}, step, finish);
    } else {
        applyZoom(to, point);
        finish();
    }
}

void ScrollView::followPinch(PinchGesture& pinch) {
    if (pinch.state() == GestureState::Began) {
        stopMotion();
        m_phase = Phase::Zooming;
        // The gesture's scale is applied to the scale at its start; applied to the present one it
        // would compound with each event.
        m_pinchStartScale = m_zoomScale;
    }
    const QPointF focus = pinch.centerIn(nullptr);
    if (pinch.isActive()) {
        const double scale = m_pinchStartScale * pinch.scale();
        // The fingers may go a little past the limits: 1 to 3 allows 0.8 to 3.75. Letting go
        // animates back.
        applyZoom(std::clamp(scale, m_minimumZoom / kZoomOvershoot, m_maximumZoom * kZoomOvershoot), focus);
    } else {
        setZoomScale(m_zoomScale, true, focus);
    }
}

void ScrollView::applyZoom(double scale, QPointF focus) {
    if (!m_zoomView)
        return;
    // All three points must be taken before the scale, the centre and the size change.
    const QPointF inContent = convertFrom(focus, nullptr);
    const QPointF inFrame = inContent - contentOffset();
    // Example along x: a view 320 wide goes from scale 1 to 2 at offset 0 with the focus at 200.
    // The focus is 40 from the middle, which becomes 80; the new middle is 320, so the offset is
    // 320 + 80 - 200 = 200 and the focus stays put.
    const QPointF fromMiddle = (inContent - m_zoomView->center()) * scale / m_zoomScale;

    m_zoomScale = scale;
    m_contentSize = m_zoomView->size() * scale;
    // Content smaller than the scroll view is centred in it: 200 in 320 gives a middle of 160.
    const QPointF middle = QRectF({}, m_contentSize.expandedTo(size())).center();
    m_zoomView->setScale(scale);
    m_zoomView->setCenter(middle);
    moveTo(clampedOffset(middle + fromMiddle - inFrame));
}

} // namespace pelio
