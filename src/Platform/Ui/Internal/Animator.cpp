/*
 * Drives the running animations from one frame timer. collect gathers the changes of a callback
 * into a set, while watch, awaitArrival and runAtNextStep hand in other work and wake the timer. A
 * step advances the views, retires finished sets, runs the completions that are due, notes the
 * views that have arrived, and then stops the timer if nothing needs frames.
 */
#include "Platform/Ui/Internal/Animator.h"

#include "Platform/Ui/Internal/ViewMotion.h"
#include "Platform/Ui/View.h"

namespace pelio {
namespace {

// An endless animation, such as a twinkle, is no part of an entrance.
bool isStillComing(const View& view) {
    return ViewMotion::of(&view).hasEndingAnimation() ||
           std::ranges::any_of(view.subviews(), [](const View* subview) { return isStillComing(*subview); });
}

} // namespace

Animator& Animator::sharedInstance() {
    static auto* animator = new Animator;
    return *animator;
}

void Animator::collect(std::shared_ptr<ChangeSet> set, const std::function<void()>& changes) {
    // Calls may nest: the inner set is open during its own changes, and the outer one is put back
    // afterwards. With a null set the changes join none.
    const auto outer = std::exchange(m_openSet, set);
    if (changes)
        changes();
    m_openSet = outer;

    if (!set)
        return;
    m_sets.push_back(set);
    if (!set->isEndless())
        stepAfter(set->start + set->timing.total() - Clock::uptime());
    wake();
}

void Animator::watch(View* view) {
    if (!m_views.contains(view))
        m_views.append(view);
    wake();
}

void Animator::stepAfter(Duration delay) {
    // An end that has already passed becomes a delay of zero.
    after(std::max(delay, 0ms), this, [this] { step(); });
}

void Animator::runAtNextStep(std::function<void()> completion) {
    m_due.push_back(std::move(completion));
    wake();
}

void Animator::awaitArrival(View* view) {
    if (!m_arriving.contains(view))
        m_arriving.append(view);
    wake();
}

void Animator::wake() {
    if (!m_frames.isActive())
        m_frames = everyFrame(this, [this] { step(); });
}

bool Animator::isBusy() const {
    // Endless sets are left out, or a single twinkle would keep the animator busy for good.
    const auto ends = [](const auto& set) { return !set->isEndless(); };
    const auto moves = [](const QPointer<View>& view) { return view && ViewMotion::of(view).hasEndingAnimation(); };
    return m_valueAnimations > 0 || !m_due.empty() || !m_arriving.isEmpty() || std::ranges::any_of(m_sets, ends) ||
           std::ranges::any_of(m_views, moves);
}

bool Animator::needsFrames() const {
    return !m_due.empty() || !m_arriving.isEmpty() ||
           std::ranges::any_of(m_views, [](const auto& view) { return view && ViewMotion::of(view).needsFrames(); });
}

void Animator::step() {
    const Duration now = Clock::uptime();

    // Walks over a copy, so that a view added by watch meanwhile does not disturb the loop.
    for (const QPointer<View>& view : QList(m_views)) {
        if (view)
            ViewMotion::of(view).advance(now);
    }
    m_views.removeIf([](const QPointer<View>& view) { return !view || !view->isAnimating(); });

    std::erase_if(m_sets, [&](const std::shared_ptr<ChangeSet>& set) {
        // An interrupted or endless set is finished once none of its changes is live, without
        // waiting for its time.
        const bool abandoned = set->liveChanges == 0 && (set->interrupted || set->isEndless());
        if (!abandoned && !set->isOver(now))
            return false;
        // Queued rather than called here, because a completion may start a new set and change
        // m_sets during the removal.
        if (set->completion)
            m_due.push_back([set] { set->completion(!set->interrupted); });
        return true;
    });

    // The list is emptied first; what a completion adds through runAtNextStep waits for the next
    // step.
    for (const auto& completion : std::exchange(m_due, {}))
        completion();

    // What the completions began is still part of the entrance.
    m_arriving.removeIf([now](const QPointer<View>& view) {
        if (view && isStillComing(*view))
            return false;
        if (view)
            view->m_arrivedAt = now;
        return true;
    });

    // Open sets do not keep the timer going: collect has already arranged a step for the moment at
    // which a set with an end is over.
    if (!needsFrames())
        m_frames.cancel();
}

} // namespace pelio
