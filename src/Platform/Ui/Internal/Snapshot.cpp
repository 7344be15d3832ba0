/*
 * Draws views with a QPainter, without waiting for a frame of the scene graph except where an
 * embedded item has to be cut from one. TreePainter walks down a view tree: paint puts a masked
 * view on a layer of its own, paintUnmasked draws the parts of one view from back to front, and
 * paintSubview sets transform and opacity before handing a child back to paint. The free functions
 * make or take a picture, set up its painter and start that walk.
 */
#include "Platform/Ui/Internal/Snapshot.h"

#include "Platform/Ui/Internal/ViewSurface.h"
#include "Platform/Ui/Pictures.h"
#include "Platform/Ui/Screen.h"

#include <QPainter>
#include <QPainterPath>

namespace pelio {
namespace {

constexpr QPainter::RenderHints kSmooth = QPainter::Antialiasing | QPainter::SmoothPixmapTransform;

// Only the scene graph can draw an embedded item, so it is cut from a frame in which nothing lies over it.
QImage grabEmbedded(QQuickItem* item) {
    // Climbs from the item to the root and notes, at each level, the siblings drawn over the
    // branch, with their opacities so that they can be put back.
    QList<std::pair<QQuickItem*, double>> lifted;
    for (QQuickItem* branch = item; branch->parentItem(); branch = branch->parentItem()) {
        bool later = false;
        for (QQuickItem* sibling : branch->parentItem()->childItems()) {
            // At equal z a later child is drawn on top. With children A, B, C all at z 0 and the
            // branch at B, C is lifted and A stays.
            if (sibling->z() > branch->z() || (later && sibling->z() == branch->z()))
                lifted.append({sibling, sibling->opacity()});
            later = later || sibling == branch;
        }
    }

    for (const auto& [cover, opacity] : lifted)
        cover->setOpacity(0);
    const QImage frame = Screen::sharedInstance().grab();
    for (const auto& [cover, opacity] : lifted)
        cover->setOpacity(opacity);

    // The frame is in pixels, the area in points. A frame 800 wide for a screen of 400 points
    // gives scale 2, so an item at (10, 20) is cut out from (20, 40).
    const QRectF area = item->mapRectToScene(item->boundingRect());
    const double scale = frame.width() / screenWidth();
    return frame.copy(QRectF(area.topLeft() * scale, area.size() * scale).toRect());
}

// With a stop view, the walk draws what comes before that view and ends there. The stopped state
// outlasts a call of paint, so one object can go through several windows.
class TreePainter {
public:
    explicit TreePainter(const View* stop = nullptr) : m_stop(stop) {}

    // The painter's origin is the view's top left corner.
    void paint(QPainter& painter, const View* view) {
        const ViewSurface& surface = ViewSurface::of(view);
        if (surface.look().mask.style() == Qt::NoBrush)
            return paintUnmasked(painter, view);

        QImage layer = blankPicture(surface.rect().size());
        if (layer.isNull())
            return;
        QPainter layerPainter(&layer);
        layerPainter.setRenderHints(kSmooth);
        paintUnmasked(layerPainter, view);
        // Keeps the layer in proportion to the mask's alpha: an opaque pixel under alpha 0.5
        // becomes half clear.
        layerPainter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        layerPainter.fillRect(surface.rect(), surface.look().mask);
        layerPainter.end();
        painter.drawImage(surface.rect(), layer);
    }

private:
    void paintUnmasked(QPainter& painter, const View* view) {
        const ViewSurface& surface = ViewSurface::of(view);
        const QRectF rect = surface.rect();
        const bool inSight = painter.deviceTransform().mapRect(rect).intersects(
            QRectF(0, 0, painter.device()->width(), painter.device()->height()));
        // Without clipping, subviews may reach into sight from a view that is itself outside, so
        // the walk has to go on.
        if (!inSight && view->clipsToBounds())
            return;

        painter.save();
        if (view->clipsToBounds()) {
            QPainterPath shape;
            shape.addRoundedRect(rect, surface.radius(), surface.radius());
            painter.setClipPath(shape, Qt::IntersectClip);
        }
        if (inSight) {
            surface.paintShadow(painter);
            surface.paintBody(painter);
            for (const QPointer<QQuickItem>& item : surface.embeddedItems()) {
                // An item without a window is in no frame, and for a hidden one the cut would show
                // what lies beneath it.
                if (item && item->window() && item->isVisible())
                    painter.drawImage(QRectF(item->position(), item->size()), grabEmbedded(item));
            }
        }
        for (const View* subview : surface.subviewsInDrawingOrder())
            paintSubview(painter, subview);
        // The border lies over the subviews. If the stop view was met among them, the border is in
        // front of it and no part of its backdrop.
        if (inSight && !m_stopped)
            surface.paintBorder(painter);
        painter.restore();
    }

