#pragma once

#include "Platform/Ui/Internal/Channel.h"
#include "Platform/Ui/View.h"

namespace pelio {

class SurfaceItem;
class TransformNode;

// Puts a view on the scene graph. A plain colour costs one rectangle; anything else is painted once into a picture.
// The scene graph clips only to rectangles on every backend, so round corners and masks are cut into the pictures of
// those views that they touch.
class ViewSurface {
public:
    struct Look {
        QImage pattern;
        QColor borderColor = Qt::black;
        Shadow shadow;
        QBrush mask;
        bool drawsContent = false;
    };

    explicit ViewSurface(View& view);
    static ViewSurface& of(const View* view) { return *view->m_surface; }

    const Look& look() const { return m_look; }
    Look& changeLook();

    void shownValuesChanged(Channel::Set changed);
    void anchorChanged() { updateTransform(); }
    void contentChanged();
    void sceneChanged();
    // The masks that apply to this view and its descendants may be others now.
    void recheckMasks();
    void scheduleRender();
    void render();

    QQuickItem* subviewHolder() const { return m_scrolledHolder ? m_scrolledHolder : &m_view; }
    void embed(QQuickItem* item, bool fillsView);
    const QList<QPointer<QQuickItem>>& embeddedItems() const { return m_embedded; }

    // The painting itself, which snapshots share. The origin is the view's top left corner.
    QRectF rect() const;
    // What the scene graph cuts the view and its subviews to, while the view clips to its bounds.
    QRectF clipRect() const;
    double radius() const;
    double borderWidth() const;
    QTransform toSuperview() const;
    QList<View*> subviewsInDrawingOrder() const { return m_view.subviewsInDrawingOrder(); }
    void paintShadow(QPainter& painter) const;
    void paintBody(QPainter& painter) const;
    void paintBorder(QPainter& painter) const;

private:
    struct Mask {
        QTransform toView;
        QRectF rect;
        double radius; // 0: no corners to cut
        QBrush brush;
        bool operator==(const Mask&) const = default;
    };

    bool isMasking() const;
    bool isUnderMask() const;
    QList<Mask> currentMasks() const;
    QTransform shownTransform() const;
    QRectF bodyRect() const;
    QRectF shadowRect() const;
    QImage shadowImage() const;
    QImage rasterize(QRectF& area, void (ViewSurface::*paint)(QPainter&) const) const;
    void renderBody();
    QImage imageAsIs(const QColor& background) const;
    void renderBorder();
    void renderShadow();
    void updateGeometry();
    void updateTransform();
    void updateScroll();

    View& m_view;
    Look m_look;
    QList<Mask> m_masks;
    SurfaceItem* m_shadowItem = nullptr;
    SurfaceItem* m_bodyItem = nullptr;
    SurfaceItem* m_borderItem = nullptr;
    QQuickItem* m_scrolledHolder = nullptr;
    TransformNode* m_transform = nullptr;
    QList<QPointer<QQuickItem>> m_embedded;
    QPointer<QQuickItem> m_fillingItem;
    bool m_bodyIsStale = true;
    bool m_trimIsStale = true; // border and shadow
};

} // namespace pelio
