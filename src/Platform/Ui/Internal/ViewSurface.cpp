/*
 * Turns a view's shown values and look into scene graph items: shadow, body and border, with
 * embedded items and subviews between them. Position, transform, scroll and opacity are applied at
 * once, while pictures are marked stale and a polish is asked for; render later makes the stale
 * ones anew. Rounded corners and mask brushes, the view's own and its ancestors', are cut into the
 * body and border pictures, so a move under a mask can make them stale as well. The paint methods
 * hold the actual drawing and also serve painting without the scene graph.
 */
#include "Platform/Ui/Internal/ViewSurface.h"

#include "Platform/Ui/ImageEffects.h"
#include "Platform/Ui/Internal/SurfaceItem.h"
#include "Platform/Ui/Internal/ViewMotion.h"
#include "Platform/Ui/Screen.h"

#include <QHash>
#include <QMatrix4x4>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace pelio {

class TransformNode : public QQuickTransform {
public:
    using QQuickTransform::QQuickTransform;

    // The update makes the item take up the new matrix; optimize lets later products skip parts
    // the matrix does not use.
    void setTransform(const QTransform& transform) {
        m_matrix = QMatrix4x4(transform);
        m_matrix.optimize();
        update();
    }
    void applyTo(QMatrix4x4* matrix) const override { *matrix *= m_matrix; }

private:
    QMatrix4x4 m_matrix;
};

