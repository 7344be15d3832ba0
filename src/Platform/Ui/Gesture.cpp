/*
 * Carries a gesture through the competition for a touch. begin and recognize must win the touch
 * through claimTouch, and each ending goes through finish, which settles the gestures that were
 * waiting for this one. m_competing marks a gesture still in the running; finish clears it first,
 * so a nested or repeated ending does nothing.
 */
#include "Platform/Ui/Gesture.h"

#include "Platform/Ui/Internal/InputRouter.h"

namespace pelio {

void Gesture::setEnabled(bool enabled) {
    m_enabled = enabled;
    if (!enabled)
        cancel();
}

void Gesture::requireToFail(Gesture* other) {
    m_required.append(other);
    other->m_dependents.append(this);
}

bool Gesture::isWaitingForOthers() const {
    return std::ranges::any_of(m_required, [](const QPointer<Gesture>& other) { return other && other->m_competing; });
}

bool Gesture::claimTouch() {
    // The calls below may delete the gesture or end its part in the competition, so both are
    // tested before it counts as the winner.
    const QPointer<Gesture> alive(this);
    if (m_view && m_view->isInWindow() && (!shouldBegin || shouldBegin()) && InputRouter::sharedInstance().claim(*this))
        return alive && m_competing;
    if (alive)
        fail();
    return false;
}

void Gesture::begin() {
    if (!m_competing || isWaitingForOthers() || !claimTouch())
        return;
    m_state = GestureState::Began;
    act();
}

void Gesture::change() {
    m_state = GestureState::Changed;
    act();
}

void Gesture::end() {
    finish(isActive() ? GestureState::Ended : GestureState::Failed);
}

void Gesture::recognize() {
    // A single tap that requires a double tap to fail is held here when the finger lifts. Once the
    // double tap fails, its finish calls recognize on the single tap again, which now goes
    // through.
    m_recognitionHeld = isWaitingForOthers();
    if (m_competing && !m_recognitionHeld && claimTouch())
        finish(GestureState::Ended);
}

void Gesture::fail() {
    finish(GestureState::Failed);
}

void Gesture::cancel() {
    finish(isActive() ? GestureState::Cancelled : GestureState::Failed);
}

void Gesture::finish(GestureState state) {
    if (!std::exchange(m_competing, false))
        return;
    m_state = state;
    m_recognitionHeld = false;

    const QPointer<Gesture> alive(this);
    // Copied because act may delete this gesture and its list with it.
    const QList<QPointer<Gesture>> dependents = m_dependents;
    if (state != GestureState::Failed)
        act();
    // Comes after act, so that the action still sees values such as a pinch's scale.
    if (alive)
        reset();

    for (const QPointer<Gesture>& dependent : dependents) {
        if (dependent && state != GestureState::Failed)
            dependent->fail();
        else if (dependent && dependent->m_recognitionHeld)
            dependent->recognize();
    }
}

} // namespace pelio
