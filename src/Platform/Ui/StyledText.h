#pragma once

#include "Platform/Ui/Fonts.h"

#include <QColor>
#include <QList>
#include <QRectF>

#include <optional>

class QPainter;

namespace pelio {

constexpr double kUnbounded = 1e6;

// A stretch of a text that looks different from the rest. Later runs lie over earlier ones.
struct TextRun {
    qsizetype start = 0;
    qsizetype length = 0;
    std::optional<QColor> color{};
    std::optional<QFont> font{};
    bool underline = false;
    bool strikeOut = false;
};

// A text with all that is needed to measure and draw it. Labels hold one; painted views can use it as well.
struct StyledText {
    QString text{};
    QFont font = systemFont(17);
    QColor color = Qt::black;
    QList<TextRun> runs{};
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    int maximumLines = 0;   // 0: as many as it takes
    double lineSpacing = 0; // added between lines
    double firstLineIndent = 0;
    double headIndent = 0;                    // of the wrapped lines of a paragraph, after its first
    Qt::TextElideMode elide = Qt::ElideRight; // of the last line that fits

    // Wrapped at the width; rounded up to whole points. An empty text has no size.
    QSizeF size(double width = kUnbounded) const;
    int lineCount(double width) const;
    // Draws the lines that fit the height, and always the first.
    void draw(QPainter& painter, const QRectF& rect) const;
    // The index of the character drawn at a point, or -1.
    qsizetype characterAt(QPointF point, const QRectF& rect) const;
};

// On one line, rounded up to whole points.
QSizeF textSize(const QString& text, const QFont& font);
// Wrapped at a width.
QSizeF textSize(const QString& text, const QFont& font, double width, double lineSpacing = 0);

} // namespace pelio
