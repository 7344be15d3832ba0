/*
 * Takes mouse, finger, wheel and key events and deals them out to views and gestures. Mouse,
 * fingers and the zooming wheel all go through press, move and release, which share one touch:
 * m_touch holds its state, m_gestures the gestures in play and m_receiver the view that follows
 * it. Gestures hear of a step before the view does, and claim lets a winner fail its rivals and
 * take the touch from the view. The route functions return whether Qt Quick should get the event
 * too, chiefly for views with embedded items.
 */
#include "Platform/Ui/Internal/InputRouter.h"

#include "Platform/Ui/Gestures.h"
#include "Platform/Ui/Internal/ViewMotion.h"
#include "Platform/Ui/Internal/ViewSurface.h"
#include "Platform/Ui/ScrollView.h"
#include "Platform/Ui/ViewController.h"

#include <QQuickWindow>

#include <chrono>
#include <cmath>
#include <limits>

namespace pelio {
namespace {

constexpr Duration kVelocityWindow = 80ms;
constexpr double kDoubleTapReach = 40;
// Qt counts the wheel in eighths of a degree, and a usual notch turns 15 degrees.
constexpr double kWheelNotch = 120;
constexpr double kPointsPerNotch = 72;
constexpr double kZoomPerNotch = 1.2;
constexpr Duration kLongestEventWait = 5s;

bool embedsItem(const View* view) {
    return view && !ViewSurface::of(view).embeddedItems().isEmpty();
}

// A text input has no use for the wheel, while the page around it may.
bool embedsTextInput(const View* view) {
    return std::ranges::any_of(ViewSurface::of(view).embeddedItems(), [](const QPointer<QQuickItem>& item) {
        return item && (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"));
    });
}

bool isFromTouchScreen(const QPointerEvent& event) {
    return event.deviceType() == QInputDevice::DeviceType::TouchScreen;
}

bool goTogether(const Gesture& one, const Gesture& other) {
    // The consent of one side is enough.
    return (one.recognizesWith && one.recognizesWith(other)) || (other.recognizesWith && other.recognizesWith(one));
}

// A single tap is the first half of a double tap, so it must not end it.
bool leadsUpTo(const Gesture& winner, const Gesture& other) {
    const auto* fewer = dynamic_cast<const TapGesture*>(&winner);
    const auto* more = dynamic_cast<const TapGesture*>(&other);
    return fewer && more && fewer->tapsRequired() < more->tapsRequired();
}

// The outermost scroll view around a view is the page itself.
void scrollToTop(View* view) {
    ScrollView* page = nullptr;
    for (; view; view = view->superview()) {
        if (auto* scrollView = qobject_cast<ScrollView*>(view); scrollView && scrollView->scrollsToTop())
            page = scrollView;
    }
    if (page)
        page->scrollToTop();
}

} // namespace

InputRouter& InputRouter::sharedInstance() {
    static auto* router = new InputRouter;
    return *router;
}

bool InputRouter::eventFilter(QObject*, QEvent* event) {
    bool forQuick = true;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        forQuick = routeMouse(*static_cast<QMouseEvent*>(event));
        break;
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        forQuick = routeFingers(*static_cast<QTouchEvent*>(event));
        break;
    case QEvent::TouchCancel:
        // A cancelled touch still goes on to Qt Quick, so that embedded items can drop it as well.
        cancelTouch();
        break;
    case QEvent::Wheel:
        forQuick = routeWheel(*static_cast<QWheelEvent*>(event));
        break;
    case QEvent::KeyPress:
        forQuick = routeKey(*static_cast<QKeyEvent*>(event));
        break;
    default:
        break;
    }

