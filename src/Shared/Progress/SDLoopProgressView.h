#pragma once

#include "Platform/Ui/View.h"

namespace pelio {

// A ring in the theme colour that fills clockwise from the top.
class SDLoopProgressView : public PaintedView {
public:
    explicit SDLoopProgressView(const QRectF& frame = {});

    double progress() const { return m_progress; }
    void setProgress(double progress); // 0 to 1

protected:
    void draw(QPainter& painter, const QRectF& rect) override;

private:
    double m_progress = 0;
};

} // namespace pelio