namespace {

// Subviews lie between these, at their own z positions.
constexpr double kShadowZ = -3e9;
constexpr double kBodyZ = -2e9;
constexpr double kEmbeddedZ = -1e9;
constexpr double kBorderZ = 1e9;

constexpr double kLargestTextureSide = 4096;
constexpr double kShadowReach = 3; // in blur radii

// Both ends are included, and the answer depends on the order of the channel ids. The groups asked
// for below, such as X to Height or ScaleX to Perspective, have to stay together in that order.
bool anyBetween(Channel::Set changed, Channel::Id first, Channel::Id last) {
    for (int channel = first; channel <= last; ++channel) {
        if (changed[channel])
            return true;
    }
    return false;
}

// Whole pixels keep text sharp. Lengths round up, which leaves no seam between neighbours and loses no hairline.
double snapped(double position) {
    // At scale 2, 10.3 points are 20.6 pixels, which round to 21 and give 10.5 points.
    return std::round(position * screenScale()) / screenScale();
}

double snappedLength(double length) {
    // The 0.01 pixel absorbs rounding noise: at scale 2 a length of 10.000001 stays 10 instead of
    // growing to 10.5, while 10.1 does become 10.5. Negative lengths become 0.
    return std::max(0.0, std::ceil(length * screenScale() - 0.01) / screenScale());
}

QRectF snappedOutwards(const QRectF& rect) {
    const double scale = screenScale();
    // Drawn in by 0.01 pixel so that noise adds no row. At scale 2 a span from 0.3 to 5.1 is 0.6
    // to 10.2 pixels, widens to 0 to 11 and comes back as 0 to 5.5.
    const QRectF pixels = QRectF(rect.topLeft() * scale, rect.size() * scale).adjusted(0.01, 0.01, -0.01, -0.01);
    const QRectF whole = pixels.toAlignedRect();
    return {whole.topLeft() / scale, whole.size() / scale};
}

// Software drawing clips to whole points only: it rounds a clip rectangle in the view's own points and then its offset
// on the screen to the nearest point, so a clip may land up to half a point away from the view. A band thinner than a
// point at a half-point offset (a hairline at scale 2) would round to nothing and the view draw nothing at all, so such
// a band reaches out to the whole points around it, wherever the offset rounds to, and keeps its own pixels. A side of
// a point or more, or of none, clips exactly as the scene graph does.
std::pair<double, double> clipSpan(double length) {
    if (length <= 0 || length >= 1)
        return {0, length};
    // A length of 0.5 gives a span from -1 to 1, and 0.6 one from -1 to 2.
    return {-1, std::ceil(length + 0.5) + 1};
}

bool clipsToWholePoints(const QQuickWindow* window) {
    return window && window->rendererInterface() &&
           window->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
}

// An area has to come near a side and near the top or bottom to count. In a 100 by 100 rectangle
// with radius 10, an area from (20, 0) to (50, 30) touches the top but neither side band, so no
// corner cuts it.
bool touchesCorner(const QRectF& area, const QRectF& rect, double radius) {
    const bool nearSide = area.left() < rect.left() + radius || area.right() > rect.right() - radius;
    const bool nearEnd = area.top() < rect.top() + radius || area.bottom() > rect.bottom() - radius;
    return nearSide && nearEnd && area.intersects(rect);
}

// A tile of one colour throughout, such as the reading themes' plain papers, is drawn as that colour: it needs no
// picture of the whole view.
std::optional<QColor> uniformColor(const QImage& tile) {
    constexpr int kLargestTile = 256 * 256;
    static QHash<qint64, std::optional<QColor>> known;
    if (tile.isNull() || tile.width() * tile.height() > kLargestTile)
        return std::nullopt;
    // Answers are kept by cache key, which changes when a picture's pixels do. Tiles found not to
    // be uniform are remembered too, so they are not scanned again for each body.
    if (const auto found = known.constFind(tile.cacheKey()); found != known.cend())
        return *found;

    const QImage pixels = tile.convertToFormat(QImage::Format_ARGB32);
    const QRgb first = pixels.pixel(0, 0);
    bool isUniform = true;
    for (int y = 0; y < pixels.height() && isUniform; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        isUniform = std::all_of(line, line + pixels.width(), [first](QRgb pixel) { return pixel == first; });
    }
    const std::optional<QColor> color = isUniform ? std::optional(QColor::fromRgba(first)) : std::nullopt;
    known.insert(tile.cacheKey(), color);
    return color;
}

// What painting `top` over `bottom` gives.
QColor over(const QColor& top, const QColor& bottom) {
    const double alpha = top.alphaF() + bottom.alphaF() * (1 - top.alphaF());
    if (alpha <= 0)
        return Qt::transparent;
    const auto mix = [&](double upper, double lower) {
        // Divides by the joint alpha because QColor does not hold its parts multiplied by alpha.
        // Half clear black over half clear white has alpha 0.75 and parts of 0.25 / 0.75, a third.
        return static_cast<float>((upper * top.alphaF() + lower * bottom.alphaF() * (1 - top.alphaF())) / alpha);
    };
    return QColor::fromRgbF(mix(top.redF(), bottom.redF()), mix(top.greenF(), bottom.greenF()),
                            mix(top.blueF(), bottom.blueF()), static_cast<float>(alpha));
}

QImage clearImage(const QRectF& area, double scale) {
    // At least one pixel each way, since an image without pixels could not be painted on.
    QImage image((area.size() * scale).toSize().expandedTo({1, 1}), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    return image;
}

void prepare(QPainter& painter, const QRectF& area) {
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // A painter follows a picture's pixel ratio only from 1 upwards.
    const double reduction = std::min(1.0, painter.device()->devicePixelRatio());
    // At ratio 0.5 this halves the coordinates. At ratio 2 it does nothing, and the painter
    // doubles them by itself.
    painter.scale(reduction, reduction);
    painter.translate(-area.topLeft());
}

SurfaceItem* ensure(SurfaceItem*& item, View& view, double z) {
    if (!item)
        item = new SurfaceItem(&view, z);
    return item;
}

// Leaves the pointer null, so a later ensure makes a new item instead of using a deleted one.
void drop(SurfaceItem*& item) {
    delete std::exchange(item, nullptr);
}

} // namespace

ViewSurface::ViewSurface(View& view) : m_view(view) {
    // Reads the shown values, so the view's motion has to exist before its surface.
    updateGeometry();
}

ViewSurface::Look& ViewSurface::changeLook() {
    // Marks the pictures stale before the caller writes to the look. That is early enough, because
    // this only schedules the drawing.
    sceneChanged();
    return m_look;
}

void ViewSurface::shownValuesChanged(Channel::Set changed) {
    m_view.noteLookChange();
    // Has to be read before updateGeometry, which changes it. The sizes compared are snapped ones,
    // so a change too small to move a pixel edge redraws nothing.
    const QSizeF oldSize = rect().size();
    if (anyBetween(changed, Channel::X, Channel::Height))
        updateGeometry();
    const bool reshaped = rect().size() != oldSize || changed[Channel::CornerRadius];
    const bool scrolled = anyBetween(changed, Channel::BoundsX, Channel::BoundsY);
    const bool transformed = anyBetween(changed, Channel::ScaleX, Channel::Perspective);

    // A new size matters here too, as the anchor is a fraction of it.
    if (transformed || reshaped)
        updateTransform();
    if (scrolled)
        updateScroll();
    if (changed[Channel::Alpha])
        m_view.QQuickItem::setOpacity(std::clamp(m_view.motion().shown()[Channel::Alpha], 0.0, 1.0));

    // Size, corners and border width affect all three pictures; the colour channels go through
    // contentChanged, which spares border and shadow where it can.
    if (reshaped || changed[Channel::BorderWidth])
        sceneChanged();
    else if (anyBetween(changed, Channel::BackgroundRed, Channel::StrokeEnd))
        contentChanged();

    const bool moved = transformed || anyBetween(changed, Channel::X, Channel::Y);
    // The radius is asked for as well because it may just have become 0: the view masks no longer,
    // but its subviews' pictures still have the old corners cut away.
    const bool cutsSubviews = isMasking() || changed[Channel::CornerRadius];
    if (((reshaped || scrolled) && cutsSubviews) || ((moved || reshaped || scrolled) && isUnderMask()))
        recheckMasks();
}

void ViewSurface::updateGeometry() {
    const QRectF frame = frameOf(m_view.motion().shown());
    m_view.QQuickItem::setPosition({snapped(frame.x()), snapped(frame.y())});
    m_view.QQuickItem::setSize({snappedLength(frame.width()), snappedLength(frame.height())});
    if (m_fillingItem)
        m_fillingItem->setSize(rect().size());
}

void ViewSurface::updateTransform() {
    const QTransform transform = shownTransform();
    // The node is made at the first transform that does something. From then on it stays and is
    // set back to identity when needed.
    if (!m_transform) {
        if (transform.isIdentity())
            return;
        m_transform = new TransformNode(&m_view);
        m_transform->appendToItem(&m_view);
    }
    m_transform->setTransform(transform);
}

QTransform ViewSurface::shownTransform() const {
    const QPointF anchor = m_view.anchorPoint();
    return m_view.shownTransform().around({anchor.x() * rect().width(), anchor.y() * rect().height()});
}

// Qt Quick would go by way of the window, which fails while an ancestor is scaled to nothing.
QTransform ViewSurface::toSuperview() const {
    QPointF corner = m_view.QQuickItem::position();
    // Once the superview has a holder, positions count from that holder. A subview at y 300 in a
    // view scrolled by 250 lies at 300 - 250 = 50.
    if (const View* superview = m_view.superview(); superview && of(superview).m_scrolledHolder)
        corner += of(superview).m_scrolledHolder->position();
    return shownTransform() * QTransform::fromTranslate(corner.x(), corner.y());
}

void ViewSurface::updateScroll() {
    // The holder comes with the first scroll and takes over the subviews. With its default z of 0
    // it lies above the embedded items and below the border.
    if (!m_scrolledHolder) {
        m_scrolledHolder = new QQuickItem(&m_view);
        for (View* subview : m_view.subviews())
            subview->setParentItem(m_scrolledHolder);
    }
    const Channel::Values& shown = m_view.motion().shown();
    m_scrolledHolder->setPosition({-snapped(shown[Channel::BoundsX]), -snapped(shown[Channel::BoundsY])});
}

void ViewSurface::embed(QQuickItem* item, bool fillsView) {
    m_view.noteLookChange();
    // The object parent makes the view the owner, which deletes the item with itself; the item
    // parent places it in the scene.
    item->setParent(&m_view);
    item->setParentItem(&m_view);
    item->setZ(kEmbeddedZ);
    // Clears out entries whose items have been deleted since.
    m_embedded.removeAll(nullptr);
    m_embedded.append(item);
    if (fillsView) {
        m_fillingItem = item;
        item->setSize(rect().size());
    }
}

void ViewSurface::contentChanged() {
    m_bodyIsStale = true;
    // Where the view draws content, the shadow is cast from that drawing and has to follow it.
    // Otherwise it comes from the rounded rectangle, which new content does not alter.
    m_trimIsStale = m_trimIsStale || (m_look.drawsContent && m_shadowItem);
    scheduleRender();
}

void ViewSurface::sceneChanged() {
    m_bodyIsStale = true;
    m_trimIsStale = true;
    scheduleRender();
}

void ViewSurface::scheduleRender() {
    m_view.noteLookChange();
    m_view.polish();
}

void ViewSurface::recheckMasks() {
    // Only schedules, for the whole branch; render compares the masks and leaves pictures alone
    // whose masks are the same.
    scheduleRender();
    for (const View* subview : m_view.subviews())
        of(subview).recheckMasks();
}

QRectF ViewSurface::rect() const {
    return {0, 0, m_view.QQuickItem::width(), m_view.QQuickItem::height()};
}

QRectF ViewSurface::clipRect() const {
    const QRectF bounds = rect();
    if (!clipsToWholePoints(m_view.window()))
        return bounds;
    const auto [left, width] = clipSpan(bounds.width());
    const auto [top, height] = clipSpan(bounds.height());
    return {left, top, width, height};
}

double ViewSurface::borderWidth() const {
    return std::max(0.0, m_view.motion().shown()[Channel::BorderWidth]);
}

double ViewSurface::radius() const {
    const double largest = std::min(rect().width(), rect().height()) / 2;
    // Beyond half the shorter side there is nothing left to round: a view of 40 by 20 with radius
    // 15 gets 10.
    return std::clamp(m_view.motion().shown()[Channel::CornerRadius], 0.0, largest);
}

QRectF ViewSurface::bodyRect() const {
    return m_look.drawsContent ? rect() + m_view.drawingOverflow() : rect();
}

bool ViewSurface::isMasking() const {
    // A clip with square corners is no mask, so views under it need no cut pictures.
    return m_look.mask.style() != Qt::NoBrush || (m_view.clipsToBounds() && radius() > 0);
}

bool ViewSurface::isUnderMask() const {
    for (const View* ancestor = m_view.superview(); ancestor; ancestor = ancestor->superview()) {
        if (of(ancestor).isMasking())
            return true;
    }
    return false;
}

QList<ViewSurface::Mask> ViewSurface::currentMasks() const {
    QList<Mask> masks;
    QTransform toMask;
    // toMask leads from this view's coordinates to those of the ancestor at hand, and starts as
    // identity for the view itself. It grows in the loop's step, which runs after a continue too,
    // so ancestors without a mask still add their transform.
    for (const View* view = &m_view; view; toMask *= of(view).toSuperview(), view = view->superview()) {
        const ViewSurface& surface = of(view);
        if (!surface.isMasking())
            continue;

        bool invertible = false;
        const QTransform toView = toMask.inverted(&invertible);
        // A body clear of the rounded corners gets no mask on their account and can stay a plain
        // colour item.
        const bool cutsCorner =
            view->clipsToBounds() && touchesCorner(toMask.mapRect(bodyRect()), surface.rect(), surface.radius());
        // Without an inverse, as when something on the way is scaled to nothing, the mask cannot
        // be expressed in this view's coordinates and is left out.
        if (invertible && (cutsCorner || surface.m_look.mask.style() != Qt::NoBrush))
            masks.append({toView, surface.rect(), cutsCorner ? surface.radius() : 0, surface.m_look.mask});
    }
    return masks;
}

void ViewSurface::render() {
    // What cannot be seen stays stale until it can.
    if (!m_view.isVisible())
        return;

    // The masks are compared as a whole, so any move against a mask that counts redraws
    // everything, while one that leaves the list equal costs no painting.
    if (QList<Mask> masks = currentMasks(); masks != m_masks) {
        m_masks = std::move(masks);
        m_bodyIsStale = true;
        m_trimIsStale = true;
    }
    if (std::exchange(m_bodyIsStale, false))
        renderBody();
    if (std::exchange(m_trimIsStale, false)) {
        renderBorder();
        renderShadow();
    }
}

// Paints `area`, which first shrinks to what the masks leave of it.
QImage ViewSurface::rasterize(QRectF& area, void (ViewSurface::*paint)(QPainter&) const) const {
    // The caller gets the smaller area back and places its item by it. When nothing is left, the
    // null image makes the caller drop the item.
    for (const Mask& mask : m_masks)
        area &= mask.toView.mapRect(mask.rect);
    if (area.isEmpty())
        return {};
    area = snappedOutwards(area);

    // Keeps the longer side within the limit: 8192 points are drawn at 0.5 pixels a point, and the
    // item stretches the picture to its full size.
    const double scale = std::min(screenScale(), kLargestTextureSide / std::max(area.width(), area.height()));
    QImage image = clearImage(area, scale);
    QPainter painter(&image);
    prepare(painter, area);
    (this->*paint)(painter);

    for (const Mask& mask : m_masks) {
        painter.save();
        painter.setTransform(mask.toView, true);
        if (mask.radius > 0) {
            // Under the path's odd-even rule the rectangle less the rounded one leaves the four
            // corners and a rim of 2 points, which are then erased. The rim takes along faint
            // pixels at the edge.
            QPainterPath corners;
            corners.addRect(mask.rect.adjusted(-2, -2, 2, 2));
            corners.addRoundedRect(mask.rect, mask.radius, mask.radius);
            painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
            painter.fillPath(corners, Qt::black);
        }
        if (mask.brush.style() != Qt::NoBrush) {
            painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            // Reaches a point beyond the mask, so that pixels on its edge are covered fully and
            // not just in part.
            painter.fillRect(mask.rect.adjusted(-1, -1, 1, 1), mask.brush);
        }
        painter.restore();
    }
    return image;
}

void ViewSurface::renderBody() {
    QColor color = backgroundOf(m_view.motion().shown());
    // A uniform pattern is blended into the background, which can spare the picture altogether.
    // The ways below go from cheap to costly: no item, a colour, the view's own picture, a painted
    // one.
    const std::optional<QColor> patternColor = uniformColor(m_look.pattern);
    if (patternColor)
        color = over(*patternColor, color);
    const bool painted = m_look.drawsContent || (!m_look.pattern.isNull() && !patternColor);
    if (!painted && (color.alpha() == 0 || rect().isEmpty()))
        return drop(m_bodyItem);
    if (!painted && radius() == 0 && m_masks.isEmpty())
        return ensure(m_bodyItem, m_view, kBodyZ)->showColor(rect(), color);
    if (const QImage image = imageAsIs(color); !image.isNull())
        return ensure(m_bodyItem, m_view, kBodyZ)->showImage(rect(), image);

    QRectF area = bodyRect();
    // paintBody fills in background and pattern itself; the colour worked out above only decides
    // whether painting is needed.
    const QImage image = rasterize(area, &ViewSurface::paintBody);
    if (image.isNull())
        return drop(m_bodyItem);
    ensure(m_bodyItem, m_view, kBodyZ)->showImage(area, image);
}

// A view that only shows a picture of its own size at the screen's scale shows that picture, not a painted copy.
QImage ViewSurface::imageAsIs(const QColor& background) const {
    const bool onlyContent = background.alpha() == 0 && m_look.pattern.isNull() && radius() == 0 && m_masks.isEmpty();
    // The bounds have to end on whole pixels, or the picture would be stretched. A null result
    // sends renderBody on to painting.
    if (!m_look.drawsContent || !onlyContent || !m_view.drawingOverflow().isNull() || snappedOutwards(rect()) != rect())
        return {};
    return m_view.drawnAsIs(rect());
}

void ViewSurface::renderBorder() {
    QRectF area = rect();
    const QImage image = borderWidth() > 0 ? rasterize(area, &ViewSurface::paintBorder) : QImage();
    if (image.isNull())
        return drop(m_borderItem);
    ensure(m_borderItem, m_view, kBorderZ)->showImage(area, image);
}

void ViewSurface::renderShadow() {
    const QImage image = shadowImage();
    if (image.isNull())
        return drop(m_shadowItem);
    ensure(m_shadowItem, m_view, kShadowZ)->showImage(shadowRect().translated(m_look.shadow.offset), image);
}

QRectF ViewSurface::shadowRect() const {
    // A radius of 4 widens the body by 12 points on each side, to give the blur room to run out.
    const double reach = std::ceil(m_look.shadow.radius * kShadowReach);
    return snappedOutwards(bodyRect().adjusted(-reach, -reach, reach, reach));
}

QImage ViewSurface::shadowImage() const {
    const Shadow& shadow = m_look.shadow;
    // A clipping view casts no shadow, as its clip would cut off what lies outside the bounds.
    if (shadow.color.alpha() == 0 || rect().isEmpty() || m_view.clipsToBounds())
        return {};

    // A soft shadow has no detail, so few pixels do.
    const QRectF area = shadowRect();
    // A radius of 10 is drawn at 0.3 pixels a point. Radii below 1 count as 1, which avoids a
    // division by zero and allows at most 3.
    const double detail = std::min(screenScale(), 3 / std::max(shadow.radius, 1.0));
    QImage shape = clearImage(area, std::min(detail, kLargestTextureSide / std::max(area.width(), area.height())));
    {
        QPainter painter(&shape);
        prepare(painter, area);
        if (m_look.drawsContent) {
            paintBody(painter);
        } else {
            // Opaque whatever the background is, so a view with a clear background still casts the
            // shadow of its shape.
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::black);
            painter.drawRoundedRect(rect(), radius(), radius());
        }
    }
    return blurredImage(tintedImage(shape, shadow.color), shadow.radius);
}

