#pragma once

#include "Platform/Ui/Animation.h"
#include "Platform/Ui/Internal/Channel.h"

namespace pelio {

// An Animation on its way: gives the channels of its property their values for a moment in time.
class KeyedAnimation {
public:
    KeyedAnimation(QString key, Animation animation, QObject* view, Duration now);

    const QString& key() const { return m_key; }
    bool isEndless() const { return m_animation.repeatCount == kRepeatForever; }
    bool changesView() const { return m_animation.keepsEndValue && !m_animation.additive; }
    bool hasBegun() const { return m_begun; }
    bool isDue(Duration now) const { return now >= m_start; }
    Duration end() const;
    bool isOver(Duration now) const { return !isEndless() && now >= end(); }

    // Fills in the open ends from what is shown and from the view's own values.
    void begin(const Channel::Values& shown, const Channel::Values& own, QPointF anchor);
    void apply(Duration now, Channel::Values& values, QPointF anchor) const;
    void applyEnd(Channel::Values& values, QPointF anchor) const;

    // Safe to call after the animation and its view have gone.
    std::function<void()> completion(bool finished) const;

private:
    QPointF read(const Channel::Values& values, QPointF anchor) const;
    void write(QPointF value, Channel::Values& values, QPointF anchor) const;
    QPointF valueAt(double progress) const;
    QPointF keyFrameAt(double progress) const;
    bool hasKeyCurves() const { return !m_animation.keyCurves.isEmpty() && !m_animation.values.isEmpty(); }

    QString m_key;
    Animation m_animation;
    Duration m_start;
    QPointF m_from;
    QPointF m_to;
    bool m_begun = false;
};

} // namespace pelio
