/*
 * Opens a book and feeds the page turner with the pages before and after the one shown, and
 * answers taps and presses on it. A turn first passes canTurnFrom, then picks the neighbour by
 * page index, or by the catalogue at a chapter's edge. startPage builds that page, notes its
 * position and hands it to the page maker, which shares the typesetter with this class. With page
 * curl each sheet has a front and a negative back, so the two sides take turns in both directions.
 * When opening fails, neither typesetter nor page maker exists, and the error code must be checked
 * before anything that uses them.
 */
#include "Reader/Core/EKOReadPageViewControllerDataSource.h"

#include "Content/ReaderData/EKODataManager.h"
#include "Reader/Core/BookTypesetter.h"
#include "Reader/Core/LocalBookSource.h"
#include "Reader/Engine/EKOReadEngine.h"
#include "Reader/Pages/EKOReadPageNormalViewController.h"
#include "Reader/Pages/EKOTimeAndBatteryManager.h"
#include "Reader/Pages/NVKLastPageViewController.h"

#include <QFile>

#include <thread>

namespace pelio {
namespace {

// The front of the sheet that comes into view is asked for right after its back, and matters more.
constexpr Duration kBackSideDelay = 20ms;
// The last page of a chapter is found only by laying the chapter out. When its front is asked for, the sheet is about
// to lift: a moment's grace lets the worker get its picture ready first.
constexpr auto kLastPageGrace = 100ms;
// A page that a link leads to, before its place in the chapter is known.
constexpr qint64 kUnplacedPage = -2;

EKODataManager& hub() {
    return EKODataManager::sharedInstance();
}

// The turner only ever holds the pages that it was given here.
EKOReadPageViewController& readPage(TurnablePage& page) {
    return static_cast<EKOReadPageViewController&>(page);
}

bool isDoubleSided(const PageViewController& turner) {
    return turner.transitionStyle() == PageViewController::TransitionStyle::PageCurl;
}

EKOBook::PageObject objectAt(const EKOBook& book, const EKOReadPageViewController& page, QPointF point) {
    const ChapterItemPtr& chapter = page.getCurChapterItem();
    // Previews and pages without a picture have no objects to hit. The point is scaled up to
    // device pixels for the lookup: at a scale of 2, (100, 50) is looked up as (200, 100).
    if (!chapter || chapter->previewMode || !page.hasPageImage())
        return {};
    return book.getObjectInfoByPos(point * screenScale(), chapter->chapterIndex, page.getReadingProgress()->pageIndex);
}

// Of the screen's area, which a picture must cover to count as the page itself.
constexpr double kFillingShare = 0.5;

// On a screen of 400 by 800, a picture of 400 by 400 has exactly half the area and already counts
// as filling.
bool fillsThePage(const QRectF& frame) {
    const QSizeF screen = screenBounds().size();
    return frame.width() * frame.height() >= kFillingShare * screen.width() * screen.height();
}

QImage pictureOf(const EKOBook& book, const EKOBook::PageObject& object) {
    if (QFile::exists(object.imageFile))
        return QImage(object.imageFile);
    return QImage::fromData(book.getObjectRawData(object.imageEntry));
}

// The engine's rectangle is in device pixels, so it is divided by the scale, the reverse of
// objectAt. A picture that cannot be decoded leaves the tap unused.
PageTapResult pictureTap(const EKOBook& book, const EKOBook::PageObject& object) {
    const QImage picture = pictureOf(book, object);
    if (picture.isNull())
        return {};
    const QRectF pixels = object.imageRect;
    return {.used = true,
            .picture = picture,
            .pictureFrame = QRectF(pixels.topLeft() / screenScale(), pixels.size() / screenScale())};
}

} // namespace

EKOReadPageViewControllerDataSource::EKOReadPageViewControllerDataSource(const EKOBookItem& book, Delegate* delegate)
    : m_delegate(delegate) {
    // The pages' footers show its clock and battery.
    EKOTimeAndBatteryManager::sharedInstance();
    EKOReadEngine& engine = EKOReadEngine::sharedInstance();
    if (book.hasOptionSet(EKOBookOption::LocalFile)) {
        const auto opened = engine.openBookByFilePath(book.localPath, book.bookName);
        if (!opened) {
            m_openErrorCode = opened.error().code;
            return;
        }
        // The typesetter comes first because the local source here and the page maker below both
        // hold on to it.
        m_typesetter = std::make_shared<BookTypesetter>(*opened, true);
        m_localSource = std::make_unique<LocalBookSource>(book.bookID, m_typesetter);
        m_updateStatus = BookUpdateStatus::Updated;
    } else {
        const auto opened = engine.openOnlineBook(book.chapterCount);
        if (!opened) {
            // The online opening gives no code of its own; any negative value makes canTurnFrom
            // refuse.
            m_openErrorCode = -1;
            return;
        }
        m_typesetter = std::make_shared<BookTypesetter>(opened, false);
        m_isMigu = book.hasOptionSet(EKOBookOption::Partner);
    }
    m_pageMaker = std::make_unique<PageMaker>(*this, m_typesetter);
}

EKOReadPageViewControllerDataSource::~EKOReadPageViewControllerDataSource() {
    // It may be the page that the closing animation is about to show.
    if (m_recommendPage) {
        // The page is a child of this object and would be deleted along with it. Detached, it
        // lives on until the event loop runs the deferred deletion.
        m_recommendPage->setParent(nullptr);
        m_recommendPage->deleteLater();
    }
}

qint64 EKOReadPageViewControllerDataSource::localChapterCountOrErrCode() const {
    // Only a local book that opened has a source. An online book always gives the stored code
    // here, never a chapter count.
    return m_localSource ? m_localSource->chapterCountOrErrorCode() : m_openErrorCode;
}

QString EKOReadPageViewControllerDataSource::getBookTitle() const {
    return m_typesetter->book().getMetaData().title;
}

EKOReadPageNormalViewController*
EKOReadPageViewControllerDataSource::getPageViewControllerForChapter(const ChapterItemPtr& chapter) {
    auto* page = new EKOReadPageNormalViewController(delegate()->getThemeManager(), delegate()->backgroundView(),
                                                     chapter, *this);
    page->showLogoView(m_isMigu);
    return page;
}

EKOReadPageViewController*
EKOReadPageViewControllerDataSource::getBookRecommendPageViewControllerForChapter(const ChapterItemPtr& chapter,
                                                                                  qint64 pageIndex) {
    if (isLocalBook())
        return nullptr;

    // One such page is kept and reused while the chapter stays the same. For another chapter the
    // pointer is cleared at once but the old page is deleted later, since it may still be in use
    // further up the call stack.
    if (m_recommendPage && m_recommendPage->getCurChapterItem()->chapterID != chapter->chapterID)
        std::exchange(m_recommendPage, nullptr)->deleteLater();
    if (!m_recommendPage) {
        m_recommendPage = new NVKLastPageViewController(delegate()->getThemeManager(), chapter);
        m_recommendPage->setParent(this);
    }
    m_recommendPage->getReadingProgress()->curProgress = 1;
    // Set on each call, because a page made ahead by preloadChapter carries index 0 until
    // pageAfter asks for it with the real one.
    m_recommendPage->getReadingProgress()->pageIndex = pageIndex;
    return m_recommendPage;
}

// --- Turning ---

TurnablePage* EKOReadPageViewControllerDataSource::viewControllerBefore(const PageViewController& turner,
                                                                        TurnablePage& page) {
    return pageBefore(readPage(page), isDoubleSided(turner));
}

TurnablePage* EKOReadPageViewControllerDataSource::viewControllerAfter(const PageViewController& turner,
                                                                       TurnablePage& page) {
    return pageAfter(readPage(page), isDoubleSided(turner));
}

void EKOReadPageViewControllerDataSource::didFinishAnimating(PageViewController& turner, bool finished,
                                                             bool completed) {
    // Cleared before the delegate is told, so that a turn it starts from within that call is not
    // refused as Animating. An animation that finished without completing the turn is reported
    // too, with completed false.
    m_isPageAnimating = false;
    if ((finished || completed) && turner.shownPage())
        delegate()->pageViewControllerChangeFinished(readPage(*turner.shownPage()), completed,
                                                     PageChangeOperation::UserTurn);
}

// The nullptr_t result lets a caller report the reason and return a null page in one statement,
// whatever its pointer type.
std::nullptr_t EKOReadPageViewControllerDataSource::refuse(NoPageReason reason) const {
    delegate()->pageViewControllerWillShowNull(reason);
    return nullptr;
}

bool EKOReadPageViewControllerDataSource::canTurnFrom(const EKOReadPageViewController& page) {
    delegate()->clearPageState();

    // Until a book file has been read for the first time, the page does not know where in its chapter it is.
    const bool isUnplaced = isLocalBook() && !page.hadLoadedFinish() && !page.isNegative();
    // A refused turn reports one reason only, and a running animation goes before the others. The
    // page state has been cleared by then, even if the turn is refused.
    if (m_isPageAnimating)
        refuse(NoPageReason::Animating);
    else if (localChapterCountOrErrCode() < 0 || !hub().hasOfflineCatalog() || !page.getCurChapterItem() || isUnplaced)
        refuse(NoPageReason::Unavailable);
    else
        return true;
    return false;
}

// With page curl, going back from the front of page 5 gives the back of page 4, and from there the
// front of page 4. Without it, page 5 leads straight to page 4.
EKOReadPageViewController* EKOReadPageViewControllerDataSource::pageBefore(EKOReadPageViewController& page,
                                                                           bool doubleSided) {
    if (!canTurnFrom(page))
        return nullptr;

    const ChapterItemPtr chapter = page.getCurChapterItem();
    const qint64 pageIndex = page.getReadingProgress()->pageIndex;
    if (page.isNegative()) {
        EKOReadPageViewController* front = startPage(chapter, pageIndex);
        // This blocks the calling thread, so it is kept to the last page of a chapter under page
        // curl. It comes after startPage, as the wait is of use only once the page has been
        // requested.
        if (pageIndex == AtPage::kLast && doubleSided)
            std::this_thread::sleep_for(kLastPageGrace);
        // The back makes its own picture a little later. A sheet that is lifted at once shows its back from the
        // first frame, so until then the back shows through what the front has already.
        if (!page.hasPageImage() && front->hasPageImage())
            page.copyNegativePageViewFrom(*front);
        return front;
    }
    // This page carries the index of the chapter's last page, so the step below would go one too
    // far: after ten pages its index is 9, and page 8 would open instead of 9.
    if (page.pageType() == PageType::Last)
        return startPage(chapter, AtPage::kLast, doubleSided);

    if (pageIndex > 0) {
        EKOReadPageViewController* previousPage = startPage(chapter, pageIndex - 1, doubleSided);
        // The page handed out here is page 0, so the next turn back leaves the chapter. The first
        // chapter has nothing before it to prepare.
        if (pageIndex == 1 && chapter->chapterIndex > 0)
            preloadChapter(chapter, -1);
        return previousPage;
    }

    const ChapterItemPtr previous = hub().previousChapter(chapter->chapterID);
    if (!previous)
        return refuse(NoPageReason::BeforeStart);

    // The previous chapter's page count may not be known yet, so the page is asked for as the last
    // one, not by number.
    EKOReadPageViewController* previousPage = startPage(previous, AtPage::kLast, doubleSided);
    hub().preLoadChapterContentByChapterIndex(previous->chapterIndex, false, true);
    // A chapter with a single page never reaches the preload at index 1 above, so for a preview
    // the chapter beyond it is prepared right away.
    if (isInPreviewState(*previous))
        preloadChapter(previous, -1);
    return previousPage;
}

EKOReadPageViewController* EKOReadPageViewControllerDataSource::pageAfter(EKOReadPageViewController& page,
                                                                          bool doubleSided) {
    if (!canTurnFrom(page))
        return nullptr;
    if (page.pageType() == PageType::Last)
        return refuse(NoPageReason::AfterEnd);

    const ChapterItemPtr chapter = page.getCurChapterItem();
    // Going forward, the front of page 4 is followed by its own back, then by the front of page 5.
    // The back takes over what the front already has, so nothing is requested from the page maker.
    // The next turn starts from the back's index, which must therefore match the front's.
    if (doubleSided && !page.isNegative()) {
        EKOReadPageViewController* back = getPageViewControllerForChapter(chapter);
        back->copyNegativePageViewFrom(page);
        return back;
    }

    const qint64 pageIndex = page.getReadingProgress()->pageIndex;
    if (pageIndex + 1 < chapter->pageCount) {
        EKOReadPageViewController* nextPage = startPage(chapter, pageIndex + 1);
        // In a chapter of ten pages this holds from index 8 on: page 9, the last, is being handed
        // out, and the next turn will need the following chapter.
        if (pageIndex + 2 >= chapter->pageCount)
            preloadChapter(chapter, 1);
        return nextPage;
    }

    const ChapterItemPtr next = hub().nextChapter(chapter->chapterID);
    if (!next) {
        EKOReadPageViewController* lastPage = getBookRecommendPageViewControllerForChapter(chapter, pageIndex);
        // Local books have no closing page, so for them the end of the last chapter is refused.
        return lastPage ? lastPage : refuse(NoPageReason::AfterEnd);
    }

    EKOReadPageViewController* nextPage = startPage(next, 0);
    hub().preLoadChapterContentByChapterIndex(next->chapterIndex, true, false);
    if (isInPreviewState(*next))
        preloadChapter(next, 1);
    return nextPage;
}

// Close to the end of an online book, the page that follows its last chapter is made ahead too.
void EKOReadPageViewControllerDataSource::preloadChapter(const ChapterItemPtr& chapter, int offset) {
    if (!hub().hasOfflineCatalog())
        return;
    // With ten chapters this holds from chapter index 8 on. A page that exists already is left
    // alone, since asking on behalf of another chapter would replace it.
    if (!isLocalBook() && !m_recommendPage && chapter->chapterIndex + 2 >= hub().getChapterCount())
        getBookRecommendPageViewControllerForChapter(chapter, 0);
    m_pageMaker->preloadChapter(*chapter, offset);
}

EKOReadPageViewController* EKOReadPageViewControllerDataSource::startPage(const ChapterItemPtr& chapter,
                                                                          qint64 pageIndex, bool negative) {
    EKOReadPageViewController* page = getPageViewControllerForChapter(chapter);
    updateReadingProgress(*page, pageIndex);

    // The call may run after a delay, when the page maker may be gone, hence the guarded pointer.
    // The page is captured bare, so the delayed call must not outlive it.
    const auto create = [pageMaker = QPointer(m_pageMaker.get()), page, id = chapter->chapterID, pageIndex] {
        if (pageMaker)
            pageMaker->createReadPageForChapter(id, *page, AtPage{pageIndex});
    };
    if (negative) {
        // Marked before it is returned, because pageBefore and pageAfter tell the two sides of a
        // sheet apart by this. A back never shows the loading view or notifies the audio player;
        // its front does that.
        page->makePageTurnNegative();
        after(kBackSideDelay, page, create);
        return page;
    }

    if (!hub().isOfflineChapterIncludeProbation(chapter->chapterID)) {
        // The loading view goes up before the request, so that a page filled at once is not
        // covered by it afterwards.
        page->showLoadingView(true);
        if (m_isAudioBookMode)
            delegate()->audioShowLoading();
    }
    create();
    return page;
}

void EKOReadPageViewControllerDataSource::updateReadingProgress(EKOReadPageViewController& page,
                                                                qint64 pageIndex) const {
    EKOReadingProgress& progress = *page.getReadingProgress();
    progress.pageIndex = pageIndex;
    // The index may be a marker such as kLast or kUnplacedPage instead of a real page. Without a
    // bookmark for it, the earlier bookmark values stay as they were.
    if (const auto bookmark =
            m_typesetter->book().getBookMarkObject(page.getCurChapterItem()->chapterIndex, pageIndex)) {
        progress.bookmarkType = bookmark->kind;
        progress.bookmarkPos = bookmark->offset;
    }
    page.updateProgress();
}

// --- Taps ---

ChapterItemPtr EKOReadPageViewControllerDataSource::linkedChapter(const QString& link) const {
    // Links are followed in local books only, since online books have no local source.
    if (link.isEmpty() || !m_localSource)
        return nullptr;
    return m_localSource->paginateLocalChapter(m_typesetter->book().getChapterIndexByURI(link));
}

bool EKOReadPageViewControllerDataSource::claimsTap(TurnablePage& page, QPointF point) {
    // Uses the same lookup as tapGestureAtPoint, so a tap is claimed just when a link there leads
    // to a chapter. Turn zones and pictures claim nothing.
    return linkedChapter(objectAt(m_typesetter->book(), readPage(page), point).link) != nullptr;
}

PageTapResult EKOReadPageViewControllerDataSource::tapGestureAtPoint(const PageViewController& turner, QPointF point) {
    if (!turner.shownPage())
        return {};
    EKOReadPageViewController& shown = readPage(*turner.shownPage());
    const EKOBook::PageObject object = objectAt(m_typesetter->book(), shown, point);

    // A link wins over a turn zone, and a turn zone over a picture, so a picture near the edge
    // still turns the page.
    if (const ChapterItemPtr chapter = linkedChapter(object.link)) {
        EKOReadPageViewController* page = getPageViewControllerForChapter(chapter);
        updateReadingProgress(*page, kUnplacedPage);
        m_pageMaker->createReadPageForChapter(chapter->chapterID, *page, AtUri{object.link});
        return {.used = true, .page = page};
    }

    if (const auto direction = PageViewController::tapZoneAt(point)) {
        // Under page curl the tap is used up but no page is given. Otherwise a refused turn also
        // counts as used, with a null page.
        if (isDoubleSided(turner))
            return {.used = true};
        const bool forward = direction == TurnDirection::Forward;
        return {.used = true, .page = forward ? pageAfter(shown, false) : pageBefore(shown, false)};
    }

    // A picture that is the whole page, such as a cover, would leave no place to call up the menu.
    PageTapResult picture = pictureTap(m_typesetter->book(), object);
    // A result without a picture has an empty frame, which never fills the page, so it passes
    // through as unused.
    return fillsThePage(picture.pictureFrame) ? PageTapResult{} : picture;
}

PageTapResult EKOReadPageViewControllerDataSource::pressGestureAtPoint(const PageViewController& turner,
                                                                       QPointF point) {
    if (!turner.shownPage())
        return {};
    // A press skips links, turn zones and the size check, so a picture that fills the page, which
    // a tap leaves alone, can still be opened this way.
    return pictureTap(m_typesetter->book(), objectAt(m_typesetter->book(), readPage(*turner.shownPage()), point));
}

} // namespace pelio