void ViewSurface::paintShadow(QPainter& painter) const {
    // Makes the picture anew, without the shadow item, so it works for a view that has not been
    // rendered.
    if (const QImage image = shadowImage(); !image.isNull())
        painter.drawImage(shadowRect().translated(m_look.shadow.offset), image);
}

void ViewSurface::paintBody(QPainter& painter) const {
    QPainterPath shape;
    shape.addRoundedRect(rect(), radius(), radius());
    if (const QColor color = backgroundOf(m_view.motion().shown()); color.alpha() > 0)
        painter.fillPath(shape, color);

    if (!m_look.pattern.isNull()) {
        QImage tile = m_look.pattern;
        const double pointsPerPixel = 1 / tile.devicePixelRatio();
        // The ratio is reset on a local copy and put into the brush's transform instead. At ratio
        // 2 a pixel is 0.5 points, so a tile of 64 pixels repeats every 32 points.
        tile.setDevicePixelRatio(1);
        QBrush brush(tile);
        brush.setTransform(QTransform::fromScale(pointsPerPixel, pointsPerPixel));
        painter.fillPath(shape, brush);
    }

    if (m_look.drawsContent) {
        // Keeps pens, clips and transforms set in draw from reaching whatever is painted next.
        painter.save();
        m_view.draw(painter, rect());
        painter.restore();
    }
}

void ViewSurface::paintBorder(QPainter& painter) const {
    if (borderWidth() <= 0)
        return;
    const double width = snappedLength(borderWidth());
    // Keeps the ring equally wide round the corner: radius 8 with a border of 3 leaves 5 inside.
    const double innerRadius = std::max(0.0, radius() - width);
    QPainterPath ring;
    ring.addRoundedRect(rect(), radius(), radius());
    // The inner outline makes a hole by the odd-even rule. In a view 10 wide a border of 5 leaves
    // no inside, so the whole shape is filled.
    if (const QRectF inner = rect().adjusted(width, width, -width, -width); inner.isValid())
        ring.addRoundedRect(inner, innerRadius, innerRadius);
    painter.fillPath(ring, m_look.borderColor);
}

} // namespace pelio
