#pragma once

#include "Platform/Ui/View.h"

namespace pelio {

// The row of stars with which a reader scores a book from 0 to 5. Stars are 32 points wide and stand 4 apart from
// the left edge. A touch at x gives x / 32 stars (rounded up; rounded to the nearest while the score is 1, so that a
// tap on the left of the first star clears it): the right edge of a star gives the next score.
class PLVStarScoreView : public View {
public:
    static constexpr float kStartWidth = 32; // width and height of a star
    static constexpr float kStartSpace = 4;  // gap between two stars
    // How many stars past the fifth a drag can light, which is as far as a phone's width reaches.
    static constexpr int kOverflowStars = 6;

    explicit PLVStarScoreView(const QRectF& frame);

    int currentIndex() const { return m_currentIndex; }
    int starNum() const { return m_starNum; }
    void setStarNum(int starNum);
    const QImage& starImage() const { return m_starImage; }
    void setStarImage(const QImage& image);
    const QImage& starImageHighlight() const { return m_starImageHighlight; }
    void setStarImageHighlight(const QImage& image);
    // Kept between 0 and starNum. Each call counts as a tap on the stars in the statistics.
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
    int m_starNum = 5;
    int m_currentIndex = 0;
};

} // namespace pelio
