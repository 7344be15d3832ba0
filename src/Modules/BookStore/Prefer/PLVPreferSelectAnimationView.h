#pragma once

#include "Platform/Ui/View.h"

#include <QStringList>

namespace pelio {

class PLVPreferAnimationPointView;

// The burst over a genre that has just been chosen: nine shapes, three of each kind in a random order, fly out of the
// middle at forty degrees from one another, swelling, turning half round and fading as they go.
class PLVPreferSelectAnimationView : public View {
public:
    static constexpr double kSide = 300;
    static constexpr int kShapeCount = 9;
    static constexpr int kPointTag = 9999;

    explicit PLVPreferSelectAnimationView(const QRectF& frame);

    void startAnimating();
    // The shapes' picture names, in the order of their directions.
    const QStringList& imageGroupNames() const { return m_imageGroupNames; }

private:
    QStringList m_imageGroupNames;
};

// One shape of the burst: 90 points square, shown at a fifth of that until it moves.
class PLVPreferAnimationPointView : public View {
public:
    static constexpr double kSide = 90;
    static constexpr double kRestingScale = 0.2;

    PLVPreferAnimationPointView(const QString& imageName, int index);

    void startPointAnimation();
    int imageIndex() const { return m_imageIndex; }

private:
    QString m_imageName;
    int m_imageIndex;
};

} // namespace pelio