    // Accepted as well as filtered, since Qt may turn a touch that nobody accepted into mouse
    // events.
    if (!forQuick)
        event->accept();
    return !forQuick;
}

namespace {

// Kept in a function so that the clock exists before its first use and setEventClock can replace
// it.
std::function<qint64()>& eventClock() {
    static std::function<qint64()> now = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    return now;
}

} // namespace

void InputRouter::setEventClock(std::function<qint64()> now) {
    eventClock() = std::move(now);
}

std::optional<qint64> InputRouter::waitedSince(qint64 stamp) {
    const qint64 now = eventClock() ? eventClock()() : 0;
    // Some window systems keep only the low 32 bits of the clock.
    const bool isShort = stamp >= 0 && stamp <= std::numeric_limits<quint32>::max();
    // Unsigned subtraction survives the wrap of a short clock: a stamp of 4294967290 and a low
    // half of 10 make 16 ms.
    const qint64 waited = isShort ? qint64(quint32(now) - quint32(stamp)) : now - stamp;
    // A negative or very long wait means that the stamp comes from some other clock and says
    // nothing.
    if (waited < 0 || waited > kLongestEventWait.count())
        return std::nullopt;
    return waited;
}

// A press that waited while the app was busy is still placed by what the screen showed when it was made.
Duration InputRouter::madeAt(const QInputEvent& event) {
    const Duration now = Clock::uptime();
    const auto stamp = static_cast<qint64>(event.timestamp());
    // Events that the app makes itself may have no stamp.
    if (stamp == 0)
        return now;
    // The lag is the distance between the app's clock and the stamps. The smallest one seen
    // belongs to the promptest event, and what a later event has beyond it is time spent waiting.
    // With a smallest lag of 1000, a stamp of 5000 handled at 6300 is placed at 6000, 300 ms back.
    const qint64 lag = now.count() - stamp;
    // With no lag seen yet, the first event, such as a tap made while the app was starting, would count as made
    // now; the event clock says how long it has waited.
    if (!m_stampLag) {
        if (const std::optional<qint64> waited = waitedSince(stamp)) {
            // At 900 on the app's clock, a stamp of 50400 that has waited 400 gives a lag of
            // -49500 - 400 = -49900, and so the moment 500.
            m_stampLag = lag - *waited;
            return std::min(now, Duration(stamp + *m_stampLag));
        }
    }
    // No event waits that long: the stamps' clock has jumped, or wrapped around, and is tied anew.
    if (!m_stampLag || lag < *m_stampLag || lag - *m_stampLag > kLongestEventWait.count())
        m_stampLag = lag;
    return std::min(now, Duration(stamp + *m_stampLag));
}

bool InputRouter::routeMouse(const QMouseEvent& event) {
    // Fingers have been handled as fingers.
    if (isFromTouchScreen(event))
        return false;
    const Duration made = madeAt(event);

    if (event.type() == QEvent::MouseMove) {
        // With no button down, moves go to Qt Quick over embedded items, so that these can follow
        // the pointer.
        if (!m_down)
            return embedsItem(responsiveViewAt(event.position()));
        move(event.position(), std::nullopt);
        return embedsItem(m_receiver);
    }
    if (event.button() != Qt::LeftButton)
        return false;

    if (event.type() == QEvent::MouseButtonPress) {
        press(event.position(), false, made);
    } else if (event.type() == QEvent::MouseButtonRelease) {
        // Moves to the final position first, so that the gestures and the velocity take it in
        // before the touch ends.
        move(event.position(), std::nullopt);
        release();
        // release has cleared m_receiver by now, so the flag remembers that an embedded item saw
        // the press and must see the release too, even if a gesture took the touch in between.
        return std::exchange(m_itemWasPressed, false);
    }
    return embedsItem(m_receiver);
}

bool InputRouter::routeFingers(const QTouchEvent& event) {
    if (!isFromTouchScreen(event) || event.points().isEmpty())
        return false;

    const Duration made = madeAt(event);
    if (event.type() == QEvent::TouchBegin) {
        // The finger that begins the sequence leads the touch until it is lifted; another one
        // matters just as its second finger.
        m_fingerId = event.points().first().id();
        press(event.points().first().position(), false, made);
    }

    // Finds the leading finger and the first other one that is still down. Further fingers are
    // left out, and a lifted second finger leaves the value empty.
    const QEventPoint* first = nullptr;
    std::optional<QPointF> second;
    for (const QEventPoint& point : event.points()) {
        if (point.id() == m_fingerId)
            first = &point;
        else if (!second && point.state() != QEventPoint::Released)
            second = point.position();
    }
    if (first) {
        move(first->position(), second);
        if (first->state() == QEventPoint::Released)
            release();
    }
    // The flag is given up at the end of the whole sequence, which may come after the leading
    // finger was lifted.
    return event.type() == QEvent::TouchEnd ? std::exchange(m_itemWasPressed, false) : embedsItem(m_receiver);
}

bool InputRouter::routeWheel(const QWheelEvent& event) {
    // While a touch is down the wheel finds no view and does nothing.
    View* hit = m_down ? nullptr : responsiveViewAt(event.position());
    const QPointF notches = QPointF(event.angleDelta()) / kWheelNotch;
    if (hit && event.modifiers().testFlag(Qt::ControlModifier)) {
        // Two notches up zoom by 1.2 * 1.2 = 1.44, and one notch down by 1 / 1.2, about 0.83.
        pinchBy(event.position(), std::pow(kZoomPerNotch, notches.y()));
        return false;
    }

    // Devices that report exact pixels are followed as they are; for others a notch counts as 72
    // points.
    const QPointF delta = event.pixelDelta().isNull() ? notches * kPointsPerNotch : QPointF(event.pixelDelta());
    // Asks from the innermost view outwards until one uses the wheel. An embedded item comes right
    // after the view that holds it and before the views around it. The pointer is guarded because
    // a handler may delete the view.
    for (QPointer<View> view = hit; view; view = view ? view->superview() : nullptr) {
        if (view->wheelScrolled(delta))
            return false;
        if (view == hit && embedsItem(hit) && !embedsTextInput(hit))
            return true;
    }
    return false;
}

bool InputRouter::routeKey(const QKeyEvent& event) {
    const auto key = static_cast<Qt::Key>(event.key());
    const QQuickItem* focused = Screen::sharedInstance().quickWindow().activeFocusItem();
    const bool typing =
        focused && focused->isVisible() && focused->flags().testFlag(QQuickItem::ItemAcceptsInputMethod);
    // Comes before the typing test, so that ignored input does not reach a text field either.
    if (m_ignoring > 0)
        return false;
    if (typing && key != Qt::Key_Escape)
        return true;
    // Keys are dropped during a touch, and a held Escape counts once, so that it does not go on to
    // close one thing after another.
    if (m_down || (key == Qt::Key_Escape && event.isAutoRepeat()))
        return false;

    // Keys have no position, so they start at the view in the middle of the screen and climb from
    // there, with a view's controller asked after the view.
    const QPointer<View> hit = responsiveViewAt(screenBounds().center());
    for (QPointer<View> view = hit; view; view = view ? view->superview() : nullptr) {
        if (view->keyPressed(key) || (view && view->m_controller && view->m_controller->keyPressed(key)))
            return false;
    }
    return embedsItem(hit);
}

View* InputRouter::responsiveViewAt(QPointF point, std::optional<Duration> madeAt) const {
    // Views can read the moment of the press during the hit test; it is reset right after, so that
    // it does not leak into later ones.
    View::s_pressMadeAt = madeAt;
    View* hit = m_ignoring > 0 ? nullptr : Screen::sharedInstance().hitTest(point);
    View::s_pressMadeAt.reset();
    // One view on the way up that swallows touches is enough to hide the hit.
    for (const View* view = hit; view; view = view->superview()) {
        if (ViewMotion::of(view).swallowsTouches())
            return nullptr;
    }
    return hit;
}

void InputRouter::press(QPointF position, bool pinchOnly, std::optional<Duration> madeAt) {
    // There is one touch at a time, so a new press first cancels one that has not ended.
    if (m_down)
        cancelTouch();

    // A double tap waits for its second half only nearby.
    for (const QPointer<Gesture>& gesture : QList(m_gestures)) {
        if (gesture && !gesture->m_recognitionHeld &&
            QLineF(gesture->m_touch.position, position).length() > kDoubleTapReach)
            gesture->fail();
    }

    // Settles pending layouts first, so that the hit test works with up-to-date frames.
    for (Window* window : Screen::sharedInstance().windows())
        window->layoutIfNeeded();
    const QPointer<View> hit = responsiveViewAt(position, madeAt);
    if (!hit)
        return;

    m_down = true;
    m_touch = {.position = position, .previousPosition = position, .startPosition = position, .view = hit};
    m_samples = {{Clock::uptime(), position}};
    // A pinch made by the wheel has no receiving view, so it cannot press a button under the
    // pointer.
    m_receiver = pinchOnly ? nullptr : hit;
    m_itemWasPressed = embedsItem(m_receiver);

    collectGestures(hit, pinchOnly);
    // A gesture may claim the touch at once and clear m_receiver, which is why the view is looked
    // at afterwards.
    tellGestures(&Gesture::touchBegan);
    if (m_receiver)
        m_receiver->touchBegan(Touch(m_touch));
}

void InputRouter::collectGestures(View* hit, bool pinchOnly) {
    const QList<QPointer<Gesture>> earlier = std::exchange(m_gestures, {});
    // Holds the views already passed on the way up, whose consent a gesture of an outer view
    // needs.
    QList<const View*> inner;
    for (const View* view = hit; view; view = view->superview()) {
        const QList<Gesture*> gestures = view->gestures();
        for (auto latest = gestures.rbegin(); latest != gestures.rend(); ++latest) {
            Gesture* gesture = *latest;
            const auto allows = [gesture](const View* other) { return other->allowsGesture(*gesture); };
            if (gesture->isEnabled() && (!pinchOnly || dynamic_cast<PinchGesture*>(gesture)) &&
                std::ranges::all_of(inner, allows) &&
                (!gesture->shouldReceiveTouch || gesture->shouldReceiveTouch(m_touch)))
                m_gestures.append(gesture);
        }
        inner.append(view);
    }
    // Gestures with priority move to the front. Within both groups the order stays: inner views
    // before outer ones, and in a view the last of its gestures first.
    std::stable_partition(m_gestures.begin(), m_gestures.end(),
                          [](const QPointer<Gesture>& gesture) { return gesture && gesture->m_hasPriority; });

    // Gestures left waiting from the press before, such as half a double tap, fail unless this
    // press reaches them too. Those that it reaches stay in the list and start from Possible again
    // below.
    for (const QPointer<Gesture>& gesture : earlier) {
        if (gesture && !m_gestures.contains(gesture))
            gesture->fail();
    }
    for (const QPointer<Gesture>& gesture : m_gestures) {
        if (!gesture)
            continue;
        gesture->m_state = GestureState::Possible;
        gesture->m_competing = true;
        gesture->m_recognitionHeld = false;
    }
}

void InputRouter::tellGestures(void (Gesture::*step)()) {
    // Works on copies of the touch and the list, since a gesture's handler may change both while
    // the loop runs.
    const Touch touch = m_touch;
    for (const QPointer<Gesture>& gesture : QList(m_gestures)) {
        if (!gesture || !gesture->m_competing)
            continue;
        gesture->m_touch = touch;
        // A step may have removed the view of a later gesture, which is then cancelled instead of
        // told.
        if (gesture->view() && gesture->view()->isInWindow())
            (gesture->*step)();
        else
            gesture->cancel();
    }
    if (m_receiver && !m_receiver->isInWindow())
        takeTouchFromView();
}

void InputRouter::move(QPointF position, std::optional<QPointF> secondFinger) {
    // A repeat of the same positions adds no sample, so a finger that rests lets its old samples
    // run out.
    if (!m_down || (position == m_touch.position && secondFinger == m_touch.secondFinger))
        return;

    m_touch.previousPosition = std::exchange(m_touch.position, position);
    m_touch.secondFinger = secondFinger;
    m_samples.push_back({Clock::uptime(), position});
    updateVelocity();

    tellGestures(&Gesture::touchMoved);
    if (m_receiver)
        m_receiver->touchMoved(Touch(m_touch));
}

void InputRouter::updateVelocity() {
    const Duration now = Clock::uptime();
    while (!m_samples.empty() && now - m_samples.front().time > kVelocityWindow)
        m_samples.pop_front();

    // Takes the oldest sample left in the window: 40 points in 50 ms make 800 points a second.
    // With no time between the samples the velocity is zero.
    const double seconds = m_samples.empty() ? 0 : toSeconds(now - m_samples.front().time);
    m_touch.velocity = seconds > 0 ? (m_touch.position - m_samples.front().position) / seconds : QPointF();
}

void InputRouter::release() {
    if (!m_down)
        return;

    // Measured again at the end: after a rest of more than 80 ms the samples are gone, and the
    // touch ends without a fling.
    updateVelocity();
    tellGestures(&Gesture::touchEnded);
    // Cleared before the view is told, so that whatever touchEnded sets off finds no touch in
    // progress.
    m_down = false;
    if (const QPointer<View> receiver = std::exchange(m_receiver, nullptr))
        receiver->touchEnded(Touch(m_touch));

    // A press that ends on a visible status bar without having moved beyond the slop sends the
    // page in the middle of the screen to its top.
    if (m_touch.position.y() < kStatusBarHeight && m_touch.distanceMoved() <= kTouchSlop &&
        !Screen::sharedInstance().isStatusBarHidden())
        scrollToTop(responsiveViewAt(screenBounds().center()));
}

// Plays two fingers, a point apart, that spread by the factor.
void InputRouter::pinchBy(QPointF position, double factor) {
    // The distance between the fingers grows from 1 through the square root to the factor, for
    // example 1, 1.2 and 1.44, so the pinch ends at exactly that scale. The step in between gives
    // the gesture a change to begin on.
    press(position, true);
    move(position, position + QPointF(1, 0));
    move(position, position + QPointF(std::sqrt(factor), 0));
    move(position, position + QPointF(factor, 0));
    release();
}

bool InputRouter::claim(Gesture& winner) {
    QList<QPointer<Gesture>> losers;
    for (const QPointer<Gesture>& other : m_gestures) {
        if (!other || other == &winner || !other->m_competing || goTogether(winner, *other) ||
            leadsUpTo(winner, *other))
            continue;
        // A rival that is already active refuses the claim. Losers are just gathered in this loop,
        // so a refused claim has changed nothing.
        if (other->isActive())
            return false;
        losers.append(other);
    }

    // Read before the losers fail, because their handlers could delete the winner.
    const bool cancelsTouches = winner.m_cancelsTouches;
    // The holds are lifted from the whole list before the first loser fails.
    for (const QPointer<Gesture>& loser : losers)
        loser->m_recognitionHeld = false;
    for (const QPointer<Gesture>& loser : losers)
        loser->fail();
    if (cancelsTouches)
        takeTouchFromView();
    return true;
}

void InputRouter::takeTouchFromView() {
    // Cleared first, so that the view is told of the cancelling once, even if its handler leads
    // back here.
    const QPointer<View> receiver = std::exchange(m_receiver, nullptr);
    if (!receiver)
        return;

    // An embedded item that has grabbed the mouse would otherwise go on following it after the
    // touch was taken away.
    if (QQuickItem* grabber = Screen::sharedInstance().quickWindow().mouseGrabberItem();
        grabber && embedsItem(receiver))
        grabber->ungrabMouse();
    receiver->touchCancelled(Touch(m_touch));
}

void InputRouter::cancelTouch() {
    m_down = false;
    // The list is emptied before the gestures are told, so that one cancelled here finds no rivals
    // left in it.
    for (const QPointer<Gesture>& gesture : std::exchange(m_gestures, {})) {
        if (gesture)
            gesture->cancel();
    }
    takeTouchFromView();
}

} // namespace pelio
