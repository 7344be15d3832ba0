/*
 * Draws a row of empty stars with the lit ones over it, and turns a touch's x position into a
 * score. While a finger is down `scoreAt` may leave the score outside the row's range; `settle`
 * brings it back when the touch ends or is cancelled. Drawing and overflow both take their
 * geometry from `starSquare`.
 */
#include "Modules/Comments/PLVStarScoreView.h"

#include "CommonLibs/Statistics/Statistics.h"
#include "Platform/Ui/Pictures.h"
#include "Platform/Ui/Screen.h"
#include "Platform/Ui/Touch.h"

#include <QPainter>

#include <cmath>

namespace pelio {

PLVStarScoreView::PLVStarScoreView(const QRectF& frame)
    : View(frame), m_starImage(picture("comment_star_empty")), m_starImageHighlight(picture("comment_star_full")) {
    setDrawsContent(true);
}

void PLVStarScoreView::updateStarScore(int score) {
    // With 5 stars, 7 becomes 5 and -1 becomes 0.
    m_currentIndex = std::clamp(score, 0, m_starNum);
    setNeedsDisplay();
    reportClick(Stat::Click_BookComments_Star, Stat::PageView_BookComments);
    reportEvent(180006);
}

void PLVStarScoreView::setStarImage(const QImage& image) {
    m_starImage = image;
    setNeedsDisplay();
}

void PLVStarScoreView::setStarImageHighlight(const QImage& image) {
    m_starImageHighlight = image;
    setNeedsDisplay();
}

void PLVStarScoreView::setStarNum(int starNum) {
    // A negative count would give `std::clamp` an upper bound below its lower one, which is
    // undefined. The score is not lowered here; `settle` or `updateStarScore` does that.
    m_starNum = std::max(0, starNum);
    setNeedsDisplay();
}

void PLVStarScoreView::setCurrentIndex(int index) {
    m_currentIndex = index;
    setNeedsDisplay();
}

void PLVStarScoreView::setStartSpace(float space) {
    m_startSpace = space;
    setNeedsDisplay();
}

void PLVStarScoreView::setStartWidth(float width) {
    m_startWidth = width;
    setNeedsDisplay();
}

// With the default sizes, star 2 in a height of 40 starts at x = 2 * 36 = 72 and y = (40 - 32) / 2
// = 4.
QRectF PLVStarScoreView::starSquare(int star, double height) const {
    return {star * (m_startSpace + m_startWidth), (height - m_startWidth) / 2, m_startWidth, m_startWidth};
}

// The stars may reach past the view: a row wider than the view, stars taller than it, or a finger dragged past the last
// star, which lights more stars beyond it until it lifts. Nothing is drawn further right than a screen's width.
QMarginsF PLVStarScoreView::drawingOverflow() const {
    const int stars = std::max(m_starNum, m_currentIndex);
    // Five default stars end at 4 * 36 + 32 = 176, so a view 160 wide overflows by 16 on the
    // right.
    const double right = stars > 0 ? starSquare(stars - 1, height()).right() : 0;
    const double above = std::max(0.0, (m_startWidth - height()) / 2);
    return {0, above, std::clamp(right - width(), 0.0, screenWidth()), above};
}

void PLVStarScoreView::draw(QPainter& painter, const QRectF& rect) {
    // A missing picture is a null image, which draws nothing.
    for (int star = 0; star < m_starNum; ++star)
        painter.drawImage(starSquare(star, rect.height()), m_starImage);
    // Limits the loop when the score is very large: a view 200 wide on a screen 400 wide needs at
    // most ceil(600 / 36) = 17 stars. The lower bound of 1 keeps the divisor positive.
    const int reach = int(std::ceil((width() + screenWidth()) / std::max(1.0f, m_startSpace + m_startWidth)));
    for (int star = 0; star < std::min(m_currentIndex, reach); ++star)
        painter.drawImage(starSquare(star, rect.height()), m_starImageHighlight);
}

// At x = 40 the ratio is 1.25: a score of 1 stays 1, any other becomes 2. At x = 10 a score of 1
// drops to 0, any other becomes 1.
void PLVStarScoreView::scoreAt(double x) {
    const float stars = float(x) / m_startWidth;
    m_currentIndex = int(m_currentIndex == 1 ? std::round(stars) : std::ceil(stars));
}

void PLVStarScoreView::settle() {
    m_currentIndex = std::clamp(m_currentIndex, 0, m_starNum);
    setNeedsDisplay();
}

// The new score is not painted yet; the next move or the end of the touch does that.
void PLVStarScoreView::touchBegan(const Touch& touch) {
    scoreAt(touch.locationIn(this).x());
}

void PLVStarScoreView::touchMoved(const Touch& touch) {
    // Left of the view counts as 0, so a drag cannot make the score negative.
    scoreAt(std::max(0.0, touch.locationIn(this).x()));
    setNeedsDisplay();
}

void PLVStarScoreView::touchEnded(const Touch&) {
    settle();
}

// A cancelled touch keeps the score it had reached and does not go back to the earlier one.
void PLVStarScoreView::touchCancelled(const Touch&) {
    settle();
}

} // namespace pelio
