#pragma once

#include "Modules/BookShelfClasses/ShelfState.h"

#include <QObject>
#include <QPointer>

namespace pelio {

class PLVBookItemView;
class PLVOpenBookAnimationView;
class ShelfView;

// Opens a shelf book out of its cover, and closes the reader back into the strip's.
class ShelfBookOpener : public QObject {
public:
    ShelfBookOpener(ShelfState& state, ShelfView& view, QObject* parent);

    // A tap on a book that is being downloaded pauses or continues the download instead.
    void openFromGrid(PLVBookItemView& cell);
    // The continue button opens the book whatever its download does.
    void openRecentBook(bool fromButton);

    // The caller takes the view over. There is none for opening unless a cover has just been tapped.
    PLVOpenBookAnimationView* useAnimateView(bool forClose);
    void releaseAnimateView(bool showsRecentCover);

private:
    void beginOpening(PLVBookItemView& cell);
    PLVOpenBookAnimationView* makeClosingView();
    bool checkDownloadTaskFinished(PLVBookModel& book);
    void showWWANAlert(const QString& bookID);

    ShelfState& m_state;
    ShelfView& m_view;
    QPointer<PLVOpenBookAnimationView> m_openingView;
};

} // namespace pelio
