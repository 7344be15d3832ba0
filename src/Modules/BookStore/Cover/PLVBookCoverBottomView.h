#pragma once

#include "CommonLibs/Models/BookTypes.h"
#include "Shared/Base/PLVUIView.h"

namespace pelio {

class Button;

// A download's status, and the two states that no download has.
enum class CoverDownloadState {
    FailedToStart = -1,
    Waiting = 0,
    Downloading = 1,
    Paused = 2,
    Failed = 3,
    Finished = 4,
    AllOffline = 5,
};

// The strip under a book's cover page: add to the shelf, read, and buy or download. It draws what it is told and
// decides nothing. Its buttons are named "cover.add", "cover.read", "cover.buy" and "cover.download".
class PLVBookCoverBottomView : public PLVUIView {
    Q_OBJECT

public:
    static constexpr double kHeight = 48;

    explicit PLVBookCoverBottomView(const QRectF& frame);

    void display(PayMode payMode, bool isBought, double readPercent, bool isAddBookmark, CoverDownloadState downState);
    // Redraws the download button, for the pay mode of the last `display`. The progress runs from 0 to 1.
    void downloadState(CoverDownloadState state, double progress = 0);
    void addBookmark(bool isOnShelf);

signals:
    void readAction();
    void downloadAction();
    void buyFullAction();
    void addBookmarkAction();

private:
    Button* addButton(const QString& name, void (PLVBookCoverBottomView::*action)());

    Button* m_addBookmarkButton;
    Button* m_readButton;
    Button* m_buyFullButton;
    Button* m_downloadButton;
    PayMode m_payMode = PayMode::Free;
    bool m_isBought = false;
};

} // namespace pelio
