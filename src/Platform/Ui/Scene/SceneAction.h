#pragma once

#include <QImage>
#include <QList>
#include <QPointF>
#include <QPointer>

#include <functional>
#include <memory>

namespace pelio::scene {

class Node;

// A change of a node over time. An action runs on one node at a time; the director steps it with the time that has
// passed, so a test that moves the clock on moves every action with it. Compose them with the free functions below:
//
//     plant->runAction(sequence({easeOut(moveBy(0.3, {0, 120}), 2), scaleTo(1.1, 0.5, kElastic), call([] { ... })}));
class Action {
public:
    virtual ~Action() = default;

    double duration() const { return m_duration; }
    Node* target() const { return m_target; }
    virtual void start(Node* target);
    // Moves on by `seconds`; returns true once the action has ended.
    virtual bool step(double seconds);
    bool isDone() const { return m_done; }
    // Sets the state at a share of the whole time, 0 to 1.
    virtual void update(double progress) = 0;
    // Stopped from outside: it is not stepped again.
    void cancel() { m_cancelled = true; }
    bool isCancelled() const { return m_cancelled; }

protected:
    explicit Action(double duration) : m_duration(std::max(0.0, duration)) {}

    double m_duration;
    double m_elapsed = 0;
    QPointer<Node> m_target;
    bool m_done = false;
    bool m_cancelled = false;
};

using ActionPtr = std::unique_ptr<Action>;

ActionPtr moveBy(double seconds, QPointF delta);
ActionPtr moveTo(double seconds, QPointF position);
ActionPtr scaleTo(double seconds, double scale);
ActionPtr scaleBy(double seconds, double factor);
ActionPtr rotateTo(double seconds, double degrees);
ActionPtr fadeTo(double seconds, double opacity);
ActionPtr delay(double seconds);
ActionPtr call(std::function<void()> function);
// Shows the pictures one after another, each for `perFrame` seconds.
ActionPtr frames(const QList<QImage>& pictures, double perFrame);

ActionPtr sequence(std::vector<ActionPtr> actions);
ActionPtr together(std::vector<ActionPtr> actions);
ActionPtr repeat(ActionPtr action, int times);
ActionPtr repeatForever(ActionPtr action);

// In is t^rate, out t^(1/rate), in-out the in curve mirrored at the middle; elastic out overshoots and settles.
ActionPtr easeIn(ActionPtr action, double rate);
ActionPtr easeOut(ActionPtr action, double rate);
ActionPtr easeInOut(ActionPtr action, double rate);
ActionPtr elasticOut(ActionPtr action, double period = 0.3);

double easedIn(double t, double rate);
double easedOut(double t, double rate);
double easedInOut(double t, double rate);
double elasticOutCurve(double t, double period = 0.3);

// Building lists of move-only actions in one expression.
template <class... Actions>
std::vector<ActionPtr> actions(Actions&&... parts) {
    std::vector<ActionPtr> list;
    (list.push_back(std::forward<Actions>(parts)), ...);
    return list;
}
template <class... Actions>
ActionPtr sequence(ActionPtr first, Actions&&... rest) {
    return sequence(actions(std::move(first), std::forward<Actions>(rest)...));
}
template <class... Actions>
ActionPtr together(ActionPtr first, Actions&&... rest) {
    return together(actions(std::move(first), std::forward<Actions>(rest)...));
}

} // namespace pelio::scene
