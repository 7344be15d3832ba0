#pragma once

#include "Platform/Ui/View.h"

namespace pelio {

// The row of stars with which a reader scores a book from 0 to 5. Stars are 32 points wide and stand 4 apart from
// the left edge. A touch at x gives x / 32 stars (rounded up; rounded to the nearest while the score is 1, so that a
// tap on the left of the first star clears it): the right edge of a star gives the next score.
class PLVStarScoreView : public View {
public:
    static constexpr int kStarNum = 5;
    static constexpr double kStarWidth = 32;
    static constexpr double kStarSpace = 4;
    // How many stars past the fifth a drag can light, which is as far as a phone's width reaches.
    static constexpr int kOverflowStars = 6;

    explicit PLVStarScoreView(const QRectF& frame);

    int currentIndex() const { return m_currentIndex; }
    // Kept between 0 and 5. Each call counts as a tap on the stars in the statistics.
    void updateStarScore(int score);

protected:
    void draw(QPainter& painter, const QRectF& rect) override;
    QMarginsF drawingOverflow() const override;
    void touchBegan(const Touch& touch) override;
    void touchMoved(const Touch& touch) override;
    void touchEnded(const Touch& touch) override;
    void touchCancelled(const Touch& touch) override;

private:
    void scoreAt(double x);
    void settle();

    QImage m_starImage;
    QImage m_starImageHighlight;
    int m_currentIndex = 0;
};

} // namespace pelio
