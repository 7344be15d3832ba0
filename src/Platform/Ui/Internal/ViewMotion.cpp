/*
 * Keeps a view's own values and works out the shown ones by laying running animations over them.
 * Two kinds run here: changes, which set records while an animation set is open, and keyed
 * animations, which add takes in. With a change the own value is the target from the start; a
 * keyed animation that changes the view writes its end into the own values when it begins. Then
 * present combines them for a given time and tells the surface which channels differ from before.
 */
#include "Platform/Ui/Internal/ViewMotion.h"

#include "Platform/Ui/Internal/Animator.h"
#include "Platform/Ui/Internal/ViewSurface.h"
#include "Platform/Ui/View.h"

#include <cmath>

namespace pelio {

QRectF frameOf(const Channel::Values& values) {
    return {values[Channel::X], values[Channel::Y], values[Channel::Width], values[Channel::Height]};
}

Transform transformOf(const Channel::Values& values) {
    return {.scaleX = values[Channel::ScaleX],
            .scaleY = values[Channel::ScaleY],
            .rotation = values[Channel::Rotation],
            .rotationX = values[Channel::RotationX],
            .rotationY = values[Channel::RotationY],
            .translation = {values[Channel::TranslationX], values[Channel::TranslationY]},
            .perspective = values[Channel::Perspective]};
}

QColor backgroundOf(const Channel::Values& values) {
    // A value can lie outside the range, as when progress passes 1: from 0 to 1 at progress 1.1
    // gives 1.1, cut back to 1.
    const auto part = [&](Channel::Id id) { return static_cast<float>(std::clamp(values[id], 0.0, 1.0)); };
    return QColor::fromRgbF(part(Channel::BackgroundRed), part(Channel::BackgroundGreen), part(Channel::BackgroundBlue),
                            part(Channel::BackgroundAlpha));
}

QTransform placementOf(const Channel::Values& values, QPointF anchor) {
    const QRectF frame = frameOf(values);
    // The leftmost matrix acts first: scroll offset off, transform about the anchor, then the move
    // to the frame. Untransformed, with bounds at (0, 100) and the frame at (20, 30), the point
    // (5, 110) becomes (5, 10) and then (25, 40).
    return QTransform::fromTranslate(-values[Channel::BoundsX], -values[Channel::BoundsY]) *
           transformOf(values).around({anchor.x() * frame.width(), anchor.y() * frame.height()}) *
           QTransform::fromTranslate(frame.x(), frame.y());
}

ViewMotion::ViewMotion(View& view, const QRectF& frame) : m_view(view) {
    m_own[Channel::X] = frame.x();
    m_own[Channel::Y] = frame.y();
    m_own[Channel::Width] = frame.width();
    m_own[Channel::Height] = frame.height();
    // These channels rest at 1 and the others at 0; a scale or alpha of 0 would leave nothing to
    // see.
    for (const auto channel : {Channel::Alpha, Channel::ScaleX, Channel::ScaleY, Channel::StrokeEnd})
        m_own[channel] = 1;
    m_shown = m_own;
}

ViewMotion::~ViewMotion() {
    // The sets are shared with other views and count their live changes, so this view's share has
    // to be taken off.
    interruptChanges([](const Change&) { return true; });
    // Handed to the animator, so that no completion runs in the middle of the destruction.
    for (const KeyedAnimation& animation : m_keyed)
        Animator::sharedInstance().runAtNextStep(animation.completion(false));
}

ViewMotion& ViewMotion::of(const View* view) {
    return *view->m_motion;
}

void ViewMotion::set(std::initializer_list<std::pair<Channel::Id, double>> values) {
    const std::shared_ptr<ChangeSet>& openSet = Animator::sharedInstance().openSet();
    bool changed = false;

    for (const auto& [id, value] : values) {
        // Compares with the own value, not the shown one: setting a running change's target again
        // leaves it running.
        if (m_own[id] == value || !std::isfinite(value))
            continue;
        changed = true;
        m_own[id] = value;

        const Channel::Id channel = id;
        // Ends changes of this channel that belong to another set, so a channel has at most one
        // change.
        interruptChanges([&](const Change& change) { return change.channel == channel && change.set != openSet; });
        const bool joined = std::ranges::any_of(m_changes, [&](const Change& c) { return c.channel == channel; });
        if (openSet && !joined) {
            // Starts from what is seen: a move from 0 to 100 that is sent back to 0 while at 40
            // runs from 40. A second value in the same set only moves the target and keeps this
            // start.
            m_changes.push_back({openSet, channel, m_shown[channel]});
            ++openSet->liveChanges;
        }
    }

    if (!changed)
        return;
    if (openSet)
        Animator::sharedInstance().watch(&m_view);
    present(openSet ? openSet->start : Clock::uptime());
}

// Takes changes out without touching own or shown values; the next present shows the own value of
// such a channel, unless a keyed animation covers it.
void ViewMotion::interruptChanges(const std::function<bool(const Change&)>& which) {
    std::erase_if(m_changes, [&](const Change& change) {
        if (!which(change))
            return false;
        change.set->interrupted = true;
        --change.set->liveChanges;
        Animator::sharedInstance().wake();
        return true;
    });
}

void ViewMotion::add(const QString& key, const Animation& animation) {
    // Animations with an empty key replace nothing and run side by side.
    const auto replaced = stopKeyed([&](const KeyedAnimation& other) { return !key.isEmpty() && other.key() == key; });

    const Duration now = Clock::uptime();
    const KeyedAnimation& added = m_keyed.emplace_back(key, animation, &m_view, now);
    if (!added.isEndless())
        Animator::sharedInstance().stepAfter(added.end() - now);
    Animator::sharedInstance().watch(&m_view);
    beginDueAnimations(now);
    present(now);

    // Run last, when the lists and shown values are settled, because a completion may call back
    // into this object.
    for (const auto& completion : replaced)
        completion();
}

bool ViewMotion::has(const QString& key) const {
    return std::ranges::any_of(m_keyed, [&](const KeyedAnimation& animation) { return animation.key() == key; });
}

void ViewMotion::remove(const QString& key) {
    const auto removed = stopKeyed([&](const KeyedAnimation& animation) { return animation.key() == key; });
    present(Clock::uptime());
    for (const auto& completion : removed)
        completion();
}

void ViewMotion::removeAll() {
    interruptChanges([](const Change&) { return true; });
    const auto removed = stopKeyed([](const KeyedAnimation&) { return true; });
    present(Clock::uptime());
    for (const auto& completion : removed)
        completion();
}

// Leaves the view where the animations have brought it, and returns their completions.
std::vector<std::function<void()>> ViewMotion::stopKeyed(const std::function<bool(const KeyedAnimation&)>& which) {
    std::vector<std::function<void()>> completions;
    // Builds up the values the stopped animations have reached, in the order they were added, as
    // present does. One that has not begun contributes nothing.
    Channel::Values reached = m_own;
    std::erase_if(m_keyed, [&](const KeyedAnimation& animation) {
        if (!which(animation))
            return false;
        if (animation.hasBegun() && animation.changesView())
            animation.apply(Clock::uptime(), reached, m_view.anchorPoint());
        completions.push_back(animation.completion(false));
        return true;
    });
    takeOwnValues(reached);
    return completions;
}

void ViewMotion::beginDueAnimations(Duration now) {
    // Gathers the ends as it goes, so that of two animations beginning together the later one is
    // given the end values of the earlier.
    Channel::Values ends = m_own;
    for (KeyedAnimation& animation : m_keyed) {
        if (animation.hasBegun() || !animation.isDue(now))
            continue;
        animation.begin(m_shown, ends, m_view.anchorPoint());
        if (animation.changesView())
            animation.applyEnd(ends, m_view.anchorPoint());
    }
    takeOwnValues(ends);
}

void ViewMotion::takeOwnValues(const Channel::Values& values) {
    const Channel::Values wanted = values;
    // A new size has to reach the subviews.
    if (const QRectF frame = frameOf(wanted); frame.size() != m_view.size())
        withoutAnimation([&] { m_view.setFrame(frame); });
    // Comes after setFrame, so that the wanted values have the last word over whatever that call
    // set.
    m_own = wanted;
}

bool ViewMotion::hasEndingAnimation() const {
    return std::ranges::any_of(m_changes, [](const Change& change) { return !change.set->isEndless(); }) ||
           std::ranges::any_of(m_keyed, [](const KeyedAnimation& animation) { return !animation.isEndless(); });
}

bool ViewMotion::needsFrames() const {
    // An animation that ends gets frames even out of sight, or it would not get over and its
    // completion would not run.
    return hasEndingAnimation() || (isAnimating() && m_view.isInWindow() && m_view.isVisible());
}

bool ViewMotion::swallowsTouches() const {
    return std::ranges::any_of(m_changes, [](const Change& change) { return !change.set->timing.allowsTouches; });
}

void ViewMotion::advance(Duration now) {
    std::erase_if(m_changes, [now](const Change& change) {
        const bool over = change.set->isOver(now);
        // The own value is already the target, so a finished change can go without a last write.
        change.set->liveChanges -= over ? 1 : 0;
        return over;
    });

    // An animation that follows another on the same property starts from where that one ends.
    present(now);
    // Begins before the finished ones are taken out, so an animation that falls due and is over in
    // the same step still leaves its end values.
    beginDueAnimations(now);
    std::erase_if(m_keyed, [now](const KeyedAnimation& animation) {
        if (!animation.isOver(now))
            return false;
        // Put off to the next step, as a completion that adds or removes animations would alter
        // the list being walked.
        Animator::sharedInstance().runAtNextStep(animation.completion(true));
        return true;
    });
    present(now);
}

void ViewMotion::present(Duration now) {
    Channel::Values shown = m_own;
    for (const Change& change : m_changes) {
        const double progress = change.set->timing.progressAt(now - change.set->start);
        // From 20 to an own value of 100, progress 0.25 shows 20 + 80 * 0.25 = 40.
        shown[change.channel] = change.from + (m_own[change.channel] - change.from) * progress;
    }
    for (const KeyedAnimation& animation : m_keyed) {
        if (animation.hasBegun())
            animation.apply(now, shown, m_view.anchorPoint());
    }

    Channel::Set changed;
    for (size_t channel = 0; channel < shown.size(); ++channel)
        changed[channel] = shown[channel] != m_shown[channel];
    // Stored before the surface is told, because the surface reads the shown values back from
    // here.
    m_shown = shown;
    if (changed.any())
        m_view.m_surface->shownValuesChanged(changed);
}

} // namespace pelio
