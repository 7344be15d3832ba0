#pragma once

#include "Platform/Ui/StyledText.h"
#include "Platform/Ui/View.h"

namespace pelio {

// Shows a text: at first on one line, black, at the left and centred in height. It takes no touches.
class Label : public PaintedView {
public:
    explicit Label(const QRectF& frame = {});
    Label(const QRectF& frame, const QString& text, const QFont& font, const QColor& color,
          Qt::Alignment alignment = Qt::AlignLeft);

    QString text() const { return m_text.text; }
    void setText(const QString& text); // drops the runs
    void setText(const QString& text, const QList<TextRun>& runs);
    void addRun(const TextRun& run);
    const StyledText& styledText() const { return m_text; }

    QFont font() const { return m_text.font; }
    void setFont(const QFont& font);
    QColor textColor() const { return m_text.color; }
    void setTextColor(const QColor& color);
    // Without a vertical flag the text is centred in height.
    void setAlignment(Qt::Alignment alignment);
    void setNumberOfLines(int lines); // 0: as many as fit
    void setLineSpacing(double spacing);
    void setFirstLineIndent(double indent);
    void setHeadIndent(double indent);
    void setElideMode(Qt::TextElideMode mode);
    // One line that is too long shrinks down to this share of its size and is then elided; 1 never shrinks. Unless this
    // is set, it shrinks a little where that saves it from being elided.
    void setMinimumScale(double scale);

    QSizeF sizeThatFits(QSizeF limit) const override;
    // Keeps the origin; a label of several lines wraps at its present width.
    void sizeToFit() override;
    qsizetype characterAt(QPointF point) const; // or -1; for links inside a text
    QString visibleText() const override { return text(); }

protected:
    void draw(QPainter& painter, const QRectF& rect) override;
    QMarginsF drawingOverflow() const override;

private:
    template <class Value>
    void restyle(Value& field, const Value& value);
    double scaleToFit(double width) const;

    StyledText m_text;
    std::optional<double> m_minimumScale;
};

} // namespace pelio
