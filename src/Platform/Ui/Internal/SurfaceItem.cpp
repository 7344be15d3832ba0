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

    QImage image = std::exchange(m_image, {});
    image.setDevicePixelRatio(1);
    QSGImageNode* node = window()->createImageNode();
    node->setTexture(window()->createTextureFromImage(image, QQuickWindow::TextureCanUseAtlas));
    node->setOwnsTexture(true);
    node->setFiltering(QSGTexture::Linear);
    node->setSourceRect(image.rect());
    node->setRect(boundingRect());
    return node;
}

} // namespace pelio