    void paintSubview(QPainter& painter, const View* view) {
        const bool unseen = view->isHidden() || view->opacity() <= 0;
        // The walk does not enter an unseen branch and would miss a stop view inside it, so it
        // ends at the branch instead.
        m_stopped = m_stopped || view == m_stop || (unseen && m_stop && m_stop->isDescendantOf(view));
        if (m_stopped || unseen)
            return;

        painter.save();
        painter.setTransform(ViewSurface::of(view).toSuperview(), true);
        // Opacities multiply down the tree: 0.5 inside 0.8 draws at 0.4.
        painter.setOpacity(painter.opacity() * view->opacity());
        paint(painter, view);
        painter.restore();
    }

    const View* m_stop;
    bool m_stopped = false;
};

} // namespace

QImage snapshotOf(const View* view) {
    QImage image = blankPicture(ViewSurface::of(view).rect().size());
    if (image.isNull())
        return image;
    QPainter painter(&image);
    painter.setRenderHints(kSmooth);
    // Starting at paint leaves out the view's own transform, opacity and hidden flag, which
    // paintSubview applies to children.
    TreePainter().paint(painter, view);
    return image;
}

void paintSnapshotRowsOf(const View* view, QImage& picture, int top, int count) {
    if (picture.isNull()) {
        const QSizeF size = ViewSurface::of(view).rect().size();
        if (size.isEmpty())
            return;
        picture = QImage((size * screenScale()).toSize().expandedTo({1, 1}), QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(screenScale());
    }
    // Rows are counted in pixels and cut to the picture: 20 rows from row 90 of a picture 100 high
    // leave rows 90 to 99.
    const QRect part = QRect(0, top, picture.width(), count) & picture.rect();
    if (part.isEmpty())
        return;

    // Whole rows, starting as clear as a whole picture starts.
    const double scale = picture.devicePixelRatio();
    const QRectF clip(QPointF(part.topLeft()) / scale, QSizeF(part.size()) / scale);
    QPainter painter(&picture);
    painter.setClipRect(clip);
    // Source replaces the old pixels with clear ones; blending a transparent colour over them
    // would change nothing.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(clip, Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHints(kSmooth);
    TreePainter().paint(painter, view);
}

QImage backdropOf(const View* view, double scale) {
    const QRectF area = view->screenFrame();
    if (area.isEmpty())
        return {};

    QImage image((area.size() * scale).toSize().expandedTo({1, 1}), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHints(kSmooth);
        // Uses the rounded picture size, not the scale asked for: 10.3 points at scale 2 make 21
        // pixels, and 21 / 10.3 fills the last one too.
        painter.scale(image.width() / area.width(), image.height() / area.height());
        painter.translate(-area.topLeft());

        TreePainter tree(view);
        for (const Window* window : Screen::sharedInstance().windows()) {
            tree.paint(painter, window);
            if (window == view->hostWindow())
                break;
        }
    }
    // Set after painting, since a painter would apply a ratio above 1 on top of its own scaling.
    image.setDevicePixelRatio(scale);
    return image;
}

} // namespace pelio
