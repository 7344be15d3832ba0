/*
 * Builds the catalogue panel once, in the constructor, and fits it to the open book whenever it
 * appears. Before it shows, the download button, the order and the rows are brought up to date;
 * once it shows, a missing catalogue is fetched and the mask fades in. Fetches started by the
 * panel, the retry button or the download button all go through doRetryLoadCatalog(), which ends
 * in a refresh or in the retry view. Two timers carry state between the methods: m_maskFade holds
 * off closing while it runs, and m_retryStep holds the pending step between the loading indicator,
 * the fetch and the retry view.
 */
#include "Reader/Catalog/NVKMenuPanelController.h"

#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "Content/ReaderData/EKODataManager.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Fonts.h"
#include "Platform/Ui/Gestures.h"
#include "Platform/Ui/ImageView.h"
#include "Reader/Catalog/NVKBookDownloadButton.h"
#include "Reader/Catalog/NVKCatalogTableViewController.h"
#include "Reader/Controls/PanelParts.h"
#include "Shared/Toast/PLVBookProgressHUD.h"
#include "Shared/Toast/PLVToastManager.h"

namespace pelio {
namespace {

constexpr double kStripWidth = 30;
constexpr double kHeaderHeight = 78;
constexpr double kDownloadButtonHeight = 44;
constexpr double kMaskAlpha = 0.37;
constexpr double kOrderInset = 11; // a picture of 22 points in a target of 44

constexpr Duration kMaskFade = 800ms;
constexpr Duration kShadowFade = 160ms;
constexpr Duration kRetryViewDelay = 600ms;
constexpr Duration kIndicatorDelay = 200ms;
constexpr Duration kReloadDelay = 300ms;

EKODataManager& hub() {
    return EKODataManager::sharedInstance();
}

QString statusLine(const EKOBookItem& book) {
    // A local book shows neither a serial state nor a chapter count.
    if (book.hasOptionSet(EKOBookOption::LocalFile))
        return localized("StringBookShelfLocalBook");

    const bool isSerializing = book.hasOptionSet(EKOBookOption::Serializing);
    return localized(isSerializing ? "StringBookShelfSerializeBook" : "StringBookShelfFinishBook") + "  " +
           localized("StringReadPageTotalChapterCountPrefix") + QString::number(book.chapterCount) +
           localized("StringReadPageTotalChapterCountSuffix");
}

} // namespace

NVKMenuPanelController::NVKMenuPanelController(const EKOThemeManager& theme, Actions actions)
    : m_theme(theme), m_actions(std::move(actions)), m_hud(new PLVBookProgressHUD(PLVToastMark::Loading, this)) {
    m_mask = view()->add<View>(view()->bounds());
    m_mask->setBackgroundColor(Qt::black);
    m_mask->setAlpha(0);

    const QRectF cardFrame = view()->bounds().adjusted(0, 0, -kStripWidth, 0);
    m_card = PanelParts(*view(), theme).addSurface(cardFrame, "CatalogListBackground");
    m_card->setName("catalog");
    m_hud->setText(localized("StringReadPageToastLoadingCatalog"));

    // The card must exist before these calls, which put their views on it. The retry view is added
    // after the list because it takes the same place, and the gestures come last because they use
    // what was built before.
    addHeader();
    addList();
    addRetryView();
    addGestures();
}

// --- Building ---

void NVKMenuPanelController::addHeader() {
    const PanelParts parts(*m_card, m_theme);
    m_titleLabel = parts.addLabel({15, 20, m_card->width() - 30, 20}, "CatalogTitle", 18);
    m_orderButton = parts.addImageButton({m_card->width() - 48, 35, 44, 44}, "catalog.order",
                                         "rd_catalog_ascending_normal", [this] { orderClick(); });
    m_orderButton->setContentInsets({kOrderInset, kOrderInset, kOrderInset, kOrderInset});
}

void NVKMenuPanelController::addList() {
    // The shadows are made further down in this method. The list reports no edge before its first
    // reload, so both exist by the time scrollStatus runs.
    const NVKCatalogTableViewController::Actions actions{
        .didSelectAtIndex = m_actions.catalogSelected,
        .scrollStatus =
            [this](EdgeStatus top, EdgeStatus bottom) {
                fadeShadow(m_topShadow, top);
                fadeShadow(m_bottomShadow, bottom);
            },
    };
    m_list = new NVKCatalogTableViewController(m_theme, actions);
    addChild(m_list);
    // A first height down to the foot of the card; refresh() takes off the button's part when
    // there is a button.
    m_list->view()->setFrame(m_card->bounds().adjusted(0, kHeaderHeight, 0, 0));
    m_card->addSubview(m_list->view());

    const PanelParts parts(*m_card, m_theme);
    m_descriptionLabel = parts.addLabel({15, 50, 170, 11}, "CatalogDescription", 11);
    m_descriptionLabel->setName("catalog.status");
    const double buttonTop = m_card->height() - kDownloadButtonHeight;
    // Placed right above the download button, which is why refresh() hides it when there is no
    // button.
    m_bottomShadow = parts.addShadow(buttonTop - PanelParts::kShadowHeight, PanelParts::ShadowSide::Above);
    m_topShadow = parts.addShadow(kHeaderHeight, PanelParts::ShadowSide::Below);
    m_topShadow->setName("catalog.topShadow");
}

void NVKMenuPanelController::addRetryView() {
    const double width = m_card->width();
    m_retryView = m_card->add<View>(QRectF(0, (m_card->height() - 65) / 2, width, 63));
    m_retryView->setHidden(true);

    const PanelParts parts(*m_retryView, m_theme);
    EKOLabel* label =
        parts.addLabel({0, 0, width, 25}, "RetryContentTitle", 17, localized("StringReadPageWithoutCatalog"));
    label->setAlignment(Qt::AlignHCenter);

    EKOButton* button = parts.addButton({(width - 96) / 2, label->bottom() + 10, 96, 30}, "catalog.retry",
                                        [this] { retryLoadCatalog(); });
    button->setTitle(localized("StringRetry"));
    button->setFont(appFont(14));
    button->setTitleColorName("SettingPanelTitle");
    button->setBackgroundImageName("rd_retrybutton_normal");
    button->setCornerRadius(PanelParts::kCornerRadius);
    button->setClipsToBounds(true);
}

void NVKMenuPanelController::addGestures() {
    m_mask->onTap([this] { close(); });
    // The swipe works on the whole panel, the tap to close just on the strip that the card leaves
    // free.
    view()->addGesture<SwipeGesture>([this](SwipeGesture&) { close(); }, Direction::Left);

    auto* doubleTap = m_card->addGesture<TapGesture>([this](TapGesture&) { m_list->doubleClickTopSelSwitch(); }, 2);
    // Takes double taps on the bare card alone, so that quick taps on a row or a button do not
    // scroll the list.
    doubleTap->shouldReceiveTouch = [this](const Touch& touch) { return touch.view == m_card; };
}

// --- Showing the book ---

void NVKMenuPanelController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // A timer left from the last opening would still hold off close() and act on the button.
    m_maskFade.cancel();
    hideRetryView();
    // The button must belong to this book before refresh() asks whether it is hidden, and the
    // order must be set before refresh() reloads the rows.
    followOpenBook();
    setOrder(hub().getReadingInfoCatalogOrder());
    refresh();
}

