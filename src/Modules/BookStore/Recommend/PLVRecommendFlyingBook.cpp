#include "Modules/BookStore/Recommend/PLVRecommendFlyingBook.h"

#include "Platform/Ui/Animation.h"
#include "Platform/Ui/Fonts.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/Screen.h"

#include <cmath>

namespace pelio {
namespace {

// Turned a quarter round, the book also comes this far to the right and, by its own width, towards the viewer.
constexpr double kTurnShift = 10;
constexpr double kSpineTitleSize = 12;
// A face seen so nearly edge-on that it would have to be drawn larger than this is only a line, and is left out.
constexpr double kLargestFaceScale = 16;

// Seen from above: turns a point across and towards the viewer about the book's vertical axis, as Transform does.
QPointF turned(QPointF point, double angle) {
    return {point.x() * std::cos(angle) + point.y() * std::sin(angle),
            -point.x() * std::sin(angle) + point.y() * std::cos(angle)};
}

} // namespace

PLVRecommendFlyingBook::PLVRecommendFlyingBook(const QRectF& coverFrame, const QImage& cover, const QString& name)
    : View(coverFrame) {
    setName("recommend.flyingBook");
    setUserInteractionEnabled(false);
    const double height = coverFrame.height();

    m_cover = add<ImageView>(bounds(), cover);
    m_cover->setName("recommend.flyingBook.cover");
    m_cover->setContentMode(ContentMode::ScaleToFill);

    m_spine = add<View>(QRectF(-kSpineWidth / 2, 0, kSpineWidth, height));
    m_spine->setName("recommend.flyingBook.spine");
    m_spine->setBackgroundColor(QColor(0, 0, 0, 128));
    const QString title = spineText(name);
    const QFont font = systemFont(kSpineTitleSize);
    const double titleHeight = std::min(1.2 * textSize(title, font, kSpineWidth).height(), height);
    m_spineTitle = m_spine->add<Label>(QRectF(0, (height - titleHeight) / 2, kSpineWidth, titleHeight));
    m_spineTitle->setText(title);
    m_spineTitle->setFont(font);
    m_spineTitle->setTextColor(QColor(255, 255, 255, 128));
    m_spineTitle->setAlignment(Qt::AlignCenter);
    m_spineTitle->setNumberOfLines(0);
    m_spineTitle->setElideMode(Qt::ElideMiddle);
    m_spineTitle->setMinimumScale(1);

    setTurn(0);
}

View* PLVRecommendFlyingBook::coverFace() const {
    return m_cover;
}

QString PLVRecommendFlyingBook::spineText(const QString& name) {
    return name.left(kSpineCharacters);
}

void PLVRecommendFlyingBook::setTurn(double turn) {
    m_turn = turn;
    const double width = this->width();
    const double angle = turn * M_PI_2;
    const QPointF shift(kTurnShift * turn, width * turn);
    // The cover's left edge is the book's; the spine stands behind it, at right angles, its whole width deep.
    place({m_cover, 0, turned({-width / 2, 0}, angle) + shift, angle});
    place({m_spine, -kSpineWidth / 2, turned({-width / 2, -kSpineWidth}, angle) + shift, angle - M_PI_2});
}

// A face is a flat view bent about a vertical line through the point of its plane that lies straight ahead of the eye,
// since a view's perspective looks at the point about which it turns. That point may lie nearer or further than the
// book's middle; seen from the eye, the face there looks as a face scaled by the ratio of the distances would look at
// the middle's depth, which a view can show.
void PLVRecommendFlyingBook::place(const Face& face) {
    const double across = std::cos(face.angle);
    const double ahead = -face.start.x() / across; // along the face, from its left edge
    const double depth = kViewerDistance - (face.start.y() - ahead * std::sin(face.angle));
    const double scale = kViewerDistance / depth;
    const bool seen = std::abs(across) > 1e-6 && scale > 0 && scale < kLargestFaceScale;
    withoutAnimation([&] {
        face.view->setHidden(!seen);
        if (!seen)
            return;
        face.view->setAnchorPoint({ahead / face.view->width(), 0.5});
        face.view->setTransform({.scaleX = scale,
                                 .scaleY = scale,
                                 .rotationY = face.angle,
                                 .translation = {width() / 2 - face.left - ahead, 0},
                                 .perspective = -1 / kViewerDistance});
    });
}

} // namespace pelio
