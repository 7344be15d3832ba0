#pragma once

#include <QImage>
#include <QQuickItem>

namespace pelio {

// A rectangle of one colour or one picture: the only two things that views ask of the scene graph, because every
// backend draws them alike.
class SurfaceItem : public QQuickItem {
public:
    SurfaceItem(QQuickItem* parent, double z);

    void showColor(const QRectF& rect, const QColor& color);
    // The picture is let go once it has become a texture.
    void showImage(const QRectF& rect, const QImage& image);

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*) override;

private:
    void place(const QRectF& rect);

    QColor m_color;
    QImage m_image;
    bool m_showsImage = false;
    bool m_nodeShowsImage = false;
};

} // namespace pelio
