#pragma once

#include "Platform/System/Clock.h"
#include "Reader/Pages/EKOReadPageViewController.h"

namespace pelio {

class EKOReadPageViewControllerDataSource;
class Label;
class PageFailureView;
class PagePurchase;

// "50%", "12.3%".
QString progressText(float progress);

// A page of text, with the chapter's title above it and the battery, the time and the progress below.
class EKOReadPageNormalViewController : public EKOReadPageViewController {
public:
    EKOReadPageNormalViewController(EKOThemeManager& theme, View* background, ChapterItemPtr chapter,
                                    EKOReadPageViewControllerDataSource& dataSource);

    PageType pageType() const override { return PageType::Normal; }

    // The partner platform's logo.
    void showLogoView(bool show);

    void responseReadingPageDidLoad(const QImage& image, PageCreateOption options = PageCreateOption::None) override;
    void makePageTurnNegative() override;
    // Makes a preview into the whole chapter when the refreshed catalogue says that it need not be bought.
    void checkChargedStatusAfterUpdate();

    // What the page shows in place of its text, if anything.
    bool isShowingRetryView() const;
    bool isShowingWithdrawnView() const;

    void setLineSentences(const QList<PageSentence>& sentences) override;
    SentenceMarksView& sentenceMarks();
    // The purchase view and buying on a page whose chapter must still be bought.
    PagePurchase& purchase() const { return *m_purchase; }
    // Puts a view of the page over its picture and just below the chapter's title, the battery, time and progress.
    void insertBelowTitle(View* view);
    View* titleLayer() const { return m_margins; }

protected:
    void refreshViewForThemeChange() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    Label* addMarginLabel(const QRectF& frame, const QString& name, Qt::Alignment alignment);
    void updateHeaderFooters();
    void updateTimeAndBattery();
    void updateMarginColors();

    void showFailure();
    void hideFailure();
    void retryLoadChapter();
    void createPageAgain();

    QPointer<EKOReadPageViewControllerDataSource> m_dataSource;
    View* m_margins; // holds the header and the footer
    Label* m_titleLabel;
    Label* m_progressLabel;
    Label* m_timeLabel;
    ImageView* m_batteryLevelView;
    ImageView* m_logoView = nullptr;
    PageFailureView* m_failureView = nullptr;
    SentenceMarksView* m_sentenceMarks = nullptr;
    PagePurchase* m_purchase;
    Timer m_retryViewWait;
};

} // namespace pelio
