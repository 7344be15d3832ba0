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

    // These only store: the next number or drawing uses them.
    QString badgeText() const { return m_badgeText; }
    void setBadgeText(const QString& text) { m_badgeText = text; }
    QImage backgroundImage() const { return m_backgroundImage; }
    void setBackgroundImage(const QImage& image) { m_backgroundImage = image; }
    QColor badgeTextColor() const { return m_badgeTextColor; }
    void setBadgeTextColor(const QColor& color) { m_badgeTextColor = color; }
    QFont badgeTextFont() const { return m_badgeTextFont; }
    void setBadgeTextFont(const QFont& font) { m_badgeTextFont = font; }
    QSizeF sizeOfTextForCurrentSettings() const;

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
