#include "Reader/Turning/CurlView.h"

#include "Platform/Ui/Colors.h"

#include <QPainter>

namespace pelio {
namespace {

// The round part of the back is drawn as this many flat strips.
constexpr int kRollStrips = 6;
// The lifted back catches some light, without which a black sheet would be lost on a black page.
constexpr double kBackLight = 0.09;
constexpr double kShadowReach = 2.4; // in radii beyond the roll
constexpr int kFlapShadowLayers = 7;
// Shadows fade over this share of the sheet's width at the end of the way, so that they do not vanish with a jump.
constexpr double kShadowFadeShare = 0.35;

QColor shade(double alpha) {
    return withAlpha(Qt::black, alpha);
}

// A brush that lays the picture over the flat sheet and then moves it as the transform says.
QBrush sheetBrush(const QImage& picture, QSizeF sheet, const QTransform& transform = {}) {
    QBrush brush(picture);
    brush.setTransform(QTransform::fromScale(sheet.width() / picture.width(), sheet.height() / picture.height()) *
                       transform);
    return brush;
}

// Smooth drawing of a picture reads the pixels next to those that it shows.
constexpr double kSampledMargin = 1;

QRectF sampled(const QPolygonF& polygon) {
    return polygon.boundingRect().adjusted(-kSampledMargin, -kSampledMargin, kSampledMargin, kSampledMargin);
}

void fill(QPainter& painter, const QPolygonF& polygon, const QBrush& brush) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    painter.drawPolygon(polygon);
}

QLinearGradient acrossRoll(const CurlGeometry& curl, double fromRadii, double toRadii, const QGradientStops& stops) {
    QLinearGradient gradient(curl.acrossAxis(fromRadii * curl.radius()), curl.acrossAxis(toRadii * curl.radius()));
    gradient.setStops(stops);
    return gradient;
}

} // namespace

CurlView::CurlView(const QRectF& frame) : PaintedView(frame), m_curl(frame.size(), {}, {}) {
    setName("page curl");
    setUserInteractionEnabled(false);
}

void CurlView::setFront(PagePicture front) {
    m_front = std::move(front);
    setNeedsDisplay();
}

void CurlView::setBack(View* page) {
    m_back = PagePicture(page, withAlpha(Qt::white, kBackLight));
    setNeedsDisplay();
}

void CurlView::frontChanged() {
    m_front.forget();
    setNeedsDisplay();
}

void CurlView::backChanged() {
    m_back.forget();
    setNeedsDisplay();
}

void CurlView::setCurl(QPointF grip, QPointF tip) {
    m_curl = CurlGeometry(size(), grip, tip);
    setNeedsDisplay();
}

void CurlView::draw(QPainter& painter, const QRectF& rect) {
    if (m_curl.isFlat()) {
        painter.drawImage(rect, m_front.whole());
        return;
    }

    // Edges that meet are left hard, since smoothing would let a seam show; the outline is smoothed last.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPolygonF flap = m_curl.projectedBand(m_curl.crestDepth(), m_curl.farthestDepth());
    drawShadowBelow(painter);
    drawFront(painter);
    drawFlapShadow(painter, flap);
    drawBack(painter, flap);
}

double CurlView::shadowStrength() const {
    return std::clamp((m_curl.tip().x() + width()) / (width() * kShadowFadeShare), 0.0, 1.0);
}

void CurlView::drawShadowBelow(QPainter& painter) const {
    const double strength = shadowStrength();
    const QGradientStops stops{
        {0, shade(0.55 * strength)}, {0.3, shade(0.36 * strength)}, {0.6, shade(0.1 * strength)}, {1, shade(0)}};
    fill(painter, m_curl.band(0, (1 + kShadowReach) * m_curl.radius()), acrossRoll(m_curl, 0, 1 + kShadowReach, stops));
}

// The stretch of the front that climbs the cylinder is all but hidden by the back, so it is drawn unbent.
void CurlView::drawFront(QPainter& painter) {
    const QPolygonF front = m_curl.projectedBand(-m_curl.farthestDepth(), m_curl.crestDepth());
    fill(painter, front, sheetBrush(m_front.within(sampled(front)), size()));
    fill(painter, m_curl.projectedBand(-m_curl.radius(), m_curl.crestDepth()),
         acrossRoll(m_curl, -1, 1, {{0, shade(0)}, {0.5, shade(0.08)}, {1, shade(0.35)}}));
}

// Bevelled corners cost far less to stroke than round ones, and in so faint a shade they look the same.
void CurlView::drawFlapShadow(QPainter& painter, const QPolygonF& flap) const {
    painter.setBrush(Qt::NoBrush);
    for (int layer = 1; layer <= kFlapShadowLayers; ++layer) {
        const double spread = 0.7 * m_curl.radius() * layer * layer / (kFlapShadowLayers * kFlapShadowLayers);
        painter.setPen(QPen(shade(0.02 * shadowStrength()), 1 + spread, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
        painter.drawPolygon(flap);
    }
}

void CurlView::drawBack(QPainter& painter, const QPolygonF& flap) {
    // The picture is laid on the flat sheet and moved with each band, so it is needed where the flap lay.
    const QImage& back = m_back.within(sampled(m_curl.band(m_curl.crestDepth(), m_curl.farthestDepth())));
    const auto drawBand = [&](double from, double to) {
        const QTransform transform = m_curl.bandTransform(from, to);
        fill(painter, transform.map(m_curl.band(from, to)), sheetBrush(back, size(), transform));
    };
    const double stripDepth = (m_curl.topDepth() - m_curl.crestDepth()) / kRollStrips;
    for (int strip = 0; strip < kRollStrips; ++strip)
        drawBand(m_curl.crestDepth() + strip * stripDepth, m_curl.crestDepth() + (strip + 1) * stripDepth);
    drawBand(m_curl.topDepth(), m_curl.farthestDepth());

    // A sheen on top of the roll, and shade where it turns away.
    const QGradientStops light{{0, withAlpha(Qt::white, 0)},
                               {0.55, withAlpha(Qt::white, 0.14)},
                               {0.72, withAlpha(Qt::gray, 0.08)},
                               {0.9, shade(0.14)},
                               {1, shade(0.32)}};
    fill(painter, m_curl.projectedBand(m_curl.crestDepth(), m_curl.topDepth() + 2 * m_curl.radius()),
         acrossRoll(m_curl, -2, 1, light));

    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(withAlpha(Qt::darkGray, 0.35), 0.6));
    painter.drawPolygon(flap);
}

} // namespace pelio
