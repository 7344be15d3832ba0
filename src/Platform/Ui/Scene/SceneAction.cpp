/*
 * Holds the kinds of action and the curves that ease them. An action is started on a node, where
 * it notes the values it begins from, and is then stepped; step turns elapsed time into a progress
 * from 0 to 1 and hands it to update, which sets the node's state outright. Compositions own their
 * parts and drive them through start and update, not through step, so a part's own elapsed time
 * plays no role there. Curves reshape the progress on its way to a part and may send it above 1
 * for a while.
 */
#include "Platform/Ui/Scene/SceneAction.h"

#include "Platform/Ui/Scene/SceneNode.h"

#include <cmath>
#include <numbers>

namespace pelio::scene {

// May be called again to run the same action anew, which is how the repeating ones work. Overrides
// call it first, as it sets m_target. A cancelled action stays cancelled.
void Action::start(Node* target) {
    m_target = target;
    m_elapsed = 0;
    m_done = false;
}

bool Action::step(double seconds) {
    if (m_done)
        return true;
    m_elapsed += seconds;
    // Clamped, so a late frame lands exactly on the end: with a duration of 0.3, two steps of 0.2
    // give 0.67 and then 1. A duration of 0 goes straight to 1 in the first step.
    const double progress = m_duration > 0 ? std::min(1.0, m_elapsed / m_duration) : 1.0;
    update(progress);
    m_done = m_elapsed >= m_duration;
    return m_done;
}

// With rate 2, half the time gives 0.25 of the change: slow at first. A rate of 1 is linear.
double easedIn(double t, double rate) {
    return std::pow(t, rate);
}

// With rate 2, half the time gives about 0.71 of the change: fast at first.
double easedOut(double t, double rate) {
    return std::pow(t, 1 / rate);
}

double easedInOut(double t, double rate) {
    t *= 2;
    if (t < 1)
        return 0.5 * std::pow(t, rate);
    return 1 - 0.5 * std::pow(2 - t, rate);
}

double elasticOutCurve(double t, double period) {
    // The ends are pinned, since at t 1 the formula would still be off by up to a thousandth.
    if (t <= 0 || t >= 1)
        return t <= 0 ? 0 : 1;
    // A quarter period of shift makes the sine -1 at t 0, so the curve begins at 0. With period
    // 0.3 it reaches about 1.35 at t 0.15, then swings around 1 ever more weakly.
    const double s = period / 4;
    return std::pow(2, -10 * t) * std::sin((t - s) * 2 * std::numbers::pi / period) + 1;
}

namespace {

// --- Changes of one node ---

class MoveBy : public Action {
public:
    MoveBy(double seconds, QPointF delta) : Action(seconds), m_delta(delta) {}
    void start(Node* target) override {
        Action::start(target);
        m_from = target->position();
    }
    void update(double t) override {
        // Set from the starting point rather than added to the present position, so frame lengths
        // leave no error behind. Two moves running on one node at once therefore overwrite each
        // other instead of adding up.
        if (m_target)
            m_target->setPosition(m_from + m_delta * t);
    }

protected:
    QPointF m_delta;
    QPointF m_from;
};

class MoveTo : public MoveBy {
public:
    MoveTo(double seconds, QPointF to) : MoveBy(seconds, {}), m_to(to) {}
    void start(Node* target) override {
        MoveBy::start(target);
        // Worked out at each start, from wherever the node then stands. Repeated, the second round
        // finds the node already there and does not move it.
        m_delta = m_to - m_from;
    }

private:
    QPointF m_to;
};

class ScaleTo : public Action {
public:
    ScaleTo(double seconds, double scale, bool relative) : Action(seconds), m_scale(scale), m_relative(relative) {}
    void start(Node* target) override {
        Action::start(target);
        m_fromX = target->scaleX();
        m_fromY = target->scaleY();
        // Relative, a factor of 1.1 takes a node at 0.5 to 0.55, and repeating it multiplies
        // again. Otherwise the scale is the goal itself, the same for both axes.
        m_toX = m_relative ? m_fromX * m_scale : m_scale;
        m_toY = m_relative ? m_fromY * m_scale : m_scale;
    }
    void update(double t) override {
        if (m_target)
            m_target->setScale(m_fromX + (m_toX - m_fromX) * t, m_fromY + (m_toY - m_fromY) * t);
    }

private:
    double m_scale;
    bool m_relative;
    double m_fromX = 1, m_fromY = 1, m_toX = 1, m_toY = 1;
};

class RotateTo : public Action {
public:
    RotateTo(double seconds, double degrees) : Action(seconds), m_to(degrees) {}
    void start(Node* target) override {
        Action::start(target);
        m_from = target->rotation();
    }
    void update(double t) override {
        // Goes straight through the numbers, not the shorter way round: from 350 to 10 degrees it
        // turns back by 340.
        if (m_target)
            m_target->setRotation(m_from + (m_to - m_from) * t);
    }

private:
    double m_to;
    double m_from = 0;
};

class FadeTo : public Action {
public:
    FadeTo(double seconds, double opacity) : Action(seconds), m_to(opacity) {}
    void start(Node* target) override {
        Action::start(target);
        m_from = target->opacity();
    }
    void update(double t) override {
        // A curve that overshoots may pass a value above 1 here; setOpacity clamps it.
        if (m_target)
            m_target->setOpacity(m_from + (m_to - m_from) * t);
    }

private:
    double m_to;
    double m_from = 1;
};

// Changes nothing; its duration takes up time between the other parts of a sequence.
class Delay : public Action {
public:
    explicit Delay(double seconds) : Action(seconds) {}
    void update(double) override {}
};

class Call : public Action {
public:
    explicit Call(std::function<void()> function) : Action(0), m_function(std::move(function)) {}
    void start(Node* target) override {
        Action::start(target);
        m_called = false;
    }
    void update(double t) override {
        // Runs once for each start, however often the end is reported. The flag is set before the
        // call, so an update made from within the function does not run it again.
        if (t >= 1 && !std::exchange(m_called, true) && m_function)
            m_function();
    }

private:
    std::function<void()> m_function;
    bool m_called = false;
};

class Frames : public Action {
public:
    Frames(const QList<QImage>& pictures, double perFrame) : Action(perFrame * pictures.size()), m_pictures(pictures) {}
    void update(double t) override {
        auto* sprite = dynamic_cast<Sprite*>(m_target.data());
        if (!sprite || m_pictures.isEmpty())
            return;
        const auto last = m_pictures.size() - 1;
        // With four pictures, t 0.5 shows index 2. At t 1 the product is 4, one past the last,
        // hence the limit.
        const auto index = std::min<qsizetype>(last, static_cast<qsizetype>(t * m_pictures.size()));
        if (index != m_shown) {
            m_shown = index;
            // The node keeps its size, so pictures of different sizes are stretched to the same
            // box.
            sprite->setTexture(m_pictures[index], false);
        }
    }
    void start(Node* target) override {
        Action::start(target);
        m_shown = -1;
    }

private:
    QList<QImage> m_pictures;
    qsizetype m_shown = -1;
};

// --- Compositions. Each part starts when its time comes, so that a change "by" starts from where the last left. ---

double totalOf(const std::vector<ActionPtr>& parts) {
    double total = 0;
    for (const ActionPtr& part : parts)
        total += part->duration();
    return total;
}

double longestOf(const std::vector<ActionPtr>& parts) {
    double longest = 0;
    for (const ActionPtr& part : parts)
        longest = std::max(longest, part->duration());
    return longest;
}

// Runs its parts one after another. Each one is started only when its turn comes, so it sees the
// node as the parts before it left it. One update may finish several parts: with parts of 0.2 and
// 0.3 seconds, t 0.5 is 0.25 seconds, which ends the first and gives the second 0.05 / 0.3, about
// 0.17.
class Sequence : public Action {
public:
    explicit Sequence(std::vector<ActionPtr> parts) : Action(totalOf(parts)), m_parts(std::move(parts)) {}
    void start(Node* target) override {
        Action::start(target);
        m_current = 0;
        m_started = false;
        m_begin = 0;
    }
    void update(double t) override {
        const double time = t * m_duration;
        // The target is checked on each round, because a part that calls a function may delete the
        // node.
        while (m_current < m_parts.size() && m_target) {
            Action& part = *m_parts[m_current];
            if (!m_started) {
                part.start(m_target);
                m_started = true;
            }
            const double end = m_begin + part.duration();
            // At t 1 every part left is finished, whatever rounding did to the sums. A part
            // without duration ends as soon as it is reached, so a call runs at its place in the
            // row.
            if (t < 1 && time < end) {
                part.update(part.duration() > 0 ? (time - m_begin) / part.duration() : 1);
                return;
            }
            part.update(1);
            m_begin = end;
            ++m_current;
            m_started = false;
        }
    }

private:
    std::vector<ActionPtr> m_parts;
    size_t m_current = 0;
    bool m_started = false;
    double m_begin = 0;
};

class Together : public Action {
public:
    // The base reads the durations before the parts are moved away, and m_finished takes its
    // length from m_parts, which is declared before it.
    explicit Together(std::vector<ActionPtr> parts)
        : Action(longestOf(parts)), m_parts(std::move(parts)), m_finished(m_parts.size(), false) {}
    void start(Node* target) override {
        Action::start(target);
        for (ActionPtr& part : m_parts)
            part->start(target);
        std::fill(m_finished.begin(), m_finished.end(), false);
    }
    void update(double t) override {
        const double time = t * m_duration;
        for (size_t i = 0; i < m_parts.size() && m_target; ++i) {
            // A part that has reached its end is not updated again while longer ones go on, so it
            // does not set its final value over later changes to the node.
            if (m_finished[i])
                continue;
            Action& part = *m_parts[i];
            const double progress = part.duration() > 0 ? std::min(1.0, time / part.duration()) : 1.0;
            part.update(progress);
            m_finished[i] = progress >= 1;
        }
    }

private:
    std::vector<ActionPtr> m_parts;
    std::vector<bool> m_finished;
};

class Repeat : public Action {
public:
    // The part must not be null, as its duration is read here. Fewer than one time counts as one.
    Repeat(ActionPtr part, int times)
        : Action(part->duration() * std::max(1, times)), m_part(std::move(part)), m_times(std::max(1, times)) {}
    void start(Node* target) override {
        Action::start(target);
        m_part->start(target);
        m_loop = 0;
    }
    void update(double t) override {
        const double length = m_part->duration();
        // With three times, t 0.5 is 1.5 loops: loop 1, half done. A part without duration goes
        // directly to the last loop.
        const int loop = length > 0 ? std::min(m_times - 1, static_cast<int>(t * m_times)) : m_times - 1;
        // Rounds that a long frame skipped are still ended and started again one by one, so a call
        // of no duration repeated three times runs three times.
        while (m_loop < loop && m_target) {
            m_part->update(1);
            m_part->start(m_target);
            ++m_loop;
        }
        if (m_target)
            m_part->update(t >= 1 ? 1 : t * m_times - m_loop);
    }

private:
    ActionPtr m_part;
    int m_times;
    int m_loop = 0;
};

// Loops in step and not in update, because its own duration is 0. It has to be the outermost
// action, as compositions only call update on their parts.
class Forever : public Action {
public:
    explicit Forever(ActionPtr part) : Action(0), m_part(std::move(part)) {}
    void start(Node* target) override {
        Action::start(target);
        m_part->start(target);
    }
    bool step(double seconds) override {
        const double length = m_part->duration();
        // Without a length the loop below would never end, so such a part runs once and the action
        // is done.
        if (length <= 0) {
            m_part->update(1);
            return m_done = true;
        }
        m_elapsed += seconds;
        while (m_elapsed >= length && m_target) {
            m_part->update(1);
            m_part->start(m_target);
            // The remainder is carried over to keep the rhythm: with a length of 1 and 1.2
            // elapsed, the new round begins at 0.2.
            m_elapsed -= length;
        }
        if (m_target)
            m_part->update(m_elapsed / length);
        return false;
    }
    void update(double) override {}

private:
    ActionPtr m_part;
};

class Eased : public Action {
public:
    Eased(ActionPtr part, std::function<double(double)> curve)
        : Action(part->duration()), m_part(std::move(part)), m_curve(std::move(curve)) {}
    void start(Node* target) override {
        Action::start(target);
        m_part->start(target);
    }
    // The end bypasses the curve, so the part lands exactly on its goal and a call inside it is
    // sure to see 1.
    void update(double t) override { m_part->update(t >= 1 ? 1 : m_curve(t)); }

private:
    ActionPtr m_part;
    std::function<double(double)> m_curve;
};

} // namespace

ActionPtr moveBy(double seconds, QPointF delta) {
    return std::make_unique<MoveBy>(seconds, delta);
}
ActionPtr moveTo(double seconds, QPointF position) {
    return std::make_unique<MoveTo>(seconds, position);
}
ActionPtr scaleTo(double seconds, double scale) {
    return std::make_unique<ScaleTo>(seconds, scale, false);
}
ActionPtr scaleBy(double seconds, double factor) {
    return std::make_unique<ScaleTo>(seconds, factor, true);
}
ActionPtr rotateTo(double seconds, double degrees) {
    return std::make_unique<RotateTo>(seconds, degrees);
}
ActionPtr fadeTo(double seconds, double opacity) {
    return std::make_unique<FadeTo>(seconds, opacity);
}
ActionPtr delay(double seconds) {
    return std::make_unique<Delay>(seconds);
}
ActionPtr call(std::function<void()> function) {
    return std::make_unique<Call>(std::move(function));
}
ActionPtr frames(const QList<QImage>& pictures, double perFrame) {
    return std::make_unique<Frames>(pictures, perFrame);
}
ActionPtr sequence(std::vector<ActionPtr> parts) {
    return std::make_unique<Sequence>(std::move(parts));
}
ActionPtr together(std::vector<ActionPtr> parts) {
    return std::make_unique<Together>(std::move(parts));
}
ActionPtr repeat(ActionPtr action, int times) {
    return std::make_unique<Repeat>(std::move(action), times);
}
ActionPtr repeatForever(ActionPtr action) {
    return std::make_unique<Forever>(std::move(action));
}
// The curve bends the time of the action as a whole: an eased sequence speeds up across its parts,
// not within each one.
ActionPtr easeIn(ActionPtr action, double rate) {
    return std::make_unique<Eased>(std::move(action), [rate](double t) { return easedIn(t, rate); });
}
ActionPtr easeOut(ActionPtr action, double rate) {
    return std::make_unique<Eased>(std::move(action), [rate](double t) { return easedOut(t, rate); });
}
ActionPtr easeInOut(ActionPtr action, double rate) {
    return std::make_unique<Eased>(std::move(action), [rate](double t) { return easedInOut(t, rate); });
}
ActionPtr elasticOut(ActionPtr action, double period) {
    return std::make_unique<Eased>(std::move(action), [period](double t) { return elasticOutCurve(t, period); });
}

} // namespace pelio::scene
