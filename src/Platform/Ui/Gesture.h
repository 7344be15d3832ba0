#pragma once

#include "Platform/System/Clock.h"
#include "Platform/Ui/View.h"

#include <functional>

namespace pelio {

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed };

// Watches the touches that hit its view or the view's descendants. When a touch begins, the gestures from the hit view
// upwards compete for it, innermost first. The first to recognise wins: the others fail and the hit view's touch is
// cancelled. The kinds are in Gestures.h.
class Gesture : public QObject {
public:
    View* view() const { return m_view; }
    GestureState state() const { return m_state; }
    bool isActive() const { return m_state == GestureState::Began || m_state == GestureState::Changed; }
    const Touch& touch() const { return m_touch; }
    QPointF locationIn(const View* view) const { return m_touch.locationIn(view); }

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled); // turning it off cancels it
    // False leaves the touch with the hit view after the gesture has been recognised.
    void setCancelsTouches(bool cancels) { m_cancelsTouches = cancels; }
    // Sees each touch before the gestures of inner views, as the back swipe does.
    void setHasPriority(bool priority) { m_hasPriority = priority; }
    // Waits until the other has failed, as a single tap waits for a double tap.
    void requireToFail(Gesture* other);

    // Optional say in the competition.
    std::function<bool(const Touch&)> shouldReceiveTouch; // asked as the finger comes down
    std::function<bool()> shouldBegin;                    // asked at the moment of recognition
    std::function<bool(const Gesture&)> recognizesWith;   // true from either side lets both go on

protected:
    virtual void touchBegan() {}
    virtual void touchMoved() {}
    virtual void touchEnded() {}
    virtual void reset() {} // the gesture is over, whichever way
    virtual void act() = 0;

    // For the kinds: a gesture that lasts goes begin, change..., end; one that only happens calls `recognize`.
    void begin();
    void change();
    void end();
    void recognize();
    void fail();

private:
    friend class InputRouter;
    friend class View;

    bool isWaitingForOthers() const;
    bool claimTouch();
    void cancel();
    void finish(GestureState state);

    QPointer<View> m_view;
    Touch m_touch;
    QList<QPointer<Gesture>> m_required;
    QList<QPointer<Gesture>> m_dependents;
    GestureState m_state = GestureState::Possible;
    bool m_enabled = true;
    bool m_cancelsTouches = true;
    bool m_hasPriority = false;
    bool m_competing = false;
    bool m_recognitionHeld = false;
};

// A gesture whose action is handed the gesture's own kind.
template <class Kind>
class GestureOf : public Gesture {
public:
    using Action = std::function<void(Kind&)>;
    explicit GestureOf(Action action) : m_action(std::move(action)) {}

private:
    void act() override {
        if (const Action action = m_action) // a copy: the action may delete the gesture
            action(static_cast<Kind&>(*this));
    }

    Action m_action;
};

} // namespace pelio
