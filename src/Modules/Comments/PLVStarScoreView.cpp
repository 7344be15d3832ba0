#include "Modules/Comments/PLVStarScoreView.h"

#include "CommonLibs/Statistics/Statistics.h"
#include "Platform/Ui/Pictures.h"
#include "Platform/Ui/Touch.h"

#include <QPainter>

#include <cmath>

namespace pelio {

PLVStarScoreView::PLVStarScoreView(const QRectF& frame)
    : View(frame), m_starImage(picture("comment_star_empty")), m_starImageHighlight(picture("comment_star_full")) {
    setDrawsContent(true);
}

void PLVStarScoreView::updateStarScore(int score) {
    m_currentIndex = std::clamp(score, 0, m_starNum);
    setNeedsDisplay();
    reportClick(Stat::Click_BookComments_Star, Stat::PageView_BookComments);
    reportEvent(180006);
}

void PLVStarScoreView::setStarNum(int starNum) {
    m_starNum = std::max(0, starNum);
    setNeedsDisplay();
}

void PLVStarScoreView::setStarImage(const QImage& image) {
    m_starImage = image;
    setNeedsDisplay();
}

void PLVStarScoreView::setStarImageHighlight(const QImage& image) {
    m_starImageHighlight = image;
    setNeedsDisplay();
}

// A finger dragged past the last star lights more stars beyond it until it lifts.
QMarginsF PLVStarScoreView::drawingOverflow() const {
    return {0, 0, kOverflowStars * (kStartSpace + kStartWidth), 0};
}

void PLVStarScoreView::draw(QPainter& painter, const QRectF& rect) {
    // A missing picture is a null image, which draws nothing.
    const double top = (rect.height() - kStartWidth) / 2;
    const auto square = [&](int star) {
        return QRectF(star * (kStartSpace + kStartWidth), top, kStartWidth, kStartWidth);
    };
    for (int star = 0; star < m_starNum; ++star)
        painter.drawImage(square(star), m_starImage);
    for (int star = 0; star < std::min(m_currentIndex, m_starNum + kOverflowStars); ++star)
        painter.drawImage(square(star), m_starImageHighlight);
}

void PLVStarScoreView::scoreAt(double x) {
    const float stars = float(x) / kStartWidth;
    m_currentIndex = int(m_currentIndex == 1 ? std::round(stars) : std::ceil(stars));
}

void PLVStarScoreView::settle() {
    m_currentIndex = std::clamp(m_currentIndex, 0, m_starNum);
    setNeedsDisplay();
}

void PLVStarScoreView::touchBegan(const Touch& touch) {
    scoreAt(touch.locationIn(this).x());
}

void PLVStarScoreView::touchMoved(const Touch& touch) {
    scoreAt(std::max(0.0, touch.locationIn(this).x()));
    setNeedsDisplay();
}

void PLVStarScoreView::touchEnded(const Touch&) {
    settle();
}

void PLVStarScoreView::touchCancelled(const Touch&) {
    settle();
}

} // namespace pelio
