/*
 * Draws a number on a glossy pill and keeps the pill on a chosen anchor of its superview. The
 * setters store their value and end in place(), which works out the frame and margins again and
 * asks for a redraw. The move to a superview runs it too, so settings made before that take effect
 * then.
 */
#include "Shared/Badges/PLVBadgeView.h"

#include "Platform/Ui/Colors.h"
#include "Platform/Ui/ImageEffects.h"
#include "Platform/Ui/Pictures.h"
#include "Platform/Ui/StyledText.h"

#include <QPainterPath>

#include <cmath>
#include <functional>

namespace pelio {

namespace {

constexpr int kMaxNumber = 99;
constexpr double kHeight = 24;
constexpr double kTextPadding = 8;
constexpr double kPillInset = 4;
constexpr double kShadowDrop = 3;
constexpr double kShadowBlur = 1;
constexpr double kBorderWidth = 2;

// Where each alignment puts the badge's middle, as shares of the reference size.
constexpr QPointF kAnchors[] = {{0, 0}, {1, 0}, {0.5, 0}, {0, 0.5}, {1, 0.5}, {0, 1}, {1, 1}, {0.5, 1}, {0.5, 0.5}};

} // namespace

PLVBadgeView::PLVBadgeView(View* parentView, Alignment alignment) : m_alignment(alignment) {
    setUserInteractionEnabled(false);
    if (parentView)
        parentView->addSubview(this);
}

void PLVBadgeView::setBadgeNumber(int number) {
    // 120 becomes 99 and -3 becomes 0. A zero is still drawn, as nothing here hides the badge.
    m_number = std::clamp(number, 0, kMaxNumber);
    place();
}

void PLVBadgeView::setBadgeStyle(const Style& style) {
    m_style = style;
    place();
}

void PLVBadgeView::setBadgeAlignment(Alignment alignment) {
    m_alignment = alignment;
    place();
}

void PLVBadgeView::setBadgePositionAdjustment(QPointF adjustment) {
    m_adjustment = adjustment;
    place();
}

void PLVBadgeView::setFrameToPositionInRelationWith(const QRectF& frame) {
    m_reference = frame;
    place();
}

QSizeF PLVBadgeView::sizeOfTextForCurrentSettings() const {
    return textSize(badgeText(), m_style.textFont);
}

void PLVBadgeView::place() {
    if (!superview())
        return;

    // The enumerator is the index, so kAnchors and Alignment must keep the same order.
    const QPointF anchor = kAnchors[static_cast<int>(m_alignment)];
    const QSizeF reference = m_reference.isEmpty() ? superview()->size() : m_reference.size();
    // In a superview 100 wide, TopRight with a text 9 wide gives a frame of 25 by 24 centred on
    // (100, 0), which overhangs the corner. Its x range of 87.5 to 112.5 is then widened to whole
    // points, 87 to 113.
    QRectF frame(0, 0, sizeOfTextForCurrentSettings().width() + 2 * kTextPadding, kHeight);
    frame.moveCenter({anchor.x() * reference.width(), anchor.y() * reference.height()});
    if (m_alignment == Alignment::BottomLeft)
        frame.translate(kTextPadding, 0);
    setFrame(frame.translated(m_adjustment).toAlignedRect());

    Autoresizing margins;
    // For TopRight the left and bottom margins flex and the other two stay fixed, which ties the
    // badge to its corner when the superview is resized.
    margins.setFlag(Flexible::LeftMargin, anchor.x() > 0).setFlag(Flexible::RightMargin, anchor.x() < 1);
    margins.setFlag(Flexible::TopMargin, anchor.y() > 0).setFlag(Flexible::BottomMargin, anchor.y() < 1);
    setAutoresizing(margins);
    setNeedsDisplay();
}

void PLVBadgeView::draw(QPainter& painter, const QRectF& rect) {
    // At a height of 24 the pill is 16 high with a radius of 8. The 4 points around it hold the
    // outer half of the border and the shadow, which reaches 3 lower.
    const QRectF body = rect.adjusted(kPillInset, kPillInset, -kPillInset, -kPillInset);
    const double radius = std::min(body.width(), body.height()) / 2;
    QPainterPath pill;
    pill.addRoundedRect(body, radius, radius);
    QPainterPath gloss;
    // Raised by half the pill's height, the ellipse meets only its upper half, so the intersection
    // is a gloss with a curved lower edge.
    gloss.addEllipse(body.translated(0, -std::ceil(body.height() / 2)));

    // The drop shadow and the text's shadow are soft by a point.
    const auto drawSoftly = [&](const std::function<void(QPainter&)>& paint) {
        QImage layer = blankPicture(rect.size());
        QPainter layerPainter(&layer);
        layerPainter.setRenderHint(QPainter::Antialiasing);
        layerPainter.translate(-rect.topLeft());
        paint(layerPainter);
        layerPainter.end();
        const QImage soft = blurredImage(layer, kShadowBlur);
        drawPicture(painter, QRectF(rect.topLeft(), pointSize(soft)), soft);
    };

    painter.setRenderHint(QPainter::Antialiasing);
    drawSoftly([&](QPainter& shadow) { shadow.fillPath(pill.translated(0, kShadowDrop), withAlpha(Qt::black, 0.4)); });
    painter.fillPath(pill, m_style.backgroundColor);
    painter.fillPath(pill.intersected(gloss), m_style.overlayColor);
    painter.strokePath(pill, QPen(Qt::white, kBorderWidth));

    StyledText text{
        .text = badgeText(), .font = m_style.textFont, .color = m_style.textShadowColor, .alignment = Qt::AlignCenter};
    if (m_style.textShadowColor.alpha() > 0)
        drawSoftly([&](QPainter& shadow) { text.draw(shadow, rect.translated(m_style.textShadowOffset)); });
    text.color = m_style.textColor;
    text.draw(painter, rect);
}

} // namespace pelio
