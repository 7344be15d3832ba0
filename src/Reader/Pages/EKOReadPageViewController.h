#pragma once

#include "Content/ReaderData/ReaderRecords.h"
#include "Reader/Core/PageTarget.h"
#include "Reader/Pages/SentenceMarksView.h"
#include "Reader/Turning/TurnablePage.h"

namespace pelio {

class EKOThemeManager;
class ImageView;
class PLVBookProgressHUD;

// The surface of a page. Only touches on one of these turn pages and open the menu.
class NVKReadPageView : public View {
public:
    using View::View;
};

enum class PageType { Base = 0, Normal = 1, Last = 2 };

// The share of the book at which a page lies: three decimals, and never 0.
float progressOfPage(const EKOChapterItem& chapter, qint64 pageIndex);

// One page of the reading screen: its picture, its place in the book, and a loading indicator until it has both.
class EKOReadPageViewController : public TurnablePage {
public:
    // Takes the background view over.
    EKOReadPageViewController(EKOThemeManager& theme, View* background, ChapterItemPtr chapter);

    virtual PageType pageType() const { return PageType::Base; }

    const ChapterItemPtr& getCurChapterItem() const { return m_chapter; }
    // Null is ignored.
    void replaceChapterItem(const ChapterItemPtr& chapter);
    // Never null. The data hub shares it while this is the page being read.
    const ReadingProgressPtr& getReadingProgress() const { return m_progress; }
    void copyReadProgress(const EKOReadingProgress& progress) { *m_progress = progress; }
    void updateProgress();

    void showLoadingView(bool show);
    // While the page waits for the offer of a batch of chapters; the chapter itself is already shown.
    void showLoadingBatchView(bool show);
    bool isLoadingViewVisible() const;
    // The result of making the page; a null image means that it failed.
    virtual void responseReadingPageDidLoad(const QImage& image, PageCreateOption options = PageCreateOption::None);
    bool hadLoadedFinish() const { return m_hadLoadedFinish; }
    bool hasPageImage() const;
    void setPageImage(const QImage& image);
    virtual void setLineSentences(const QList<PageSentence>& /*sentences*/) {}

    // The back of a sheet in a page curl: the front shows through, mirrored and faint.
    bool isNegative() const { return m_isNegative; }
    virtual void makePageTurnNegative();
    void copyNegativePageViewFrom(EKOReadPageViewController& page);

    static constexpr double kShowThroughAlpha = 0.1;

    // Made again for new settings, from the moment it is asked for until it has been on screen or has failed.
    bool isRefreshing() const { return m_isRefreshing; }
    void setRefreshing(bool refreshing) { m_isRefreshing = refreshing; }

    EKOThemeManager& themeManager() const { return m_theme; }

protected:
    virtual void refreshViewForThemeChange() {}

    void viewDidAppear(bool animated) override;

private:
    void autoShowLoadingView();
    void doShowLoadingView(bool show, const char* textKey);

    EKOThemeManager& m_theme;
    ChapterItemPtr m_chapter;
    ReadingProgressPtr m_progress = std::make_shared<EKOReadingProgress>();
    ImageView* m_pageView;
    QPointer<PLVBookProgressHUD> m_hud;
    bool m_shouldShowLoading = false;
    bool m_hadLoadedFinish = false;
    bool m_isNegative = false;
    bool m_isRefreshing = false;
};

} // namespace pelio
