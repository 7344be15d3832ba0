#pragma once

#include "Content/ReaderData/ReaderRecords.h"
#include "Reader/Core/PageTarget.h"

#include <QObject>

#include <functional>
#include <optional>

namespace pelio {

class BookTypesetter;
class EKOReadPageViewController;
class EKOReadPageViewControllerDataSource;
struct TypesetPage;

// The chapter must be bought before more than its first lines can be read.
bool isInPreviewState(const EKOChapterItem& chapter);

// Fills pages: finds the chapter, gets its text from the data hub, has it typeset and hands the result to the page.
// A page of a chapter that is already paginated is filled before the call returns; any other is prepared on the
// reader's worker. Either way the page hears exactly once, with a picture or without.
class PageMaker : public QObject {
public:
    PageMaker(EKOReadPageViewControllerDataSource& source, std::shared_ptr<BookTypesetter> typesetter);

    void createReadPageForChapter(qint64 chapterID, EKOReadPageViewController& page, const PageTarget& target);
    // Gets the chapter after (offset 1) or before (-1) this one ready, with the page that a turn would show.
    void preloadChapter(const EKOChapterItem& chapter, int offset);

    // Handed once, to the next page that gets its picture or fails for good.
    void setCreatePageOptions(PageCreateOption options) { m_createPageOptions = options; }

    // After a change of font or size. Gives the new page count of the chapter being read.
    qint64 clearAllAndRepaginateCurrent();
    // Forgets every chapter laid out and every page drawn, to give their memory back.
    void clearAllPaginatedData();
    void refreshPageViewForControllerAfterThemeChanged(EKOReadPageViewController& page);

private:
    void lookUpChapterAndCreate(qint64 chapterID, EKOReadPageViewController& page, const PageTarget& target);
    void createFromCatalog(qint64 chapterID, EKOReadPageViewController& page, const PageTarget& target);
    void loadText(qint64 chapterID, std::function<void(const std::optional<QString>&)> completion);
    bool canUseCachedPagination(const EKOChapterItem& chapter) const;
    void takePartnerAnswer(EKOChapterItem& chapter, const QString& text) const;
    void paginateAndCreate(const ChapterItemPtr& chapter, const QString& content, EKOReadPageViewController& page,
                           const PageTarget& target);
    bool deliverIfPaginated(const ChapterItemPtr& chapter, EKOReadPageViewController& page, const PageTarget& target);
    void renderNeighbours(const EKOChapterItem& chapter, qint64 pageIndex);
    void handOverSentences(EKOReadPageViewController& page, const TypesetPage& typeset) const;
    void preload(const EKOChapterItem& chapter, const QString& content, AtPage target);

    EKOReadPageViewControllerDataSource& m_source;
    std::shared_ptr<BookTypesetter> m_typesetter;
    enum class NeighboursWait { ForFirstPage, ForItsFrame, No };
    NeighboursWait m_neighboursWait = NeighboursWait::ForFirstPage;
    PageCreateOption m_createPageOptions = PageCreateOption::None;
};

} // namespace pelio
