#pragma once

#include "Platform/Ui/Animation.h"

#include <memory>
#include <vector>

namespace pelio {

class View;

// The changes made by one call of `animate`.
struct ChangeSet {
    Timing timing;
    Duration start{};
    std::function<void(bool)> completion;
    int liveChanges = 0;
    bool interrupted = false;

    bool isEndless() const { return timing.repeatCount == kRepeatForever; }
    bool isOver(Duration now) const { return !isEndless() && now - start >= timing.total(); }
};

// Moves every animation on, once a frame, and sleeps while there is nothing to see.
class Animator : public QObject {
public:
    static Animator& sharedInstance();

    // The set that changes join at the moment; null outside `animate`.
    const std::shared_ptr<ChangeSet>& openSet() const { return m_openSet; }
    void collect(std::shared_ptr<ChangeSet> set, const std::function<void()>& changes);

    void watch(View* view);
    // Adds a step at exactly this moment, so that what follows an animation does not wait for the next frame.
    void stepAfter(Duration delay);
    void runAtNextStep(std::function<void()> completion);
    // Notes the moment at which a view that arrives unasked, and all that it holds, has no entrance left to run.
    void awaitArrival(View* view);
    void wake();

    void valueAnimationStarted() { ++m_valueAnimations; }
    void valueAnimationEnded() { --m_valueAnimations; }
    // Whether any animation that has an end is still on its way.
    bool isBusy() const;

private:
    void step();
    bool needsFrames() const;

    std::shared_ptr<ChangeSet> m_openSet;
    std::vector<std::shared_ptr<ChangeSet>> m_sets;
    QList<QPointer<View>> m_views;
    QList<QPointer<View>> m_arriving;
    std::vector<std::function<void()>> m_due;
    Timer m_frames;
    int m_valueAnimations = 0;
};

} // namespace pelio
