#pragma once

#include "Platform/Ui/View.h"

namespace pelio {

// The row of stars with which a reader scores a book from 0 to 5. Stars are 32 points wide and stand 4 apart from
// the left edge, centred in height. A touch at x gives x / star width stars (rounded up; rounded to the nearest while
// the score is 1, so that a tap on the left of the first star clears it): the right edge of a star gives the next
// score. Neither the drawing nor the touches depend on the view's width.
class PLVStarScoreView : public View {
public:
    explicit PLVStarScoreView(const QRectF& frame);

    const QImage& starImage() const { return m_starImage; }
    void setStarImage(const QImage& image);
    const QImage& starImageHighlight() const { return m_starImageHighlight; }
    void setStarImageHighlight(const QImage& image);
    int starNum() const { return m_starNum; }
    void setStarNum(int starNum);
    // The score. Set here it is taken as it is; a drag may take it past starNum until the finger lifts.
    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int index);
    float startSpace() const { return m_startSpace; } // between two stars
    void setStartSpace(float space);
    float startWidth() const { return m_startWidth; } // width and height of a star
    void setStartWidth(float width);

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
    QRectF starSquare(int star, double height) const;
    void scoreAt(double x);
    void settle();

    QImage m_starImage;
    QImage m_starImageHighlight;
    int m_starNum = 5;
    int m_currentIndex = 0;
    float m_startSpace = 4;
    float m_startWidth = 32;
};

} // namespace pelio
