/*
 * Carries what the reader's pages share: a picture over a background, the chapter with the
 * progress worked out from it, and a loading indicator. A request for the chapter's indicator that
 * comes while the page is off screen is remembered and carried out in viewDidAppear.
 * responseReadingPageDidLoad ends the wait and puts the picture in place. A page made negative
 * copies another page's picture and place, and ignores loading requests.
 */
#include "Reader/Pages/EKOReadPageViewController.h"

#include "Platform/System/Resources.h"
#include "Platform/Ui/ImageView.h"
#include "Reader/Theme/EKOThemeManager.h"
#include "Shared/Toast/PLVBookProgressHUD.h"

namespace pelio {
namespace {

constexpr double kEndOfBook = 0.99999;
constexpr int kProgressSteps = 1000;

} // namespace

float progressOfPage(const EKOChapterItem& chapter, qint64 pageIndex) {
    const bool isPlaced = pageIndex >= 0 && chapter.pageCount > 0;
    const bool isChapterEnd = isPlaced ? pageIndex + 1 >= chapter.pageCount : pageIndex == -1 || chapter.pageCount == 0;

    double progress = chapter.startProgress;
    if (isChapterEnd && chapter.endProgress > kEndOfBook)
        progress = chapter.endProgress;
    else if (isPlaced)
        progress += (chapter.endProgress - chapter.startProgress) * pageIndex / chapter.pageCount;

    // Adding a half before the cut rounds to the nearest step: 0.1234 becomes 123 steps, so 0.123.
    // A start at 0 is raised to 0.001.
    const int steps = std::clamp(static_cast<int>(progress * kProgressSteps + 0.5), 1, kProgressSteps);
    return static_cast<float>(steps) / kProgressSteps;
}

EKOReadPageViewController::EKOReadPageViewController(EKOThemeManager& theme, View* background, ChapterItemPtr chapter)
    : m_theme(theme), m_chapter(std::move(chapter)) {
    setView(new NVKReadPageView(screenBounds()));
    view()->addSubview(background);
    m_pageView = view()->add<ImageView>(screenBounds());
    m_pageView->setHidden(true);

    theme.observe(ObserveMode::Style, this, [this] { refreshViewForThemeChange(); });
    updateProgress();
}

void EKOReadPageViewController::replaceChapterItem(const ChapterItemPtr& chapter) {
    if (!chapter)
        return;
    m_chapter = chapter;
    updateProgress();
}

void EKOReadPageViewController::updateProgress() {
    if (m_chapter)
        m_progress->curProgress = progressOfPage(*m_chapter, m_progress->pageIndex);
}

void EKOReadPageViewController::showLoadingView(bool show) {
    if (m_isNegative)
        return;
    // Stored before the attempt, because doShowLoadingView shows nothing while the view has no
    // superview.
    m_shouldShowLoading = show;
    doShowLoadingView(show, "StringReadPageToastLoadingChapter");
}

void EKOReadPageViewController::showLoadingBatchView(bool show) {
    if (m_isNegative)
        return;
    // m_shouldShowLoading stays as it was, so a batch request made off screen is not repeated
    // later.
    doShowLoadingView(show, "StringToastLoadingBatchInfo");
}

void EKOReadPageViewController::autoShowLoadingView() {
    if (m_shouldShowLoading)
        doShowLoadingView(true, "StringReadPageToastLoadingChapter");
}

void EKOReadPageViewController::doShowLoadingView(bool show, const char* textKey) {
    if (!show) {
        if (m_hud)
            m_hud->dismiss();
        return;
    }
    if (!view()->superview())
        return;
    if (!m_hud)
        m_hud = new PLVBookProgressHUD(PLVToastMark::Loading, this);
    m_hud->setText(localized(textKey));
    m_hud->showInView(view());
}

bool EKOReadPageViewController::isLoadingViewVisible() const {
    return m_hud && m_hud->isShowing();
}

void EKOReadPageViewController::viewDidAppear(bool animated) {
    TurnablePage::viewDidAppear(animated);
    if (!isLoadingViewVisible())
        autoShowLoadingView();
}

void EKOReadPageViewController::responseReadingPageDidLoad(const QImage& image, PageCreateOption) {
    // Set after a failure too: it tells that an answer came, not that there is a picture.
    m_hadLoadedFinish = true;
    showLoadingView(false);
    if (!image.isNull())
        setPageImage(image);
}

bool EKOReadPageViewController::hasPageImage() const {
    return !m_pageView->isHidden();
}

void EKOReadPageViewController::setPageImage(const QImage& image) {
    m_pageView->setImage(image);
    m_pageView->setHidden(image.isNull());
    emit lookChanged();
}

void EKOReadPageViewController::makePageTurnNegative() {
    m_isNegative = true;
    // A request still pending must be dropped here, or viewDidAppear would show the indicator on
    // the back.
    m_shouldShowLoading = false;
    view()->setScale(-1, 1);
    m_pageView->setAlpha(kShowThroughAlpha);
}

// The back has a header and a footer of its own, so the text is all that it needs of the front.
void EKOReadPageViewController::copyNegativePageViewFrom(EKOReadPageViewController& page) {
    makePageTurnNegative();
    setPageImage(page.m_pageView->image());
    m_chapter = page.m_chapter;
    // The progress is copied by value, unlike the chapter, so the front's later moves do not reach
    // the back.
    copyReadProgress(*page.m_progress);
}

} // namespace pelio
