/*
 * Builds one page of the reader with its margin texts, and handles the arrival or failure of the
 * page image. The page maker delivers through `responseReadingPageDidLoad`: an image goes on to
 * the purchase steps, while a null image leads to a failure notice. The notice's button goes
 * through `retryLoadChapter` to `createPageAgain`, which asks the page maker for the same
 * position, and the answer comes back the same way. The data source is checked before each use
 * outside the constructor, since the page can be left without one.
 */
#include "Reader/Pages/EKOReadPageNormalViewController.h"

#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "Content/ReaderData/EKODataManager.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/Fonts.h"
#include "Platform/Ui/Label.h"
#include "Reader/Controls/EKOImageView.h"
#include "Reader/Core/EKOReadPageViewControllerDataSource.h"
#include "Reader/Pages/EKOTimeAndBatteryManager.h"
#include "Reader/Pages/PageFailureView.h"
#include "Reader/Pages/PagePurchase.h"
#include "Shared/Toast/PLVBookProgressHUD.h"
#include "Shared/Toast/PLVToastManager.h"

namespace pelio {
namespace {

constexpr double kMarginTextAlpha = 0.4;
// Long enough for the loading indicator to fade.
constexpr Duration kRetryViewDelay = 600ms;
constexpr Duration kReloadDelay = 200ms;

EKODataManager& hub() {
    return EKODataManager::sharedInstance();
}

} // namespace

QString progressText(float progress) {
    // One decimal is kept unless it is zero: 0.256 gives "25.6%" and 0.5 gives "50%". Rounding
    // comes first, so 0.9996 becomes "100.0" and is shown as "100%".
    return QString::number(progress * 100, 'f', 1).remove(".0") + '%';
}

EKOReadPageNormalViewController::EKOReadPageNormalViewController(EKOThemeManager& theme, View* background,
                                                                 ChapterItemPtr chapter,
                                                                 EKOReadPageViewControllerDataSource& dataSource)
    : EKOReadPageViewController(theme, background, std::move(chapter)), m_dataSource(&dataSource) {
    const double width = screenWidth();
    const double height = screenHeight();

    // The margins span the whole screen, above whatever `insertBelowTitle` puts in. They take no
    // touches, which would otherwise stop at this layer instead of reaching the page.
    m_margins = view()->add<View>(screenBounds());
    m_margins->setUserInteractionEnabled(false);
    m_titleLabel = addMarginLabel({20, 15, 230, 13}, "reader.title", Qt::AlignLeft);
    m_titleLabel->setMinimumScale(1);
    m_progressLabel = addMarginLabel({width - 70, height - 27, 50, 13}, "reader.progress", Qt::AlignRight);
    m_timeLabel = addMarginLabel({42, height - 27, 200, 13}, "reader.time", Qt::AlignLeft);
    m_batteryLevelView = m_margins->add<ImageView>(QRectF(20, height - 26, 17, 9));

    m_purchase = new PagePurchase(*this, &dataSource, [this] { createPageAgain(); });

    kTimeAndBatteryShouldUpdate.observe(this, [this] { updateTimeAndBattery(); });
    // The labels and the battery view have to exist by now, as both updates write to them
    // directly.
    updateMarginColors();
    updateHeaderFooters();
}

Label* EKOReadPageNormalViewController::addMarginLabel(const QRectF& frame, const QString& name,
                                                       Qt::Alignment alignment) {
    auto* label = m_margins->add<Label>(frame, QString(), appFont(12), Qt::black, alignment);
    label->setName(name);
    return label;
}

void EKOReadPageNormalViewController::insertBelowTitle(View* view) {
    this->view()->insertSubviewBelow(view, m_margins);
}

void EKOReadPageNormalViewController::showLogoView(bool show) {
    // The logo is made the first time it is wanted and afterwards only hidden or shown. Hiding it
    // before then creates nothing.
    if (show && !m_logoView) {
        auto* logo =
            m_margins->add<EKOImageView>(themeManager(), ObserveMode::Darken, QRectF(screenWidth() - 73, 15, 53, 13));
        logo->updateImageName("rd_migulogo");
        m_logoView = logo;
    }
    if (m_logoView)
        m_logoView->setHidden(!show);
}

void EKOReadPageNormalViewController::viewWillAppear(bool animated) {
    EKOReadPageViewController::viewWillAppear(animated);
    updateHeaderFooters();
}

void EKOReadPageNormalViewController::viewDidAppear(bool animated) {
    EKOReadPageViewController::viewDidAppear(animated);
    m_purchase->autoCallBatchBuyAlertOrPurchaseView(true);
    setRefreshing(false);
}

void EKOReadPageNormalViewController::updateHeaderFooters() {
    // Without a chapter, or with an unnamed one, the title keeps the text it had.
    if (const ChapterItemPtr& chapter = getCurChapterItem(); chapter && !chapter->chapterName.isEmpty())
        m_titleLabel->setText(chapter->chapterName);
    m_progressLabel->setText(progressText(getReadingProgress()->curProgress));
    updateTimeAndBattery();
}

void EKOReadPageNormalViewController::updateTimeAndBattery() {
    EKOTimeAndBatteryManager& manager = EKOTimeAndBatteryManager::sharedInstance();
    m_timeLabel->setText(manager.getTimeString());
    m_batteryLevelView->setImage(manager.getBatteryImage());
}

void EKOReadPageNormalViewController::updateMarginColors() {
    // White on a dark theme and black otherwise, at 40 percent opacity. The colors are fixed when
    // set, so each theme change has to come through here again.
    const QColor color = withAlpha(themeManager().isDarkenMode() ? Qt::white : Qt::black, kMarginTextAlpha);
    for (Label* label : {m_titleLabel, m_progressLabel, m_timeLabel})
        label->setTextColor(color);
}

void EKOReadPageNormalViewController::refreshViewForThemeChange() {
    updateMarginColors();
    m_purchase->onThemeChange();
    m_batteryLevelView->setImage(EKOTimeAndBatteryManager::sharedInstance().getBatteryImage(true));
    if (m_dataSource)
        m_dataSource->pageMaker().refreshPageViewForControllerAfterThemeChanged(*this);
}

void EKOReadPageNormalViewController::makePageTurnNegative() {
    EKOReadPageViewController::makePageTurnNegative();
    // The purchase view is faded along with the margins, as it is not one of their subviews. A
    // failure notice is removed altogether, and one still waiting to appear is cancelled.
    m_margins->setAlpha(kShowThroughAlpha);
    if (NVKPurchaseView* purchaseView = m_purchase->purchaseView())
        purchaseView->setAlpha(kShowThroughAlpha);
    hideFailure();
}

void EKOReadPageNormalViewController::responseReadingPageDidLoad(const QImage& image, PageCreateOption options) {
    // Any earlier notice, or the wait for one, ends before the new result is handled, so a late
    // timer cannot put a failure over a page that has loaded and two notices never pile up.
    hideFailure();
    updateHeaderFooters();
    EKOReadPageViewController::responseReadingPageDidLoad(image, options);
    // The updating status is cleared for a failed load as well; the purchase steps below need an
    // image.
    m_purchase->clearIsUpdaingStatus();
    if (!image.isNull()) {
        m_purchase->autoShowPurchaseView();
        m_purchase->resumePurchase(options);
        m_purchase->autoCallBatchBuyAlertOrPurchaseView(false);
    }
    // From here on the load has failed. A page turned negative shows no notice and does not report
    // an audio failure.
    if (!image.isNull() || isNegative())
        return;

    // The notice is delayed only while the loading indicator is visible on a readable book. For a
    // book that cannot be read it appears at once.
    if (hub().isBookReadable() && isLoadingViewVisible())
        m_retryViewWait = after(kRetryViewDelay, this, [this] { showFailure(); });
    else
        showFailure();

    // The audio side hears of the failure straight away, without the 600 ms that the notice may
    // wait.
    if (hub().isBookReadable() && m_dataSource && m_dataSource->isAudioBookMode())
        m_dataSource->delegate()->audioLoadFailed();
}

void EKOReadPageNormalViewController::showFailure() {
    setRefreshing(false);
    // The kind is chosen when the notice is made, not when the load failed, so a book that became
    // unreadable during the wait gets the withdrawn notice.
    const auto kind = hub().isBookReadable() ? PageFailureView::Kind::Retry : PageFailureView::Kind::Withdrawn;
    m_failureView = view()->add<PageFailureView>(themeManager(), kind, [this] { retryLoadChapter(); });
    emit lookChanged();
}

bool EKOReadPageNormalViewController::isShowingRetryView() const {
    // False during the delay before the notice too, since the view does not exist until
    // `showFailure` runs.
    return m_failureView && m_failureView->kind() == PageFailureView::Kind::Retry;
}

bool EKOReadPageNormalViewController::isShowingWithdrawnView() const {
    return m_failureView && m_failureView->kind() == PageFailureView::Kind::Withdrawn;
}

void EKOReadPageNormalViewController::hideFailure() {
    m_retryViewWait.cancel();
    // The member is emptied before the view is discarded, so the state queries above report no
    // notice from then on and a second call does nothing.
    if (m_failureView)
        std::exchange(m_failureView, nullptr)->discard();
}

void EKOReadPageNormalViewController::retryLoadChapter() {
    if (!m_dataSource)
        return;
    // A local book needs no network and is always tried again. For others, an unreachable network
    // leaves the failure notice in place, so that the retry can be tapped again later.
    if (!m_dataSource->isLocalBook() && !PLVNetWorkManager::isReachable())
        return PLVToastManager::showNotReachableErrorToastInView(view());

    hideFailure();
    // The loading indicator takes the place of a notice still standing on the page, such as the one that said the
    // network was down.
    after(kReloadDelay, this, [this] {
        // Only a toast standing in this page's own view is dismissed; one shown elsewhere stays.
        if (PLVToastManager& toasts = PLVToastManager::sharedManager();
            toasts.isVisible() && toasts.hud().superview() == view())
            PLVToastManager::dismissToast();
        showLoadingView(true);
        createPageAgain();
    });
}

void EKOReadPageNormalViewController::createPageAgain() {
    if (!m_dataSource)
        return;
    // The chapter ID is 0 when the page has no chapter. The position comes from the page's own
    // reading progress, so a retry or a finished purchase brings back the same place in the book.
    const qint64 chapterID = getCurChapterItem() ? getCurChapterItem()->chapterID : 0;
    const EKOReadingProgress& progress = *getReadingProgress();
    m_dataSource->pageMaker().createReadPageForChapter(chapterID, *this,
                                                       AtBookmark{progress.bookmarkType, progress.bookmarkPos});
}

void EKOReadPageNormalViewController::checkChargedStatusAfterUpdate() {
    m_purchase->checkChargedStatusAfterUpdate();
}

void EKOReadPageNormalViewController::setLineSentences(const QList<PageSentence>& sentences) {
    sentenceMarks().setLineSentences(sentences);
}

SentenceMarksView& EKOReadPageNormalViewController::sentenceMarks() {
    // The marks view is made at the first request and covers the whole screen. Even an empty list
    // of sentences creates it.
    if (!m_sentenceMarks)
        m_sentenceMarks = view()->add<SentenceMarksView>(screenBounds(), themeManager());
    return *m_sentenceMarks;
}

} // namespace pelio
