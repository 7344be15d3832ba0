#pragma once

#include "Content/ReaderData/ReaderRecords.h"
#include "Reader/Core/EKOReadPageViewControllerDataSourceDelegate.h"
#include "Reader/Core/PageMaker.h"
#include "Reader/Turning/PageViewController.h"

namespace pelio {

class EKOReadPageNormalViewController;
class LocalBookSource;

enum class BookUpdateStatus { NotUpdated = 0, Updating = 1, Updated = 2 };

// What a tap on the page led to. At most one of the page and the picture is set.
struct PageTapResult {
    bool used = false;
    EKOReadPageViewController* page = nullptr; // to be shown next
    QImage picture;                            // to be shown large
    QRectF pictureFrame;                       // where it lies on the page
};

// Serves one opening of one book: decides which page follows which, makes the pages and answers taps on them.
class EKOReadPageViewControllerDataSource : public PageViewControllerDataSource {
public:
    using Delegate = EKOReadPageViewControllerDataSourceDelegate;

    // Ask `isOpen` afterwards: nothing else but the error code may be used when the book could not be opened.
    EKOReadPageViewControllerDataSource(const EKOBookItem& book, Delegate* delegate);
    ~EKOReadPageViewControllerDataSource() override;

    bool isOpen() const { return m_pageMaker != nullptr; }
    // A local book's chapter count (0 until a text file has been split), else 0, or the engine's negative code.
    qint64 localChapterCountOrErrCode() const;
    // The title that the book gives itself.
    QString getBookTitle() const;

    Delegate* delegate() const { return m_delegate.get(); }
    PageMaker& pageMaker() const { return *m_pageMaker; }
    BookTypesetter& typesetter() const { return *m_typesetter; }
    // Null for an online book.
    LocalBookSource* localSource() const { return m_localSource.get(); }

    bool isLocalBook() const { return m_localSource != nullptr; }
    bool isMigu() const { return m_isMigu; }
    bool isPageAnimating() const { return m_isPageAnimating; }
    // Pages made in this mode also get their sentences.
    bool isAudioBookMode() const { return m_isAudioBookMode; }
    void setAudioBookMode(bool enabled) { m_isAudioBookMode = enabled; }
    BookUpdateStatus updateStatus() const { return m_updateStatus; }
    void setUpdateStatus(BookUpdateStatus status) { m_updateStatus = status; }

    // A new, still empty page, for the caller to own and the page maker to fill.
    EKOReadPageNormalViewController* getPageViewControllerForChapter(const ChapterItemPtr& chapter);

    // Links come first, then the outer fifths of the screen, then pictures that leave some of the page free.
    PageTapResult tapGestureAtPoint(const PageViewController& turner, QPointF point);
    // Any picture, however large.
    PageTapResult pressGestureAtPoint(const PageViewController& turner, QPointF point);

    TurnablePage* viewControllerBefore(const PageViewController& turner, TurnablePage& page) override;
    TurnablePage* viewControllerAfter(const PageViewController& turner, TurnablePage& page) override;
    void willTransition() override { m_isPageAnimating = true; }
    void didFinishAnimating(PageViewController& turner, bool finished, bool completed) override;
    bool claimsTap(TurnablePage& page, QPointF point) override;

private:
    EKOReadPageViewController* pageBefore(EKOReadPageViewController& page, bool doubleSided);
    EKOReadPageViewController* pageAfter(EKOReadPageViewController& page, bool doubleSided);
    bool canTurnFrom(const EKOReadPageViewController& page);
    std::nullptr_t refuse(NoPageReason reason) const;

    void preloadChapter(const ChapterItemPtr& chapter, int offset);
    EKOReadPageViewController* startPage(const ChapterItemPtr& chapter, qint64 pageIndex, bool negative = false);
    void updateReadingProgress(EKOReadPageViewController& page, qint64 pageIndex) const;
    EKOReadPageViewController* getBookRecommendPageViewControllerForChapter(const ChapterItemPtr& chapter,
                                                                            qint64 pageIndex);
    ChapterItemPtr linkedChapter(const QString& link) const;

    WeakRef<Delegate> m_delegate;
    std::shared_ptr<BookTypesetter> m_typesetter;
    std::unique_ptr<LocalBookSource> m_localSource;
    std::unique_ptr<PageMaker> m_pageMaker;
    QPointer<EKOReadPageViewController> m_recommendPage;
    qint64 m_openErrorCode = 0;
    BookUpdateStatus m_updateStatus = BookUpdateStatus::NotUpdated;
    bool m_isMigu = false;
    bool m_isAudioBookMode = false;
    bool m_isPageAnimating = false;
};

} // namespace pelio
