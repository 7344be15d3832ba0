#pragma once

#include "Platform/Ui/Fonts.h"
#include "Platform/Ui/View.h"

namespace pelio {

// A number on a pill with a white border that places itself on an edge, a corner or the middle of its superview.
class PLVBadgeView : public PaintedView {
public:
    enum class Alignment {
        TopLeft = 0,
        TopRight,
        TopCenter,
        CenterLeft,
        CenterRight,
        BottomLeft,
        BottomRight,
        BottomCenter,
        Center,
    };

    struct Style {
        QColor textColor = Qt::white;
        QColor textShadowColor = Qt::transparent;
        QPointF textShadowOffset{};
        QFont textFont = boldSystemFont(14);
        QColor backgroundColor = Qt::red;
        QColor overlayColor = QColor::fromRgbF(1, 1, 1, 0.3F); // the gloss
    };

    explicit PLVBadgeView(View* parentView = nullptr, Alignment alignment = Alignment::TopRight);

    int badgeNumber() const { return m_number; }
    void setBadgeNumber(int number); // 99 at most
    QString badgeText() const { return QString::number(m_number); }
    void setBadgeStyle(const Style& style);
    QSizeF sizeOfTextForCurrentSettings() const; // on one line

    void setBadgeAlignment(Alignment alignment);
    void setBadgePositionAdjustment(QPointF adjustment);
    // Unless it is empty, its size stands in for the superview's.
    void setFrameToPositionInRelationWith(const QRectF& frame);

    QString visibleText() const override { return badgeText(); }

protected:
    void draw(QPainter& painter, const QRectF& rect) override;
    void didMoveToSuperview() override { place(); }

private:
    void place();

    Style m_style;
    Alignment m_alignment;
    QPointF m_adjustment;
    QRectF m_reference;
    int m_number = 0;
};

} // namespace pelio