void NVKMenuPanelController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    // Without a network the retry view comes up at once, since no indicator is showing yet.
    if (!hub().hasOfflineCatalog()) {
        if (PLVNetWorkManager::isReachable()) {
            showLoadingView();
            doRetryLoadCatalog();
        } else {
            showRetryView();
        }
    }

    // Starts from clear at each opening, because the mask keeps its alpha from the fade before.
    m_mask->setAlpha(0);
    animate(kMaskFade, [this] { m_mask->setAlpha(kMaskAlpha); });
    // Runs as long as the fade, and until it fires close() does nothing. The button is looked up
    // when the timer fires, not now.
    m_maskFade = after(kMaskFade, this, [this] {
        if (m_downloadButton)
            m_downloadButton->setAlpha(1);
    });
    updateDownloadButtonAndLabel();
}

// The answer that would end the wait is dropped when the book is closed.
void NVKMenuPanelController::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    // Also cancels a waiting retry step, so no fetch starts and no retry view comes up after the
    // panel has gone.
    hideRetryView();
    m_hud->dismiss(false);
}

// Keeps the button as long as it serves this opening of the book, so a running download stays on
// show. With no open book the old button stays, which is why callers check servesOpenBook() before
// they use it for a download.
void NVKMenuPanelController::followOpenBook() {
    if (!hub().readingBook || (m_downloadButton && m_downloadButton->servesOpenBook()))
        return;
    if (m_downloadButton)
        m_downloadButton->discard();

    const NVKBookDownloadButton::Actions actions{
        .loadCatalog =
            [this](std::function<void(bool)> loaded) {
                // Cancels a retry step that is still waiting before this fetch begins, and brings
                // the list back.
                hideRetryView();
                showLoadingView();
                doRetryLoadCatalog(std::move(loaded));
            },
        .downloadStopped = [this] { refresh(); },
        .toastView = [this] { return view()->superview() ? view() : nullptr; },
    };
    const QRectF frame(0, m_card->height() - kDownloadButtonHeight, m_card->width(), kDownloadButtonHeight);
    m_downloadButton = m_card->add<NVKBookDownloadButton>(m_theme, frame, hub().readingBook, actions);
}

void NVKMenuPanelController::refresh() {
    const BookItemPtr book = hub().readingBook;
    if (!book)
        return;

    // Read again first, because the status line, the download button and the lock setting below
    // all depend on the options.
    book->options = hub().getBookOptions();
    m_titleLabel->setText(book->bookName);
    updateDownloadButtonAndLabel();
    // Read after the button has been refreshed, as that call decides whether it is hidden. On a
    // card 800 high the list then gets 678 with a button and 722 without.
    const bool hasButton = m_downloadButton && !m_downloadButton->isHidden();
    m_bottomShadow->setHidden(!hasButton);
    m_list->view()->setHeight(m_card->height() - kHeaderHeight - (hasButton ? kDownloadButtonHeight : 0));
    m_list->setHideLockIcon(book->hasOptionSet(EKOBookOption::Partner));
    // Comes last, since it centres the current entry and measures the bottom edge by the height
    // just set.
    m_list->reloadData();
}

