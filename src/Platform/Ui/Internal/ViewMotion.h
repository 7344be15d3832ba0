#pragma once

#include "Platform/Ui/Internal/KeyedAnimation.h"
#include "Platform/Ui/Transform.h"

#include <QColor>

#include <memory>
#include <vector>

namespace pelio {

struct ChangeSet;
class View;

QRectF frameOf(const Channel::Values& values);
Transform transformOf(const Channel::Values& values);
QColor backgroundOf(const Channel::Values& values);
// From a view's own coordinates to its superview's.
QTransform placementOf(const Channel::Values& values, QPointF anchor);

// A view's animatable numbers, twice: its own, which were set, and the shown ones, which animations lay over them.
class ViewMotion {
public:
    ViewMotion(View& view, const QRectF& frame);
    ~ViewMotion();
    static ViewMotion& of(const View* view);

    const Channel::Values& own() const { return m_own; }
    const Channel::Values& shown() const { return m_shown; }
    // Inside `animate` the shown values follow gradually, otherwise at once.
    void set(std::initializer_list<std::pair<Channel::Id, double>> values);

    void add(const QString& key, const Animation& animation);
    bool has(const QString& key) const;
    void remove(const QString& key);
    void removeAll();

    bool isAnimating() const { return !m_changes.empty() || !m_keyed.empty(); }
    bool hasEndingAnimation() const;
    bool needsFrames() const; // an endless animation needs none while nobody can see it
    bool swallowsTouches() const;
    void advance(Duration now);

private:
    struct Change {
        std::shared_ptr<ChangeSet> set;
        Channel::Id channel;
        double from;
    };

    void interruptChanges(const std::function<bool(const Change&)>& which);
    std::vector<std::function<void()>> stopKeyed(const std::function<bool(const KeyedAnimation&)>& which);
    void beginDueAnimations(Duration now);
    void takeOwnValues(const Channel::Values& values);
    void present(Duration now);

    View& m_view;
    Channel::Values m_own{};
    Channel::Values m_shown{};
    std::vector<Change> m_changes;
    std::vector<KeyedAnimation> m_keyed;
};

} // namespace pelio
