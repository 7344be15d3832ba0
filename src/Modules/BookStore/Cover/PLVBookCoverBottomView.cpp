/*
 * Lays out and labels the buttons of the cover's bar, and turns their clicks into signals.
 * `display` sets the whole bar and remembers pay mode and purchase; `downloadState` and
 * `addBookmark` then redraw single buttons as news comes in. Buying and downloading share one
 * place, so at most one of them is visible.
 */
#include "Modules/BookStore/Cover/PLVBookCoverBottomView.h"

#include "Platform/System/Resources.h"
#include "Platform/Ui/Fonts.h"
#include "Shared/Pop/PLVPopSpringButton.h"
#include "Shared/Theme/PLVAppThemeManager.h"

namespace pelio {
namespace {

// `Ready` can be tapped. `Busy` and `Done` cannot, and only `Done` is drawn at half strength, so a
// running download stays easy to read.
enum class Look { Ready, Busy, Done };

void show(Button* button, const QString& title, Look look) {
    button->setTitle(title);
    button->setEnabled(look == Look::Ready);
    button->setAlpha(look == Look::Done ? 0.5 : 1);
}

} // namespace

PLVBookCoverBottomView::PLVBookCoverBottomView(const QRectF& frame) : PLVUIView(frame) {
    setName("cover.bar");
    m_addBookmarkButton = addButton("cover.add", &PLVBookCoverBottomView::addBookmarkAction);
    m_readButton = addButton("cover.read", &PLVBookCoverBottomView::readAction);
    m_buyFullButton = addButton("cover.buy", &PLVBookCoverBottomView::buyFullAction);
    m_downloadButton = addButton("cover.download", &PLVBookCoverBottomView::downloadAction);
    // Stands 10 points above the bar's own top edge, so it falls on the page.
    add<ImageView>(QRectF(0, -10, width(), 10), picture("tabbar_shadow"));

    m_readButton->setBackgroundColor(themeColor("AppCommonThemeColor", 1));
    m_readButton->setTitleColor(Qt::white);
    m_buyFullButton->setTitle(localized("StringBookCoverPayFull"));
}

// `action` is one of the signals, so a click is passed straight on to whoever listens.
Button* PLVBookCoverBottomView::addButton(const QString& name, void (PLVBookCoverBottomView::*action)()) {
    auto* button = add<PLVPopSpringButton>();
    button->setName(name);
    button->setFont(appFont(14));
    button->setTitleColor(themeColor("AppCommonThemeColor", 1));
    // The button's own dimming is off because `show` sets the alpha; with both, `Busy` would look
    // faded too.
    button->setDimsWhenDisabled(false);
    connect(button, &Button::clicked, this, action);
    return button;
}

void PLVBookCoverBottomView::display(PayMode payMode, bool isBought, double readPercent, bool isAddBookmark,
                                     CoverDownloadState downState) {
    // Stored before `downloadState` below, which chooses the offer's title by them.
    m_payMode = payMode;
    m_isBought = isBought;
    addBookmark(isAddBookmark);
    m_readButton->setTitle(localized(readPercent > 0 ? "StringBookCoverContinueRead" : "StringBookCoverStartRead"));
    // Anything short of a finished download shows as an offer, until the download reports for itself.
    downloadState(downState == CoverDownloadState::Finished ? downState : CoverDownloadState::FailedToStart);

    // A whole book is offered for sale until it is bought, then for download. A book sold by
    // chapter offers a download either way, and the remaining pay modes offer neither.
    const bool offersBuying = payMode == PayMode::WholeBook && !isBought;
    const bool offersDownload = payMode == PayMode::ByChapter || (payMode == PayMode::WholeBook && isBought);
    m_buyFullButton->setHidden(!offersBuying);
    m_downloadButton->setHidden(!offersDownload);

    // At a width of 360, three buttons get 120 each and two get 180. With two, the third place
    // starts at 360, past the edge, but both its buttons are hidden then.
    const double share = width() / (offersBuying || offersDownload ? 3 : 2);
    m_addBookmarkButton->setFrame(0, 0, share, height());
    m_readButton->setFrame(share, 0, share, height());
    m_buyFullButton->setFrame(2 * share, 0, share, height());
    m_downloadButton->setFrame(m_buyFullButton->frame());
}

void PLVBookCoverBottomView::downloadState(CoverDownloadState state, double progress) {
    switch (state) {
    case CoverDownloadState::Waiting:
        return show(m_downloadButton, localized("StringBookCoverWaitDownload"), Look::Busy);
    case CoverDownloadState::Downloading:
        // One decimal: a progress of 0.4256 shows as 42.6%.
        return show(m_downloadButton,
                    localized("StringBookCoverDownloading") + QString::number(progress * 100, 'f', 1) + u'%',
                    Look::Busy);
    case CoverDownloadState::Paused:
        return show(m_downloadButton, localized("StringReadPageContinueToDownload"), Look::Ready);
    case CoverDownloadState::Failed:
        return show(m_downloadButton, localized("StringBookCoverDownloadAgain"), Look::Ready);
    case CoverDownloadState::Finished:
    case CoverDownloadState::AllOffline:
        return show(m_downloadButton, localized("StringBookCoverDownloaded"), Look::Done);
    case CoverDownloadState::FailedToStart:
        break;
    }
    // A book the reader has bought downloads whole, whatever way it is sold.
    const bool isWhole = m_payMode == PayMode::WholeBook || m_isBought;
    // By chapter and not bought gives the title for a trial; by chapter and bought, or any whole
    // book, gives the one for the full download.
    show(m_downloadButton, localized(isWhole ? "StringBookCoverDownloadFull" : "StringBookCoverDownloadTry"),
         Look::Ready);
}

// Once on the shelf the button is disabled, so this bar offers no way to take the book off again.
void PLVBookCoverBottomView::addBookmark(bool isOnShelf) {
    if (isOnShelf)
        show(m_addBookmarkButton, localized("StringBookCoverAddBookmarked"), Look::Done);
    else
        show(m_addBookmarkButton, localized("StringBookCoverAddBookmark"), Look::Ready);
}

} // namespace pelio