void NVKMenuPanelController::updateDownloadButtonAndLabel() {
    if (const BookItemPtr book = hub().readingBook) {
        m_descriptionLabel->setText(statusLine(*book));
        if (m_downloadButton)
            m_downloadButton->refresh();
    }
}

// Changes the flag and the picture but not the rows; the caller has to reload the list afterwards.
void NVKMenuPanelController::setOrder(bool ascending) {
    m_list->setIsAscending(ascending);
    m_orderButton->setImageName(ascending ? "rd_catalog_ascending_normal" : "rd_catalog_descending_normal");
}

void NVKMenuPanelController::orderClick() {
    setOrder(!m_list->isAscending());
    // Saved so that viewWillAppear() finds the same order at the next opening.
    hub().saveReadingInfoCatologOrder(m_list->isAscending());
    m_list->reloadData();
}

// A shadow fades out as the list reaches its edge, and in as the list leaves it.
void NVKMenuPanelController::fadeShadow(View* shadow, EdgeStatus status) {
    // Most scroll movements leave an edge unchanged, and a fade must not start again on each of
    // them.
    if (status != EdgeStatus::Reached && status != EdgeStatus::Left)
        return;
    const bool isAtEdge = status == EdgeStatus::Reached;
    // The opposite value is set first so that the fade runs its full way, from 1 to 0 at the edge
    // and from 0 to 1 away from it.
    shadow->setAlpha(isAtEdge ? 1 : 0);
    animate(kShadowFade, [=] { shadow->setAlpha(isAtEdge ? 0 : 1); });
}

void NVKMenuPanelController::close() {
    if (!m_maskFade.isActive())
        m_actions.backButtonClick();
}

void NVKMenuPanelController::downloadBuyWifiAutoDownload() {
    // The panel may not have appeared for this book yet, so the steps of viewWillAppear() that the
    // button depends on are done here.
    followOpenBook();
    refresh();
    // Without an open book there is no button, and nothing to download.
    if (m_downloadButton && m_downloadButton->servesOpenBook())
        m_downloadButton->requestDownload(PLVDownloadSource::WifiAutoDownload);
}

// --- Fetching a missing catalogue ---

void NVKMenuPanelController::doRetryLoadCatalog(std::function<void(bool)> followUp) {
    hub().asyncLoadChapter(0, false, this, [this, followUp](const ChapterItemPtr&) {
        // Success is judged by the stored catalogue, not by the chapter handed over, which is
        // ignored.
        const bool isLoaded = hub().hasOfflineCatalog();
        if (isLoaded) {
            m_hud->dismiss();
            // The refresh comes before the follow-up, so a download that was waiting for the
            // catalogue goes on with the new options and rows in place. The follow-up is called
            // after a failure too, with false.
            refresh();
        } else {
            showRetryView();
        }
        complete(followUp, isLoaded);
    });
}

void NVKMenuPanelController::retryLoadCatalog() {
    // The retry view stays up here, so the reader can try again.
    if (!PLVNetWorkManager::isReachable())
        return PLVToastManager::showNotReachableErrorToastInView(view());

    hideRetryView();
    // The catalogue may have been stored since the retry view came up; then there is nothing to
    // fetch.
    if (hub().hasOfflineCatalog())
        return refresh();

    // The indicator shows 200 ms after the tap and the fetch starts 300 ms later, at 500 ms. Both
    // waits sit in m_retryStep, so hideRetryView() can stop either.
    m_retryStep = after(kIndicatorDelay, this, [this] {
        showLoadingView();
        m_retryStep = after(kReloadDelay, this, [this] { doRetryLoadCatalog(); });
    });
}

void NVKMenuPanelController::showLoadingView() {
    // A fetch for a panel that is not on screen runs without an indicator, and a second call
    // leaves the one showing alone.
    if (view()->superview() && !m_hud->isShowing())
        m_hud->showInView(m_card);
}

// A catalogue that is out of date still has its rows; they give way to the retry view rather than run under its text.
void NVKMenuPanelController::showRetryView() {
    const auto show = [this] {
        m_retryView->setHidden(false);
        m_list->view()->setHidden(true);
    };
    if (!m_hud->isShowing())
        return show();

    // The indicator goes first and the retry view follows after 600 ms, so the two do not overlap.
    // hideRetryView() can still cancel the wait.
    m_hud->dismiss();
    m_retryStep = after(kRetryViewDelay, this, show);
}

void NVKMenuPanelController::hideRetryView() {
    // Cancelled first, or a waiting step could bring the retry view back after it was hidden.
    m_retryStep.cancel();
    m_retryView->setHidden(true);
    m_list->view()->setHidden(false);
}

} // namespace pelio
