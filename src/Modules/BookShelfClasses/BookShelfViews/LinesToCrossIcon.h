#pragma once

#include "Platform/Ui/Animation.h"
#include "Platform/Ui/View.h"

namespace pelio {

// Three white lines that turn into a cross and back. It takes no touches.
class LinesToCrossIcon : public PaintedView {
public:
    explicit LinesToCrossIcon(const QRectF& frame);

    void morph(bool toCross);

private:
    void draw(QPainter& painter, const QRectF& rect) override;

    double m_crossShare = 0;
    ValueAnimator m_animator;
};

} // namespace pelio
