/*
 * Checks the rules for what surrounds a page's text: where a title ends, how long a preview is,
 * how progress, time and battery are written, which sentence is marked and what the purchase view
 * offers. Plain functions are run through tables of input and expected result. The clock and
 * battery go through one shared manager, which is moved by a frozen clock and posted system
 * events. The default locale, current theme, language and device profile are also shared by the
 * whole process, so tests set those they depend on before building views or reading results.
 */
#include "Platform/System/Clock.h"
#include "Platform/System/Device.h"
#include "Platform/System/LifeCycle.h"
#include "Platform/System/Resources.h"
#include "Platform/System/SystemEvents.h"
#include "Platform/Ui/Fonts.h"
#include "Platform/Ui/StyledText.h"
#include "Reader/Controls/EKOImageView.h"
#include "Reader/Controls/EKOPureColorView.h"
#include "Reader/Core/ChapterText.h"
#include "Reader/Pages/EKOReadPageNormalViewController.h"
#include "Reader/Pages/EKOTimeAndBatteryManager.h"
#include "Reader/Pages/NVKPurchaseView.h"
#include "Reader/Theme/EKOThemeManager.h"
#include "support/TestSupport.h"

namespace pelio {
namespace {

TEST(ChapterText, FindsTheTitleAtTheStartWhateverTheBlanks) {
    const struct {
        QString title;
        QString text;
        // Counts the characters of the text that the title takes up, leading blanks included, and
        // is 0 for no match. Two wide blanks and the five characters of the title give 7; so do
        // three characters, a space, a tab and two characters. Blanks may differ on either side,
        // but thirty of them before the title are too many.
        qsizetype end;
    } cases[] = {
        {"第一章 风起", "第一章 风起\n正文", 6},
        {"第一章 风起", "\u3000\u3000第一章风起\u3000正文", 7},
        {"第一章风起", "第一章 \t风起正文", 7},
        {"第一章 风起", "第一章 云涌，正文", 0},
        {"第一章 风起", "第一章", 0},
        {"风起", QString(30, ' ') + "风起", 0},
        {"", "正文", 0},
    };
    for (const auto& [title, text, end] : cases)
        EXPECT_EQ(matchTitle(title, text), end) << text.toStdString();
}

TEST(ChapterText, APreviewNeverEndsInHalfACharacter) {
    EXPECT_EQ(previewText(QString(400, u'字')).size(), 150);
    // The character after the first 149 takes two UTF-16 units, and a cut at 150 would fall
    // between them. The preview gives up the whole character and ends at 149.
    EXPECT_EQ(previewText(QString(149, u'字') + "𠀀之后"), QString(149, u'字'));
    EXPECT_EQ(previewText("短"), "短");
}

TEST(PageProgress, IsShownInTenthsAndReachesTheEndOnlyOnTheLastPage) {
    const struct {
        float start;
        float end;
        qint64 pageCount;
        // Pages count from 0, and a page stands for the progress at its beginning: page 2 of 10 in
        // a chapter from 0 to 0.5 gives 0.5 * 2 / 10, or 10%. The very start is written as 0.1%
        // instead of 0. Page -1 stands for the last page only where the chapter ends the book;
        // elsewhere it gives the chapter's start, as -2 does.
        qint64 page;
        QString text;
    } cases[] = {
        {0, 0.5, 10, 0, "0.1%"}, {0, 0.5, 10, 2, "10%"},    {0, 0.5, 10, 9, "45%"},
        {0.5, 1, 10, 8, "90%"},  {0.5, 1, 10, 9, "100%"},   {0.5, 1, 10, -1, "100%"},
        {0.5, 1, 10, -2, "50%"}, {0.5, 0.6, 10, -1, "50%"}, {0.12345, 0.2, 4, 0, "12.3%"},
    };
    for (const auto& [start, end, pageCount, page, text] : cases) {
        const EKOChapterItem chapter{.pageCount = pageCount, .startProgress = start, .endProgress = end};
        // The two steps are checked together: the first gives a fraction of the whole book, the
        // second writes it, with the decimal dropped when it is zero.
        EXPECT_EQ(progressText(progressOfPage(chapter, page)), text);
    }
}

// The locale decides between 12 and 24 hours; in 12 hours the first preferred language places the AM/PM mark.
TEST(PageFooter, WritesTheTimeAsTheLocaleDoes) {
    const struct {
        QTime time;
        const char* locale;
        // Affects only where the mark goes: in front without a space for Chinese and Japanese, in
        // front with a space for Korean, and behind the time otherwise. The mark's own words come
        // from the locale, so ko_KR with "en" gives "9:05 오후". The hour has no leading zero, in 24
        // hours either.
        const char* language;
        const char* text;
    } cases[] = {
        {{21, 5}, "de_DE", "de", "21:05"},       {{9, 5}, "de_DE", "zh-CN", "9:05"},
        {{21, 5}, "en_US", "en-US", "9:05 PM"},  {{21, 5}, "en_US", "zh-Hans-CN", "PM9:05"},
        {{9, 5}, "en_US", "ja", "AM9:05"},       {{21, 5}, "en_US", "ko-KR", "PM 9:05"},
        {{21, 5}, "zh_TW", "zh-TW", "下午9:05"}, {{21, 5}, "ko_KR", "en", "9:05 오후"},
    };
    for (const auto& [time, locale, language, text] : cases)
        EXPECT_EQ(EKOTimeAndBatteryManager::generateTimeString(time, QLocale(locale), language), text)
            << locale << ' ' << language;
}

TEST(PageFooter, FillsTheBatteryToItsCharge) {
    // Takes x in points and multiplies by the image's pixel ratio to find the pixel, so the checks
    // hold at any density. A pixel that is not fully transparent counts as filled.
    const auto isFilledAt = [](int percent, double x) {
        const QImage image = EKOTimeAndBatteryManager::generateBatteryImage(percent, false);
        return image.pixelColor((QPointF(x, 4.5) * image.devicePixelRatio()).toPoint()).alpha() > 0;
    };
    EXPECT_FALSE(isFilledAt(0, 3));
    // At half charge the fill must end somewhere between 7 and 9 points across; the empty and full
    // cases check the two ends.
    EXPECT_TRUE(isFilledAt(50, 7));
    EXPECT_FALSE(isFilledAt(50, 9));
    EXPECT_TRUE(isFilledAt(100, 14));

    // The fraction is cut off, not rounded: 0.999 gives 99, so that 100 is kept for a full
    // battery. A level that is absent or outside 0 to 1 is taken as full.
    for (const auto& [level, percent] : {std::pair<std::optional<double>, quint64>{0.5, 50},
                                         {0.999, 99},
                                         {0, 0},
                                         {1, 100},
                                         {-1, 100},
                                         {1.2, 100},
                                         {std::nullopt, 100}})
        EXPECT_EQ(EKOTimeAndBatteryManager::batteryLevelPercent(level), percent) << level.value_or(-9);
}

// The clock text is made again only when the minute moves on, or at once when the app comes back to the
// foreground; the pages are told every ten seconds either way.
TEST(PageFooter, MakesTheClockTextAgainOnlyWhenTheMinuteMoves) {
    // From here time moves only through advance, so the number of ten second ticks is exact.
    Clock::freeze();
    Clock::setNow(QDateTime(QDate(2026, 3, 1), QTime(21, 5)));
    QLocale::setDefault(QLocale("de_DE"));
    EKOTimeAndBatteryManager& manager = EKOTimeAndBatteryManager::sharedInstance();
    int updates = 0;
    QObject observer;
    kTimeAndBatteryShouldUpdate.observe(&observer, [&updates] { ++updates; });

    Clock::advance(10s);
    EXPECT_EQ(manager.getTimeString(), "21:05");
    // Changing the locale is the probe: the manager is not told, so the old format shows that the
    // text was kept and the new one that it was made again. At 21:05:50 it must still read
    // "21:05".
    QLocale::setDefault(QLocale("en_US"));
    Clock::advance(40s);
    EXPECT_EQ(manager.getTimeString(), "21:05");
    // 10 s and 40 s make five ticks, though the text has not changed in any of them.
    EXPECT_EQ(updates, 5);
    Clock::advance(10s);
    EXPECT_EQ(manager.getTimeString(), "9:06 PM");

    QLocale::setDefault(QLocale("de_DE"));
    // Still within the same minute, so only the return to the foreground can have changed the
    // format. It also tells the pages once: six ticks and this make 7.
    LifeCycle::kWillEnterForeground.post();
    EXPECT_EQ(manager.getTimeString(), "21:06");
    EXPECT_EQ(updates, 7);
    QLocale::setDefault(QLocale("en_US"));
    // A significant change of time makes the text again too, without waiting for the next minute.
    SystemEvents::kSignificantTimeChange.post();
    EXPECT_EQ(manager.getTimeString(), "9:06 PM");
}

// The symbol keeps its colour until a page forces a new one after a change of theme, or the app comes back.
TEST(PageFooter, DrawsTheBatteryWhiteOnDarkPagesWhenAskedAgain) {
    EKOThemeManager theme{resourcePath("readerSkin")};
    EKOThemeManager::updateCurrentThemeManager(&theme);
    theme.setThemeStyle(0);
    EKOTimeAndBatteryManager& manager = EKOTimeAndBatteryManager::sharedInstance();
    // Reads a pixel of the symbol's outline, which is drawn at any charge, so the test does not
    // depend on the battery level.
    const auto outline = [](const QImage& image) { return image.pixelColor(QPoint(1, 9)); };
    const QColor black = outline(manager.getBatteryImage());
    EXPECT_LT(black.lightness(), 10);

    for (const int style : {7, 9, 10, 4}) {
        theme.setThemeStyle(style);
        // The order matters: the plain call must still give the old black symbol before the forced
        // one redraws it in white.
        EXPECT_EQ(outline(manager.getBatteryImage()), black) << style;
        EXPECT_GT(outline(manager.getBatteryImage(true)).lightness(), 245) << style;
        theme.setThemeStyle(0);
        // The image is not needed, only the redraw: it puts the kept symbol back to black for the
        // next style.
        manager.getBatteryImage(true);
    }
    theme.setThemeStyle(9);
    LifeCycle::kWillEnterForeground.post();
    EXPECT_GT(outline(manager.getBatteryImage()).lightness(), 245);
    // The current theme is process-wide and this one is local, so it is withdrawn before it is
    // destroyed.
    EKOThemeManager::updateCurrentThemeManager(nullptr);
}

TEST(SentenceMarks, PicksTheLastSentenceThatBeginsBeforeThePoint) {
    // Without any sentences there is nothing to pick, and the result is -1.
    EKOThemeManager theme({});
    SentenceMarksView marks(screenBounds(), theme);
    EXPECT_EQ(marks.findTheSentenceAndDraw({50, 50}), -1);

    // The second sentence starts on the first line and wraps to the next, so it has two
    // rectangles.
    marks.setLineSentences({{"一", {{20, 40, 100, 20}}}, {"二", {{120, 40, 200, 20}, {20, 70, 80, 20}}}});
    // This point comes before both sentences and still gets the first one. A point far below the
    // text gets the last.
    EXPECT_EQ(marks.findTheSentenceAndDraw({0, 0}), 0);
    EXPECT_EQ(marks.findTheSentenceAndDraw({100, 50}), 0);
    EXPECT_EQ(marks.findTheSentenceAndDraw({5, 600}), 1);
    // One mark is drawn for each rectangle of the picked sentence, and the marks of the earlier
    // picks are gone.
    EXPECT_EQ(marks.subviews().size(), 2);

    // An index of -1 removes the marks and draws none.
    marks.drawMarkForLine(-1);
    EXPECT_TRUE(marks.subviews().isEmpty());
}

// The lines beside the purchase view's heading are half a point thick only on screens denser than 1.1 pixels a point.
TEST(PurchaseView, DrawsTheHeadingsLinesByTheScreensDensity) {
    // 1.1 is the limit itself and still gets a whole point. The profile is set before the view is
    // built, because the lines are measured straight after.
    for (const auto& [scale, thickness] :
         {std::pair{1.0, 1.0}, std::pair{1.1, 1.0}, std::pair{1.5, 0.5}, std::pair{2.0, 0.5}}) {
        Device::setProfile({.screenSize = {320, 568}, .scale = scale});
        EKOThemeManager theme{resourcePath("readerSkin")};
        NVKPurchaseView view(theme, QRectF(0, 284, 320, 284));
        EXPECT_EQ(view.leftSepLine()->height(), thickness) << scale;
        EXPECT_EQ(view.rightSepLine()->height(), thickness) << scale;
    }
}

// The marks show only a discount below full price; the membership link takes the batch button's place, which comes back
// only for a book that has batches; and the plain batch text returns once no chapters are free.
TEST(PurchaseView, ShowsMarksLinksAndBatchTextsByWhatThePageSets) {
    Device::setProfile({.screenSize = {320, 568}, .scale = 2});
    EKOThemeManager theme{resourcePath("readerSkin")};
    NVKPurchaseView view(theme, QRectF(0, 284, 320, 284));
    // The discount counts in tenths of the price, so 10 is full price and 9.99 is already a
    // reduction. 0 is a real discount, while a negative value means there is none.
    for (const auto& [discount, shown] : {std::pair{10.0, false}, std::pair{0.0, true}, std::pair{-1.0, false},
                                          std::pair{8.5, true}, std::pair{9.99, true}}) {
        view.setDiscount(discount);
        EXPECT_EQ(view.buyButton()->showsDiscount(), shown) << discount;
        EXPECT_EQ(view.batchBuyButton()->showsDiscount(), shown) << discount;
    }
    view.setDiscount(0);
    EXPECT_EQ(view.buyButton()->discountText(), "0.0" + localized("StringPurchaseDiscountUnit"));

    // The first argument says whether there are batches, the second goes with the indicator on the
    // button, and the third is the number of free chapters, which is written into the title when
    // it is above 0.
    view.setBatchBuyInfo(true, false, 5);
    EXPECT_FALSE(view.batchBuyButton()->isHidden());
    EXPECT_EQ(view.batchBuyButton()->title(), localized("StringPurchaseFreeBuyUseCouponPrefix") + "5" +
                                                  localized("StringPurchaseFreeBuyUseCouponSuffix"));
    view.setBatchBuyInfo(true, true, 0);
    EXPECT_EQ(view.batchBuyButton()->title(), localized("StringPurchaseBatchBuyPreferential"));
    EXPECT_TRUE(view.batchBuyButton()->showsIndicator());

    // The arguments are whether the link is offered, whether the user is new to membership, and
    // whether its spinner runs. A user who is not new gets the renewal title.
    view.setSupportMonthly(true, false, true);
    EXPECT_TRUE(view.batchBuyButton()->isHidden());
    EXPECT_FALSE(view.monthlyButton()->isHidden());
    EXPECT_TRUE(view.showsMonthlySpinner());
    EXPECT_EQ(view.monthlyButton()->title(), localized("StringMonthlyRenewToReadFree"));
    // A batch that arrives while the link shows stays hidden under it.
    view.setBatchBuyInfo(true, false, 0);
    EXPECT_TRUE(view.batchBuyButton()->isHidden());
    view.setSupportMonthly(false, true, false);
    EXPECT_FALSE(view.batchBuyButton()->isHidden());
    EXPECT_TRUE(view.monthlyButton()->isHidden());
    EXPECT_FALSE(view.showsMonthlySpinner());

    // With no batches left, taking the link away must not bring the batch button back.
    view.setBatchBuyInfo(false, false, 3);
    view.setSupportMonthly(true, true, false);
    view.setSupportMonthly(false, true, false);
    EXPECT_TRUE(view.batchBuyButton()->isHidden());

    // The lines keep the chapter heading's width, and the link is centred on the screen.
    const QRectF left = view.leftSepLine()->frame();
    view.setTextForPurchaseIsByBook(true, true);
    EXPECT_EQ(view.leftSepLine()->frame(), left);
    EXPECT_EQ(view.buyButton()->title(), localized("StringPurchaseIsAutoBuyingTheWholeBook"));
    EXPECT_TRUE(view.buyButton()->showsIndicator());
    view.setTextForPurchaseIsByBook(false, false);
    EXPECT_EQ(view.buyButton()->title(), localized("StringPurchaseBuyCurrentChapter"));
    EXPECT_FALSE(view.buyButton()->showsIndicator());
    EXPECT_DOUBLE_EQ(view.monthlyButton()->frame().center().x(), 160);
}

// The membership link fits its title, the renewal's too, with the arrow right after it and the whole centred on the
// screen; in Chinese both titles are of one width. A free batch's title leaves room for the discount mark.
TEST(PurchaseView, TheMembershipLinkAndTheFreeBatchFitTheirTitles) {
    Device::setProfile({.screenSize = {320, 568}, .scale = 2});
    EKOThemeManager theme{resourcePath("readerSkin")};
    for (const Language language : {Language::Chinese, Language::English}) {
        setLanguage(language);
        NVKPurchaseView view(theme, QRectF(0, 284, 320, 284));
        const double openWidth = view.monthlyButton()->width();
        for (const bool isNewUser : {false, true}) {
            view.setSupportMonthly(true, isNewUser, false);
            const Button& link = *view.monthlyButton();
            const double titleWidth = textSize(link.title(), appFont(12)).width();
            // The 12 points after the title hold the arrow, which begins 4 points after the text
            // and so has 8 left.
            EXPECT_DOUBLE_EQ(link.width(), titleWidth + 12) << link.title().toStdString();
            EXPECT_DOUBLE_EQ(link.frame().center().x(), 160) << link.title().toStdString();
            // The arrow has no name to look up, so it is found by its type. The ASSERT that
            // follows keeps the end iterator from being dereferenced.
            const auto arrow = std::ranges::find_if(
                link.subviews(), [](const View* part) { return dynamic_cast<const EKOImageView*>(part); });
            ASSERT_NE(arrow, link.subviews().end());
            EXPECT_DOUBLE_EQ((*arrow)->x(), titleWidth + 4);
        }
        if (language == Language::Chinese)
            EXPECT_DOUBLE_EQ(view.monthlyButton()->width(), openWidth);

        view.setBatchBuyInfo(true, false, 10);
        const Button& batch = *view.batchBuyButton();
        // 29 points beside the title are kept for the mark, with a count of two digits to make the
        // title longer.
        EXPECT_LE(textSize(batch.title(), appFont(16)).width() + 29, batch.width()) << batch.title().toStdString();
    }
}

} // namespace
} // namespace pelio
