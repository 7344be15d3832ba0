#pragma once

#include "Shared/Base/PLVUIView.h"

#include <QPointer>

namespace pelio {

class Button;
class ImageView;
class PLVBookItemView;

// The area over the top of the grid: the book read last on a blurred copy of its cover, or a note that there is none.
// It folds away and stretches with the grid, and leaves the grid every touch that is not on one of its controls.
class PLVBookShelfTitleEventView : public PLVUIView {
public:
    // Of the strip alone, without the navigation bar above it and a notice below.
    static double stripHeight();
    // On the screen, while the grid rests.
    static QRectF restingCoverFrame();

    PLVBookShelfTitleEventView();

    PLVBookItemView* recentBookCoverView() const { return m_recentCover; }
    Button* readingRecentBookBtn() const { return m_continueButton; }

    void setShowsRecentBook(bool shows);
    // A bar under the strip, which moves with it. ShelfView::setRecentBookViewHeight makes its room.
    void setNoticeView(View* notice);

    // `pull` is positive while the grid is pulled down and negative while it is scrolled up; `reservedHeight` is the
    // room above its first row. Gives the alpha that the strip has then.
    double followGrid(double pull, double reservedHeight);

    View* hitTest(QPointF point) override;

private:
    void addRecentStrip();
    void addEmptyStrip();

    ImageView* m_recentBackground = nullptr;
    View* m_recentStrip = nullptr;
    PLVBookItemView* m_recentCover = nullptr;
    Button* m_continueButton = nullptr;
    ImageView* m_emptyBackground = nullptr;
    View* m_emptyStrip = nullptr;
    QPointer<View> m_notice;
};

} // namespace pelio
