#pragma once

#include "Platform/Ui/View.h"
#include "Reader/Turning/CurlGeometry.h"
#include "Reader/Turning/PagePicture.h"

namespace pelio {

// Draws a sheet in mid-turn, with the shadow that it casts on whatever lies below the view.
class CurlView : public PaintedView {
public:
    explicit CurlView(const QRectF& frame);

    // The sheet is drawn from pictures of its pages, painted as far as the sheet shows them.
    void setFront(PagePicture front);
    // As it looks once the sheet has been turned over.
    void setBack(View* page);
    // The page looks different now.
    void frontChanged();
    void backChanged();
    void setCurl(QPointF grip, QPointF tip);
    const CurlGeometry& curl() const { return m_curl; }

protected:
    void draw(QPainter& painter, const QRectF& rect) override;

private:
    void drawShadowBelow(QPainter& painter) const;
    void drawFront(QPainter& painter);
    void drawFlapShadow(QPainter& painter, const QPolygonF& flap) const;
    void drawBack(QPainter& painter, const QPolygonF& flap);
    double shadowStrength() const;

    PagePicture m_front;
    PagePicture m_back;
    CurlGeometry m_curl;
};

} // namespace pelio
