/*
 * Holds one styled text and paints it, shrinking a single line that is too wide. Setters change
 * the text's fields and ask for a repaint; scaleToFit derives the scale from the present width.
 * Drawing and character lookup both lay the text out in a box enlarged by that scale, so they must
 * keep using the same one.
 */
#include "Platform/Ui/Label.h"

#include <QPainter>

namespace pelio {
namespace {

constexpr double kSlightShrink = 0.8;

} // namespace

Label::Label(const QRectF& frame) : PaintedView(frame) {
    m_text.maximumLines = 1;
    setUserInteractionEnabled(false);
}

Label::Label(const QRectF& frame, const QString& text, const QFont& font, const QColor& color, Qt::Alignment alignment)
    : Label(frame) {
    m_text.text = text;
    m_text.font = font;
    m_text.color = color;
    m_text.alignment = alignment;
}

template <class Value>
void Label::restyle(Value& field, const Value& value) {
    if (std::exchange(field, value) != value)
        setNeedsDisplay();
}

void Label::setText(const QString& text) {
    if (text != m_text.text || !m_text.runs.isEmpty())
        setText(text, {});
}

void Label::setText(const QString& text, const QList<TextRun>& runs) {
    m_text.text = text;
    m_text.runs = runs;
    setNeedsDisplay();
}

void Label::addRun(const TextRun& run) {
    m_text.runs.append(run);
    setNeedsDisplay();
}

void Label::setFont(const QFont& font) {
    restyle(m_text.font, font);
}

void Label::setTextColor(const QColor& color) {
    restyle(m_text.color, color);
}

void Label::setAlignment(Qt::Alignment alignment) {
    restyle(m_text.alignment, alignment);
}

void Label::setNumberOfLines(int lines) {
    restyle(m_text.maximumLines, lines);
}

void Label::setLineSpacing(double spacing) {
    restyle(m_text.lineSpacing, spacing);
}

void Label::setFirstLineIndent(double indent) {
    restyle(m_text.firstLineIndent, indent);
}

void Label::setHeadIndent(double indent) {
    restyle(m_text.headIndent, indent);
}

void Label::setElideMode(Qt::TextElideMode mode) {
    restyle(m_text.elide, mode);
}

void Label::setMinimumScale(double scale) {
    // The floor of 0.1 keeps the scale above zero, since draw and characterAt divide by it.
    restyle(m_minimumScale, std::optional(std::clamp(scale, 0.1, 1.0)));
}

QSizeF Label::sizeThatFits(QSizeF limit) const {
    return m_text.size(m_text.maximumLines == 1 ? kUnbounded : limit.width());
}

void Label::sizeToFit() {
    setSize(sizeThatFits({width(), kUnbounded}));
}

double Label::scaleToFit(double width) const {
    if (m_text.maximumLines != 1)
        return 1;
    const double needed = m_text.size().width();
    // Rounding up forgives a fraction: a text 100 wide counts as fitting into 99.2.
    if (needed <= std::ceil(width))
        return 1;

    // With 100 needed, a width of 85 gives 0.85, which is used; 70 gives 0.7, less than the slight
    // shrink allows, so the scale stays 1. With a minimum of 0.5, a width of 70 gives 0.7 and one
    // of 40 gives 0.5.
    const double fitting = width / needed;
    if (m_minimumScale)
        return std::max(fitting, *m_minimumScale);
    return fitting >= kSlightShrink ? fitting : 1;
}

qsizetype Label::characterAt(QPointF point) const {
    const double scale = scaleToFit(width());
    return m_text.characterAt(point / scale, {QPointF(), size() / scale});
}

void Label::draw(QPainter& painter, const QRectF& rect) {
    if (rect.isEmpty())
        return;
    const double scale = scaleToFit(rect.width());
    painter.scale(scale, scale);
    m_text.draw(painter, {QPointF(), rect.size() / scale});
}

QMarginsF Label::drawingOverflow() const {
    // Frames are often no taller than the font size, which would cut off descenders.
    const double reach = 3 + std::max(0.0, lineHeight(m_text.font) - height()) / 2;
    return {1, reach, 1, reach};
}

} // namespace pelio
