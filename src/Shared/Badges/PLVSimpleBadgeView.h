#pragma once

#include "Platform/Ui/Fonts.h"
#include "Platform/Ui/View.h"

namespace pelio {

// A number on a red badge that sizes itself. It starts hidden at (0, 0), and takes no touches.
class PLVSimpleBadgeView : public PaintedView {
    Q_OBJECT

public:
    PLVSimpleBadgeView();

    int badgeNumber() const { return m_badgeNumber; }
    void setBadgeNumber(int number); // 99 at most; 0 hides the badge

    QString badgeText() const { return m_badgeText; }
    QImage backgroundImage() const { return m_backgroundImage; }
    void setBadgeTextColor(const QColor& color) { m_badgeTextColor = color; }
    void setBadgeTextFont(const QFont& font) { m_badgeTextFont = font; }

    QString visibleText() const override { return m_badgeText; }

signals:
    // The moment for the owner to place the badge. Not sent for 0.
    void badgeNumDidChanged(int number, QSizeF badgeViewSize);

protected:
    void draw(QPainter& painter, const QRectF& rect) override;

private:
    int m_badgeNumber = 0;
    QString m_badgeText;
    QColor m_badgeTextColor = Qt::white;
    QFont m_badgeTextFont = appFont(10);
    QImage m_backgroundImage;
};

} // namespace pelio
