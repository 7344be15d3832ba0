#include "Platform/Ui/Internal/SurfaceItem.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRectangleNode>

namespace pelio {

SurfaceItem::SurfaceItem(QQuickItem* parent, double z) : QQuickItem(parent) {
    setFlag(ItemHasContents);
    setZ(z);
}

void SurfaceItem::showColor(const QRectF& rect, const QColor& color) {
    m_showsImage = false;
    m_image = {};
    m_color = color;
    place(rect);
}

void SurfaceItem::showImage(const QRectF& rect, const QImage& image) {
    m_showsImage = true;
    m_image = image;
    place(rect);
}

void SurfaceItem::place(const QRectF& rect) {
    setPosition(rect.topLeft());
    setSize(rect.size());
    update();
}

namespace {

// The same pixels with a pixel ratio of 1, which the scene graph expects. A picture that others hold too, such as a
// page that a view shows as it is, is not copied for that.
QImage pixelsOf(const QImage& image) {
    if (image.devicePixelRatio() == 1)
        return image;
    if (image.colorCount() > 0) { // the colour table would not come along
        QImage copy = image;
        copy.setDevicePixelRatio(1);
        return copy;
    }
    auto* holder = new QImage(image);
    return {holder->constBits(),
            holder->width(),
            holder->height(),
            holder->bytesPerLine(),
            holder->format(),
            [](void* held) { delete static_cast<QImage*>(held); },
            holder};
}

} // namespace

QSGNode* SurfaceItem::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*) {
    if (m_showsImage != m_nodeShowsImage || !m_image.isNull()) {
        delete oldNode;
        oldNode = nullptr;
    }
    m_nodeShowsImage = m_showsImage;

    if (!m_showsImage) {
        auto* node = oldNode ? static_cast<QSGRectangleNode*>(oldNode) : window()->createRectangleNode();
        node->setRect(boundingRect());
        node->setColor(m_color);
        return node;
    }
    if (m_image.isNull())
        return oldNode;

    const QImage image = pixelsOf(std::exchange(m_image, {}));
    QSGImageNode* node = window()->createImageNode();
    node->setTexture(window()->createTextureFromImage(image, QQuickWindow::TextureCanUseAtlas));
    node->setOwnsTexture(true);
    node->setFiltering(QSGTexture::Linear);
    node->setSourceRect(image.rect());
    node->setRect(boundingRect());
    return node;
}

} // namespace pelio
