#pragma once

#include "Platform/Ui/Gesture.h"

#include <deque>
#include <functional>
#include <optional>

class QInputEvent;
class QKeyEvent;
class QMouseEvent;
class QTouchEvent;
class QWheelEvent;

namespace pelio {

// Filters the desktop window's events and turns them into touches for views and gestures. Qt Quick sees only the
// events that are meant for an embedded item.
class InputRouter : public QObject {
public:
    static InputRouter& sharedInstance();

    void beginIgnoring() { ++m_ignoring; }
    void endIgnoring() { m_ignoring = std::max(0, m_ignoring - 1); }
    void cancelTouch();
    bool isTouchDown() const { return m_down; }

    // A gesture has recognised the touch. False when another has it already.
    bool claim(Gesture& winner);

    // The window system's event clock as it reads now, in milliseconds. It tells how long the first stamped event
    // waited, before any lag has been seen; Linux window systems stamp input on the monotonic clock.
    static void setEventClock(std::function<qint64()> now);

protected:
    bool eventFilter(QObject* window, QEvent* event) override;

private:
    struct Sample {
        Duration time;
        QPointF position;
    };

    // These tell whether Qt Quick is to get the event as well.
    bool routeMouse(const QMouseEvent& event);
    bool routeFingers(const QTouchEvent& event);
    bool routeWheel(const QWheelEvent& event);
    bool routeKey(const QKeyEvent& event);

    // When the event was made, on the app's clock.
    Duration madeAt(const QInputEvent& event);
    // How long ago, by the event clock, an event of this stamp was made; none when the two clocks do not agree.
    static std::optional<qint64> waitedSince(qint64 stamp);
    // Without `madeAt`, as if the press were made now.
    View* responsiveViewAt(QPointF point, std::optional<Duration> madeAt = std::nullopt) const;
    void press(QPointF position, bool pinchOnly = false, std::optional<Duration> madeAt = std::nullopt);
    void move(QPointF position, std::optional<QPointF> secondFinger);
    void release();
    void pinchBy(QPointF position, double factor);

    void collectGestures(View* hit, bool pinchOnly);
    void tellGestures(void (Gesture::*step)());
    void updateVelocity();
    void takeTouchFromView();

    Touch m_touch;
    QPointer<View> m_receiver; // the hit view, for as long as it has the touch
    QList<QPointer<Gesture>> m_gestures;
    std::deque<Sample> m_samples;
    // The window system stamps events on a clock of its own. The least lag seen so far between a stamp and the
    // app's clock ties the two together, as an event handled at once has next to none.
    std::optional<qint64> m_stampLag;
    int m_fingerId = -1;
    int m_ignoring = 0;
    bool m_down = false;
    bool m_itemWasPressed = false;
};

} // namespace pelio
