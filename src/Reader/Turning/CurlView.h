#pragma once

#include "Platform/Ui/View.h"
#include "Reader/Turning/CurlGeometry.h"

namespace pelio {

// Draws a sheet in mid-turn, with the shadow that it casts on whatever lies below the view.
class CurlView : public PaintedView {
public:
    explicit CurlView(const QRectF& frame);

    void setFront(QImage front);
    // As it looks once the sheet has been turned over.
    void setBack(QImage back);
    void setCurl(QPointF grip, QPointF tip);
    const CurlGeometry& curl() const { return m_curl; }

protected:
    void draw(QPainter& painter, const QRectF& rect) override;

private:
    void drawShadowBelow(QPainter& painter) const;
    void drawFront(QPainter& painter) const;
    void drawFlapShadow(QPainter& painter, const QPolygonF& flap) const;
    void drawBack(QPainter& painter, const QPolygonF& flap) const;
    double shadowStrength() const;

    QImage m_front;
    QImage m_back;
    CurlGeometry m_curl;
};

} // namespace pelio
