#include "Reader/Core/PageMaker.h"

#include "Content/PartnerContent.h"
#include "Content/ReaderData/EKODataManager.h"
#include "Platform/Ui/Screen.h"
#include "Reader/Core/BookTypesetter.h"
#include "Reader/Core/EKOReadPageViewControllerDataSource.h"
#include "Reader/Pages/EKOReadPageViewController.h"

#include <QQuickWindow>

namespace pelio {
namespace {

EKODataManager& hub() {
    return EKODataManager::sharedInstance();
}

void fail(EKOReadPageViewController& page, const ChapterItemPtr& chapter,
          PageCreateOption options = PageCreateOption::None) {
    page.replaceChapterItem(chapter);
    page.responseReadingPageDidLoad({}, options);
}

// The page remembers what was asked for, so that its retry button asks again.
void failToFind(EKOReadPageViewController& page, qint64 chapterID) {
    if (const ChapterItemPtr& chapter = page.getCurChapterItem())
        chapter->chapterID = chapterID;
    page.responseReadingPageDidLoad({});
}

} // namespace

bool isInPreviewState(const EKOChapterItem& chapter) {
    return chapter.shouldUserPay && !chapter.isDownloaded();
}

PageMaker::PageMaker(EKOReadPageViewControllerDataSource& source, std::shared_ptr<BookTypesetter> typesetter)
    : m_source(source), m_typesetter(std::move(typesetter)) {}

void PageMaker::createReadPageForChapter(qint64 chapterID, EKOReadPageViewController& page, const PageTarget& target) {
    const ChapterItemPtr& reading = hub().readingChapter;
    m_typesetter->setReadingChapterIndex(reading ? reading->chapterIndex : BookTypesetter::kNoChapter);

    if (!hub().hasOfflineCatalog() || (chapterID == 0 && !m_source.isLocalBook()))
        lookUpChapterAndCreate(chapterID, page, target);
    else
        createFromCatalog(chapterID, page, target);
}

void PageMaker::lookUpChapterAndCreate(qint64 chapterID, EKOReadPageViewController& page, const PageTarget& target) {
    hub().asyncLoadChapter(chapterID, false, this,
                           [this, chapterID, page = QPointer(&page), target](const ChapterItemPtr& chapter) {
                               if (!page)
                                   return;
                               if (chapter && chapter->chapterID != 0 && hub().hasOfflineCatalog())
                                   createFromCatalog(chapter->chapterID, *page, target);
                               else
                                   failToFind(*page, chapterID);
                           });
}

void PageMaker::createFromCatalog(qint64 chapterID, EKOReadPageViewController& page, const PageTarget& target) {
    const ChapterItemPtr reading = hub().readingChapter;
    const bool isReadingIt = reading && reading->chapterID == chapterID && !reading->chapterName.isEmpty();
    const ChapterItemPtr chapter = isReadingIt ? reading : hub().chapterByID(chapterID);
    if (!chapter)
        return failToFind(page, chapterID);

    chapter->previewMode = isInPreviewState(*chapter);
    if (!m_source.isMigu() && deliverIfPaginated(chapter, page, target))
        return;

    if (auto* delegate = m_source.delegate(); delegate && m_source.updateStatus() == BookUpdateStatus::NotUpdated)
        delegate->doUpdateBookDataAndCheckStatus();
    if (m_source.isMigu() && canUseCachedPagination(*chapter) && deliverIfPaginated(chapter, page, target))
        return;

    loadText(chapter->chapterID, [this, chapter, previewMode = chapter->previewMode, page = QPointer(&page),
                                  target](const std::optional<QString>& text) {
        // The chapter has turned from its preview to the whole (or back) meanwhile, and the later request for its
        // other text is on its way: this text must not be set as that one.
        if (chapter->previewMode != previewMode)
            return;
        if (text)
            takePartnerAnswer(*chapter, *text);
        if (page && text)
            paginateAndCreate(chapter, *text, *page, target);
        else if (page)
            fail(*page, chapter);
    });
}

void PageMaker::loadText(qint64 chapterID, std::function<void(const std::optional<QString>&)> completion) {
    // The engine reads a book file itself.
    if (m_source.isLocalBook())
        return completion(QString());

    hub().asynLoadChapterContent(chapterID, this, [completion](const ChapterContent& content) {
        completion(content.succeeded() ? std::optional(content.text) : std::nullopt);
    });
}

// The partner keeps the account of what was bought, and its answer decides: a chapter that comes whole is read in
// full, whatever the catalogue said when it was asked for. So the chapters after a whole-book purchase open at once.
void PageMaker::takePartnerAnswer(EKOChapterItem& chapter, const QString& text) const {
    if (!m_source.isMigu() || !chapter.previewMode || PartnerContent::mustStillBeBought(text))
        return;
    chapter.previewMode = false;
    chapter.shouldUserPay = false;
}

// A partner's chapter of one page may be the stand-in for a chapter that had to be bought.
bool PageMaker::canUseCachedPagination(const EKOChapterItem& chapter) const {
    const auto cached = m_typesetter->getCachedChapterItem(chapter.chapterIndex);
    return cached && cached->pageCount > 1 && chapter.isDownloaded();
}

void PageMaker::paginateAndCreate(const ChapterItemPtr& chapter, const QString& content,
                                  EKOReadPageViewController& page, const PageTarget& target) {
    const auto prepare = [weakTypesetter = std::weak_ptr(m_typesetter), item = *chapter, content, target] {
        const auto typesetter = weakTypesetter.lock();
        if (!typesetter || typesetter->paginateForChapter(item, content) == 0)
            return false;
        typesetter->page(item, target);
        return true;
    };

    // The page is taken from the cache only once this thread has the word, so that a change of theme or size in
    // between cannot make it stale. Such a change may have emptied the cache, and then the work starts over.
    BookTypesetter::queue().run(prepare, this, [this, chapter, page = QPointer(&page), target](bool hasPages) {
        if (!page)
            return;
        if (!hasPages) {
            chapter->pageCount = 0;
            fail(*page, chapter, std::exchange(m_createPageOptions, PageCreateOption::None));
        } else if (!deliverIfPaginated(chapter, *page, target)) {
            createFromCatalog(chapter->chapterID, *page, target);
        }
    });
}

bool PageMaker::deliverIfPaginated(const ChapterItemPtr& chapter, EKOReadPageViewController& page,
                                   const PageTarget& target) {
    const std::optional<TypesetPage> typeset = m_typesetter->page(*chapter, target);
    if (!typeset)
        return false;

    chapter->pageCount = typeset->chapter.pageCount;
    chapter->words = typeset->chapter.words;

    EKOReadingProgress& progress = *page.getReadingProgress();
    progress.pageIndex = typeset->pageIndex;
    progress.bookmarkType = typeset->bookmark.type;
    progress.bookmarkPos = typeset->bookmark.position;
    page.replaceChapterItem(chapter);

    renderNeighbours(*chapter, typeset->pageIndex);
    if (m_source.isAudioBookMode())
        handOverSentences(page, *typeset);
    page.responseReadingPageDidLoad(typeset->image, std::exchange(m_createPageOptions, PageCreateOption::None));
    if (auto* delegate = m_source.delegate())
        delegate->realDoCreateReadPageFinish(page);
    return true;
}

// The pages on either side are drawn at the same time, so that a turn either way finds its page ready. A preview has no
// neighbours: its one page is all there is.
//
// Those beside the book's first page are made once it is on screen: before, they would only hold its frame back and
// add two pictures of a page to the memory that the first page takes. A turn meanwhile makes its page itself.
void PageMaker::renderNeighbours(const EKOChapterItem& chapter, qint64 pageIndex) {
    if (chapter.previewMode)
        return;
    if (m_neighboursWait == NeighboursWait::ForFirstPage) {
        m_neighboursWait = NeighboursWait::ForItsFrame;
        QObject::connect(
            &Screen::sharedInstance().quickWindow(), &QQuickWindow::frameSwapped, this,
            [this, chapter, pageIndex] {
                m_neighboursWait = NeighboursWait::No;
                renderNeighbours(chapter, pageIndex);
            },
            Qt::SingleShotConnection);
    }
    if (m_neighboursWait != NeighboursWait::No)
        return;
    for (const qint64 neighbour : {pageIndex + 1, pageIndex - 1}) {
        if (neighbour < 0)
            continue;
        BookTypesetter::neighbourQueue().run([weakTypesetter = std::weak_ptr(m_typesetter), chapter, neighbour] {
            if (const auto typesetter = weakTypesetter.lock())
                typesetter->prerender(chapter, neighbour);
        });
    }
}

void PageMaker::handOverSentences(EKOReadPageViewController& page, const TypesetPage& typeset) const {
    const QTransform toPoints = QTransform::fromScale(1 / screenScale(), 1 / screenScale());
    const auto found = m_typesetter->book().getSentencesForChapter(typeset.chapter.chapterIndex, typeset.pageIndex,
                                                                   m_typesetter->pageSize());
    QList<PageSentence> sentences;
    for (const EKOBook::Sentence& sentence : found) {
        sentences.append({.text = sentence.text});
        for (const QRect& line : sentence.lines)
            sentences.last().lines.append(toPoints.mapRect(QRectF(line)));
    }
    page.setLineSentences(sentences);
}

void PageMaker::preloadChapter(const EKOChapterItem& chapter, int offset) {
    const qint64 index = chapter.chapterIndex + offset;
    if (!hub().hasOfflineCatalog() || m_typesetter->getCachedChapterItem(index))
        return;
    const ChapterItemPtr neighbour = hub().noCacheChapterByIndex(index);
    if (!neighbour)
        return;

    loadText(neighbour->chapterID, [this, neighbour, offset](const std::optional<QString>& text) {
        neighbour->previewMode = isInPreviewState(*neighbour);
        if (!text)
            return;
        takePartnerAnswer(*neighbour, *text);
        preload(*neighbour, *text, AtPage{offset > 0 ? 0 : AtPage::kLast});
    });
}

void PageMaker::preload(const EKOChapterItem& chapter, const QString& content, AtPage target) {
    BookTypesetter::queue().run([weakTypesetter = std::weak_ptr(m_typesetter), chapter, content, target] {
        const auto typesetter = weakTypesetter.lock();
        if (typesetter && typesetter->paginateForChapter(chapter, content) > 0)
            typesetter->page(chapter, target);
    });
}

qint64 PageMaker::clearAllAndRepaginateCurrent() {
    const ChapterItemPtr chapter = hub().readingChapter;
    if (!chapter)
        return m_typesetter->clearAllAndRepaginate(nullptr);

    EKOChapterItem reading = *chapter;
    reading.previewMode = isInPreviewState(*chapter);
    chapter->pageCount = m_typesetter->clearAllAndRepaginate(&reading);
    return chapter->pageCount;
}

void PageMaker::clearAllPaginatedData() {
    m_typesetter->clearAllPaginatedData();
}

void PageMaker::refreshPageViewForControllerAfterThemeChanged(EKOReadPageViewController& page) {
    m_typesetter->clearRenderedPages();

    const ChapterItemPtr& chapter = page.getCurChapterItem();
    if (!chapter || !page.hasPageImage())
        return;
    if (const auto typeset = m_typesetter->page(*chapter, AtPage{page.getReadingProgress()->pageIndex})) {
        page.setPageImage(typeset->image);
        renderNeighbours(*chapter, typeset->pageIndex);
    }
}

} // namespace pelio
