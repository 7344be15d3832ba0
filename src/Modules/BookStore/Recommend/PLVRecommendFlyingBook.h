#pragma once

#include "Platform/Ui/View.h"

namespace pelio {

class ImageView;
class Label;

// A book with depth that flies from a card to the shelf: its cover in front and, behind the cover's left edge, a
// narrow spine with the first characters of its name. Turned a quarter round it shows the spine to the viewer.
//
// Views lie flat, so the book is seen as two flat faces, each bent on its own to show what the eye would see of it.
// The eye looks at the middle of the book from `kViewerDistance` points away.
class PLVRecommendFlyingBook : public View {
public:
    static constexpr double kSpineWidth = 20;
    static constexpr double kViewerDistance = 700;
    static constexpr qsizetype kSpineCharacters = 4;

    PLVRecommendFlyingBook(const QRectF& coverFrame, const QImage& cover, const QString& name);

    // 0: the cover faces the viewer, as on the card. 1: turned a quarter round to the spine, and brought a little
    // nearer and to the right, so that the spine stands where the middle of the cover was.
    void setTurn(double turn);
    double turn() const { return m_turn; }

    View* coverFace() const;
    View* spine() const { return m_spine; }
    Label* spineTitle() const { return m_spineTitle; }

    // What the spine has room for: the first few characters of the name.
    static QString spineText(const QString& name);

private:
    struct Face {
        View* view;
        double left;   // of the face's frame in the book's own points
        QPointF start; // its left edge, seen from above: across and towards the viewer, from the book's middle
        double angle;  // about the vertical axis, as in Transform
    };
    void place(const Face& face);

    ImageView* m_cover;
    View* m_spine;
    Label* m_spineTitle;
    double m_turn = 0;
};

} // namespace pelio
