#pragma once

#include "Platform/System/Clock.h"
#include "Platform/Ui/View.h"

namespace pelio {

// A wheel of spokes that turns while something is under way. It is hidden while it is stopped, as at first.
class Spinner : public PaintedView {
public:
    enum class Style { Gray, White, WhiteLarge }; // 20, 20 and 37 points across

    explicit Spinner(Style style = Style::Gray);

    void setColor(const QColor& color);
    QColor color() const { return m_color; }
    void startAnimating();
    void stopAnimating();
    bool isSpinning() const { return m_spinning; }

protected:
    void draw(QPainter& painter, const QRectF& rect) override;
    void didMoveToWindow() override;

private:
    void updateTimer();

    QColor m_color;
    double m_diameter;
    int m_leadingSpoke = 0;
    bool m_spinning = false;
    Timer m_timer;
};

} // namespace pelio
