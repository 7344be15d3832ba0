/*
 * Builds the rows and the bottom bar of a purchase panel one at a time, fills them with small
 * hand-made models and reads back their texts, frames, colours and reported taps. A display mode
 * is shared by pointer: flipping its night flag changes no existing view until adaptDisplayMode is
 * called on it. Animated changes are driven by step(), which moves time on, so the order of set,
 * step and check matters. Taps are mostly simulated by emitting the signal, which goes past the
 * touch switch and tests the handler itself. Language and device profile are shared state set
 * before a view is built, and tests that switch the language put it back to Chinese.
 */
#include "Modules/Purchase/PurchaseMoney.h"
#include "Modules/Purchase/View/Cells/PLVBatchBuyBalanceInfoCell.h"
#include "Modules/Purchase/View/Cells/PLVBatchBuyBeanCouponInfoCell.h"
#include "Modules/Purchase/View/Cells/PLVBatchBuyChapterInfoCell.h"
#include "Modules/Purchase/View/Cells/PLVBatchSelectCell.h"
#include "Modules/Purchase/View/Cells/PLVBuyBottomView.h"
#include "Modules/Purchase/View/Cells/PLVMonthlyIntroduceCell.h"
#include "Modules/Purchase/View/Cells/PLVMonthlyTipCell.h"
#include "Platform/System/Device.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Animation.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/Fonts.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/Screen.h"
#include "Platform/Ui/Spinner.h"
#include "Platform/Ui/StyledText.h"
#include "Platform/Ui/Switch.h"
#include "support/TestSupport.h"

#include <QPointer>

namespace pelio::test {
namespace {

// Each call makes a separate mode, so a test that wants to flip night later must keep the pointer
// it passed to the view.
DisplayModePtr buyColours(bool night = false) {
    auto mode = std::make_shared<PLVBuyDisplayMode>();
    mode->setNight(night);
    return mode;
}

// A key the night lacks would draw black in the dark reader: both modes hold the same 22 keys.
TEST(BuyColours, DayAndNightHoldTheSameKeysAndTheButtonTitleStaysWhite) {
    PLVBuyDisplayMode colours;
    // The count is pinned because the comparison below would still pass if a key were dropped from
    // both dictionaries at once.
    EXPECT_EQ(colours.displayDictionaryDay.size(), 22);
    QStringList dayKeys = colours.displayDictionaryDay.keys();
    QStringList nightKeys = colours.displayDictionaryNight.keys();
    // Sorting makes the comparison depend on which keys exist and not on the order in which each
    // dictionary lists them.
    dayKeys.sort();
    nightKeys.sort();
    EXPECT_EQ(dayKeys, nightKeys);
    EXPECT_FALSE(colours.isNight());

    colours.setNight(true);
    // The second argument is the opacity; elsewhere 0.5 is passed to get the faint outline of a
    // mark.
    EXPECT_EQ(colours.getColor("buyBtnTitleColor", 1), QColor("#ffffff"));
    EXPECT_EQ(colours.getColor("chapterRecommendBackGroundColor", 1), QColor("#70a7e3"));
    EXPECT_EQ(colours.getColor("buyBtnBackGroundColor", 1), QColor("#197e60"));
    EXPECT_EQ(colours.getImageName("refreshImageName"), "buyView_refreshIcon_dark");
    // A missing colour comes back as plain black and looks like a real one, while a missing image
    // name tests false, so only the image lookup lets a caller notice the gap.
    EXPECT_EQ(colours.getColor("noSuchKey", 1), QColor(Qt::black));
    EXPECT_FALSE(colours.getImageName("noSuchKey"));
}

TEST(BuyButton, ShowsEachStateAndReportsOnlyTheTapsThatBuyOrRecharge) {
    // One row per state, with the recharge state repeated because its title depends on the two
    // flags: neither flag, partner only, and both. With both set the monthly title wins over the
    // partner's.
    struct Case {
        ButtonState state;
        bool monthly;
        bool partner;
        const char* title;
        bool reported;
    };
    for (const Case& c : {Case{ButtonState::Buy, false, false, "StringPurchaseConfirmToBuy", true},
                          Case{ButtonState::Wait, false, false, "StringPurchaseIsBuying", false},
                          Case{ButtonState::Recharge, false, false, "StringPurchaseRechargeToBuy", true},
                          Case{ButtonState::Recharge, false, true, "StringMoreTabRecharge", true},
                          Case{ButtonState::Recharge, true, true, "StringMonthlyRechargeToBuy", true},
                          Case{ButtonState::CanNotBuy, false, false, "StringPurchaseConfirmToBuy", false}}) {
        PLVBuyButton button(QRectF(0, 0, 140, 48));
        button.isMonthly = c.monthly;
        button.isMigu = c.partner;
        // Stays empty unless the delegate runs, which tells "no report" apart from a report of any
        // state.
        std::optional<ButtonState> tapped;
        button.setDelegate([&](ButtonState state) { tapped = state; });
        button.setButtonState(c.state, true);
        // The title and spinner are read only after a whole change has run, since the state was
        // set with animation.
        step(PLVBuyButton::kOffsetTime);
        EXPECT_EQ(button.buttonTitle()->text(), localized(c.title)) << c.title;
        EXPECT_EQ(button.waitingTip()->isSpinning(), c.state == ButtonState::Wait);
        // Emitting the signal reaches the handler even where touches are closed, so for Wait and
        // CanNotBuy it is the button's own check of its state that keeps the tap from the
        // delegate.
        emit button.clicked();
        EXPECT_EQ(tapped.has_value(), c.reported);
    }
}

// The second state arrives before any time has passed, so the first change is still running. It
// must not be dropped or overwritten when that first change finishes.
TEST(BuyButton, AStateSetDuringAChangeWinsAtItsEnd) {
    PLVBuyButton button(QRectF(0, 0, 140, 48));
    button.setButtonState(ButtonState::Buy, true);
    button.setButtonState(ButtonState::Wait, true);
    // Two full changes' worth of time, enough for the first to end and the later state to be shown
    // after it.
    step(PLVBuyButton::kOffsetTime * 2);
    EXPECT_EQ(button.btnState(), ButtonState::Wait);
    EXPECT_FALSE(button.isUserInteractionEnabled());
    EXPECT_TRUE(button.waitingTip()->isSpinning());
}

// Only a wait closes touches at once; the other states open or close them as their change ends, and until then a tap
// is lost or, in a state that takes none, ignored.
TEST(BuyButton, OpensOrClosesTouchesWhenAChangeEndsAndAtOnceForAWait) {
    PLVBuyButton button(QRectF(0, 0, 140, 48));
    int taps = 0;
    button.setDelegate([&](ButtonState) { ++taps; });
    // Set without animation, and touches are already closed on the next line with no time passed.
    // This matters because a second tap during a purchase could otherwise get in.
    button.setButtonState(ButtonState::Wait, false);
    EXPECT_FALSE(button.isUserInteractionEnabled());
    step(Duration(1));
    EXPECT_TRUE(button.waitingTip()->isSpinning());
    // The title moves aside to make room for the spinner. In a button 140 wide the middle is 70,
    // so the title's centre goes to 85 and the spinner ends 40 to its left, at 45.
    const double waitingTitleX = button.buttonTitle()->center().x();
    EXPECT_EQ(waitingTitleX, 70 + 15);
    EXPECT_EQ(button.waitingTip()->right(), waitingTitleX - 40);

    // Leaving the wait does not open touches straight away: they stay closed through the change
    // and open with its end, when the spinner has stopped and the title is back in the middle.
    button.setButtonState(ButtonState::Buy, true);
    EXPECT_FALSE(button.isUserInteractionEnabled());
    step(PLVBuyButton::kOffsetTime);
    EXPECT_TRUE(button.isUserInteractionEnabled());
    EXPECT_FALSE(button.waitingTip()->isSpinning());
    EXPECT_EQ(button.buttonTitle()->center().x(), 70);

    // The tap is sent while the change to this state is still running, the moment at which the
    // old, buyable state might still answer.
    button.setButtonState(ButtonState::CanNotBuy, true);
    emit button.clicked();
    step(PLVBuyButton::kOffsetTime);
    EXPECT_FALSE(button.isUserInteractionEnabled());
    // The single tap sent above was dropped, and none of the state changes reported anything by
    // itself.
    EXPECT_EQ(taps, 0);
}

// The initial state already reads Buy, yet nothing has been drawn for it. An owner that wants the
// buy title has to set the state explicitly, even though the value does not change.
TEST(BuyButton, StartsWithoutATitleUntilItsOwnerSetsAState) {
    PLVBuyButton button(QRectF(0, 0, 140, 48));
    EXPECT_EQ(button.btnState(), ButtonState::Buy);
    EXPECT_TRUE(button.buttonTitle()->text().isEmpty());
    EXPECT_TRUE(button.isUserInteractionEnabled());
    EXPECT_FALSE(button.waitingTip()->isSpinning());
}

TEST(BuyBottomView, WritesTheTotalWithOneDecimalAndItsUnit) {
    PLVBuyBottomView bar(QRectF(0, 0, 375, 48), buyColours());
    const QString total = localized("StringPurchaseTotalBeans");
    // Before any configuration the bar already holds a total of 1.0 in book beans, so an owner
    // must configure it before the figure means anything.
    EXPECT_EQ(bar.sumPriceLabel()->text(), total + "1.0 " + localized("StringPurchaseUnitBookBean"));
    // The purchase type picks the unit: chapters are counted in book beans, the monthly purchase
    // below in yuan. A whole number still gets its decimal, so 12 reads 12.0.
    bar.configCellWithSumPrice(12, PLVPurchaseType::Chapter);
    EXPECT_EQ(bar.sumPriceLabel()->text(), total + "12.0 " + localized("StringPurchaseUnitBookBean"));
    bar.configCellWithSumPrice(19.9, PLVPurchaseType::Monthly);
    EXPECT_EQ(bar.sumPriceLabel()->text(), total + "19.9 " + localized("StringMonthlyUnitYuan"));

    // The field alone waits for the next recolouring; setDisabled recolours at once.
    bar.isDisabled = true;
    EXPECT_EQ(bar.buyButtonView()->backgroundColor(), QColor("#00c98d"));
    bar.setDisabled(true);
    EXPECT_EQ(bar.buyButtonView()->backgroundColor(), QColor("#e2e2e2"));
}

TEST(BuyBottomView, FollowsTheNightAndDayOfItsSharedDisplayMode) {
    // The mode is kept here so that it can be flipped after the bar has been built with it.
    const DisplayModePtr mode = buyColours(true);
    PLVBuyBottomView bar(QRectF(0, 0, 320, 48), mode);
    std::optional<ButtonState> tapped;
    bar.setDelegate([&](ButtonState state) { tapped = state; });
    // Checks everything that depends on the mode in one go, so the same list serves the night
    // look, the stale look and the day look.
    const auto look = [&](bool night) {
        const QList<TextRun>& runs = bar.sumPriceLabel()->styledText().runs;
        // The total is drawn in two runs with a colour each. The check comes first because the
        // lines below index both runs; a failure leaves only this lambda, not the whole test.
        ASSERT_EQ(runs.size(), 2);
        EXPECT_EQ(bar.sepline()->isHidden(), night);
        EXPECT_EQ(bar.backgroundColor(), QColor(night ? "#2b2b2b" : "#f9f9fb"));
        // By night the white title is dimmed through its alpha, not through another colour. The
        // tolerance takes up the rounding of a colour's stored alpha.
        EXPECT_NEAR(bar.buyButton()->buttonTitle()->textColor().alphaF(), night ? 0.5 : 1.0, 0.01);
        EXPECT_EQ(*runs[0].color, QColor(night ? "#b2b2b2" : "#333333"));
        EXPECT_EQ(*runs[1].color, QColor(night ? "#197e60" : "#00c98d"));
        EXPECT_EQ(bar.buyButtonView()->backgroundColor(), QColor(night ? "#197e60" : "#00c98d"));
    };
    look(true);
    // The button is 120 points of a 320-point screen, beside the total.
    EXPECT_DOUBLE_EQ(bar.buyButtonView()->x(), bar.sumPriceLabel()->right());
    // The width grows with the screen: at 375 points it is 375 / 320 * 120 = 140.625.
    EXPECT_DOUBLE_EQ(bar.buyButton()->frame().width(), screenWidth() / 320 * 120);

    mode->setNight(false);
    look(true); // nothing changes until the panel asks
    bar.adaptDisplayMode();
    look(false);

    // The bar hands its delegate on to the button, so a tap on the inner button arrives at the
    // bar's owner with the state the button was in.
    bar.buyButton()->setButtonState(ButtonState::Recharge, false);
    emit bar.buyButton()->clicked();
    EXPECT_EQ(tapped, ButtonState::Recharge);
}

TEST(BatchSelectCell, NamesTheChaptersAndMarksOnlyRealDiscounts) {
    // The index decides the name: -2 is the current chapter, -3 all that remain, while 0 and 1
    // build the text from the chapter count. The discount is in percent and shown in tenths: 85
    // gives 8.5, 99 gives 9.9 and 5 gives 0.5. The values 0, 100 and 120 take nothing off and so
    // leave the mark hidden.
    struct Case {
        qint64 index;
        qint64 type;
        qint64 discount;
        QString left;
        QString mark; // empty: hidden
    };
    const QString next10 =
        localized("StringPurchaseNextXChapterPrefix") + "10" + localized("StringPurchaseNextXChapterSuffix");
    for (const Case& c :
         {Case{-2, 3, 100, localized("StringPurchaseCurrentChapter"), {}},
          Case{-3, 3, 85, localized("StringPurchaseBatchCellLastAll"), QString::fromUtf8("8.5折")},
          Case{0, 2, 0, next10, {}}, Case{0, 2, 120, next10, {}}, Case{0, 2, 99, next10, QString::fromUtf8("9.9折")},
          Case{1, 2, 5, next10, QString::fromUtf8("0.5折")}}) {
        auto item = std::make_shared<PLVBatchItemModel>();
        item->index = c.index;
        item->type = c.type;
        item->discount = c.discount;
        item->chapterCount = 10;
        item->curPrice = 12;
        PLVBatchSelectCell cell(std::make_shared<PLVBatchSelectDisplayMode>());
        // The third argument is the index of the chosen offer. Passing the item's own index makes
        // this row the chosen one, which is why its check mark is expected below.
        cell.configureWithIndex(0, {item}, c.index, false);
        // The configuration is followed by this update before any label is read; keep the two in
        // this order.
        cell.updateViewWithConfig();
        EXPECT_EQ(cell.chapterCountLabel()->text(), c.left) << c.discount;
        EXPECT_EQ(cell.priceLabel()->text(), "12.0" + localized("StringPurchaseUnitBookBean"));
        EXPECT_EQ(cell.discountButton()->isHidden(), c.mark.isEmpty()) << c.discount;
        // The title is compared only where a mark is expected, since a hidden button's leftover
        // title has no meaning.
        if (!c.mark.isEmpty())
            EXPECT_EQ(cell.discountButton()->currentTitle(), c.mark);
        EXPECT_FALSE(cell.checkedImageView()->isHidden()) << "the chosen one is checked";
    }
}

// On the narrowest screen in English, the name of the last batch shows whole between its mark and a long price.
TEST(BatchSelectCell, TheLastBatchKeepsItsWholeNameAt320InEnglish) {
    // The narrow profile and the language are set before the cell is built, so that both are in
    // force when it measures and lays out its parts.
    Device::setProfile({.screenSize = {320, 568}});
    setLanguage(Language::English);
    auto item = std::make_shared<PLVBatchItemModel>();
    item->index = -3;
    item->type = PLVBatchItemModel::kTypeAllRemaining;
    item->discount = 80;
    item->curPrice = 9999.9;
    PLVBatchSelectCell cell(std::make_shared<PLVBatchSelectDisplayMode>());
    cell.configureWithIndex(0, {item}, -3, false);
    cell.updateViewWithConfig();
    const Label* name = cell.chapterCountLabel();
    EXPECT_EQ(name->text(), localized("StringPurchaseBatchCellLastAll"));
    // Measured in the label's own font: if the words were wider than the label, they would be cut
    // or shortened although text() still returned them whole.
    EXPECT_LE(textSize(name->text(), name->font()).width(), name->width());
    EXPECT_FALSE(cell.discountButton()->isHidden());
    // The price stands against the right edge of its label, so the left end of its ink is the
    // right edge minus the text's width. The label's own x could lie under the mark without the
    // two visibly touching.
    const double priceLeft =
        cell.priceLabel()->frame().right() - textSize(cell.priceLabel()->text(), cell.priceLabel()->font()).width();
    EXPECT_LT(cell.discountButton()->frame().right(), priceLeft);
    // The language is shared by the whole test program, and other tests compare against Chinese
    // texts written out in full.
    setLanguage(Language::Chinese);
}

// A package row states the price as the package has it, names the months and the gift, in either language.
TEST(BatchSelectCell, APackageRowShowsItsExactPriceMonthsAndGift) {
    // Prices keep every decimal they come with and get at least one: 12.345 stays 12.345 and 30
    // becomes 30.0. The kind of gift picks the wording, and an amount of 0 leaves the mark out
    // even though a kind is given.
    struct Case {
        Language language;
        qint64 month;
        double money;
        qint64 givenType;
        qint64 givenAmount;
        const char* left;
        const char* price;
        const char* gift; // empty: no mark
    };
    for (const Case& c : {Case{Language::Chinese, 3, 19.99, MonthlyGift::kDays, 7, "3个月", "19.99 元", "赠7天"},
                          Case{Language::Chinese, 1, 12.345, MonthlyGift::kBeans, 50, "1个月", "12.345 元", "赠50书豆"},
                          Case{Language::Chinese, 12, 30, MonthlyGift::kCoupon, 2, "12个月", "30.0 元", "赠2书豆券"},
                          Case{Language::Chinese, 6, 19.9, MonthlyGift::kBeans, 0, "6个月", "19.9 元", ""},
                          Case{Language::English, 1, 19.99, MonthlyGift::kDays, 7, "1 mo.", "19.99 yuan", "+7 days"},
                          Case{Language::English, 3, 30, MonthlyGift::kBeans, 50, "3 mo.", "30.0 yuan", "+50 beans"}}) {
        setLanguage(c.language);
        // The package's index is left at its default and handed back below as the chosen one, so
        // the row counts as chosen whatever that default is.
        auto package = std::make_shared<PLVMonthlyItemModel>();
        package->month = c.month;
        package->money = c.money;
        package->givenType = c.givenType;
        package->givenAmount = c.givenAmount;
        PLVBatchSelectCell cell(std::make_shared<PLVBatchSelectDisplayMode>());
        cell.configureMonthlyWithIndex(0, {package}, package->index);
        cell.updateMonthlyViewWithConfig();
        // A group of one package is its own top and bottom, so both flags hold.
        EXPECT_TRUE(cell.isTop && cell.isBottom);
        EXPECT_FALSE(cell.checkedImageView()->isHidden());
        EXPECT_EQ(cell.chapterCountLabel()->text(), QString::fromUtf8(c.left));
        EXPECT_EQ(cell.priceLabel()->text(), QString::fromUtf8(c.price));
        EXPECT_EQ(cell.discountButton()->isHidden(), QByteArray(c.gift).isEmpty()) << c.gift;
        if (!QByteArray(c.gift).isEmpty())
            EXPECT_EQ(cell.discountButton()->currentTitle(), QString::fromUtf8(c.gift));
    }
    setLanguage(Language::Chinese);
}

// A row without an offer shows nothing but its lines; the partner's prices have two decimals; by night the mark is only
// a faint outline.
TEST(BatchSelectCell, AnEmptyRowAPartnerPriceAndTheMarkByDayAndNight) {
    auto mode = std::make_shared<PLVBatchSelectDisplayMode>();
    PLVBatchSelectCell empty(mode);
    // The list has a row but its entry is null, so the cell has to check the pointer and not just
    // the length of the list.
    empty.configureWithIndex(0, {nullptr}, -2, false);
    empty.updateViewWithConfig();
    // Recolouring comes after the update on purpose: it must not bring back the parts that were
    // hidden for want of an offer.
    empty.adaptDisplayMode(mode);
    for (View* part : {static_cast<View*>(empty.chapterCountLabel()), static_cast<View*>(empty.priceLabel()),
                       static_cast<View*>(empty.discountButton()), static_cast<View*>(empty.checkedImageView())})
        EXPECT_TRUE(part->isHidden());

    auto item = std::make_shared<PLVBatchItemModel>();
    item->index = 0;
    item->type = 2;
    item->chapterCount = 10;
    item->discount = 85;
    item->curPrice = 12;
    PLVBatchSelectCell cell(mode);
    // Set before the update, because the flag decides both the number of decimals and the unit
    // written into the price: 12.00 here instead of 12.0.
    cell.miguMode = true;
    cell.configureWithIndex(0, {item}, 1, false);
    cell.updateViewWithConfig();
    EXPECT_EQ(cell.priceLabel()->text(),
              PurchaseMoney::amountText("12.00", localized("StringMiguPurchaseUnitBookBean")));
    // The item has index 0 and the chosen index is 1, so this row stays unchecked.
    EXPECT_TRUE(cell.checkedImageView()->isHidden());
    // The mark stands five points after the chapters' text.
    EXPECT_NEAR(cell.discountButton()->x(), 46 + textSize(cell.chapterCountLabel()->text(), appFont(12)).width() + 5,
                1);

    cell.adaptDisplayMode(mode);
    EXPECT_EQ(cell.discountButton()->borderWidth(), 0);
    EXPECT_EQ(cell.discountButton()->backgroundColor(), mode->getColor("batchCellDiscountMark"));
    mode->setNight(true);
    // By day the mark is a filled patch without a border, by night a border at half opacity around
    // a clear ground. Both sides must be switched, or a leftover fill or border would show after a
    // change of mode.
    cell.adaptDisplayMode(mode);
    EXPECT_GT(cell.discountButton()->borderWidth(), 0);
    EXPECT_EQ(cell.discountButton()->borderColor(), mode->getColor("batchCellDiscountMark", 0.5));
    EXPECT_EQ(cell.discountButton()->backgroundColor().alpha(), 0);
}

TEST(BatchSelectCell, ARecommendedBatchStandsInAGroupOfItsOwn) {
    QList<BatchItemPtr> items;
    for (int k = 0; k < 4; ++k)
        items.append(std::make_shared<PLVBatchItemModel>());
    // Each pair is top, then bottom. Row 0, the recommended batch, is both; rows 1 to 3 form a
    // second group, so row 1 is a top although it is not the first row.
    const QList<std::pair<bool, bool>> expected{{true, true}, {true, false}, {false, false}, {false, true}};
    for (int row = 0; row < 4; ++row) {
        PLVBatchSelectCell cell(std::make_shared<PLVBatchSelectDisplayMode>());
        // The last argument says that the first row is a recommended batch. That alone splits the
        // rows into two groups.
        cell.configureWithIndex(row, items, -1, true);
        EXPECT_EQ(std::pair(cell.isTop, cell.isBottom), expected[row]) << row;
    }
}

// Packages form one group: the first row is its top, the last its bottom, and only the chosen package is checked.
TEST(BatchSelectCell, PackageRowsFormOneGroupAndCheckTheChosenPackage) {
    QList<MonthlyItemPtr> packages;
    for (int k = 0; k < 3; ++k) {
        packages.append(std::make_shared<PLVMonthlyItemModel>());
        // The choice is matched against this index. It equals the row number here, so choosing 1
        // checks the middle row and no other.
        packages.last()->index = k;
        packages.last()->month = k + 1;
    }
    const QList<std::pair<bool, bool>> expected{{true, false}, {false, false}, {false, true}};
    for (int row = 0; row < 3; ++row) {
        PLVBatchSelectCell cell(std::make_shared<PLVBatchSelectDisplayMode>());
        cell.configureMonthlyWithIndex(row, packages, 1);
        cell.updateMonthlyViewWithConfig();
        EXPECT_EQ(std::pair(cell.isTop, cell.isBottom), expected[row]) << row;
        EXPECT_EQ(cell.checkedImageView()->isHidden(), row != 1) << row;
    }
}

// The sizes of a label's parts, in order.
QList<double> runSizes(const Label* label) {
    QList<double> sizes;
    for (const TextRun& run : label->styledText().runs)
        sizes.append(run.font ? fontSize(*run.font) : 0);
    return sizes;
}

// What is bought reads as this chapter, the whole book or the next chapters; the price follows with one decimal, after
// the member's discount when the offer gives one.
TEST(ChapterInfoCell, NamesWhatIsBoughtAndItsPrice) {
    // For a single chapter the purchase type decides the words: 3 is the current chapter, while 1
    // or no type at all is the whole book. With ten chapters the number is a run of its own, set
    // at 32 between two runs at 12.
    struct Case {
        qint64 chapters;
        std::optional<qint64> purchaseType;
        bool member;
        QString count;
        QList<double> sizes;
    };
    const QString next10 =
        localized("StringPurchaseNextXChapterPrefix") + "10" + localized("StringPurchaseNextXChapterSuffix");
    const QString price = "45.0 " + localized("StringPurchaseUnitBookBean");
    for (const Case& c : {Case{1, 3, false, localized("StringPurchaseCurrentChapter"), {20, 20}},
                          Case{1, 1, false, localized("StringPurchaseTheWholeBook"), {20, 20}},
                          Case{1, std::nullopt, false, localized("StringPurchaseTheWholeBook"), {20, 20}},
                          Case{10, 3, false, next10, {12, 32, 12}}, Case{10, 3, true, next10, {12, 32, 12}}}) {
        auto item = std::make_shared<PLVBatchItemModel>();
        item->chapterCount = c.chapters;
        item->curPrice = 45;
        PLVBatchBuyChapterInfoCell cell(buyColours());
        // The fourth argument is 20 in each case, yet the discount wording is expected only where
        // the last one, the membership, is true: the offer's figure alone must not announce a
        // member's price.
        cell.setupBookPageCover(item, nullptr, c.purchaseType, 20, c.member);
        cell.adaptDisplayMode();
        const Label* count = cell.chapterCountLabel();
        EXPECT_EQ(count->text(), c.count);
        EXPECT_EQ(runSizes(count), c.sizes) << c.chapters;
        // The label is as tall as its largest run, 20 or 32. The price hangs 12 below its bottom
        // edge and so moves down with the larger number.
        EXPECT_EQ(count->height(), c.sizes.size() == 2 ? 20 : 32);
        EXPECT_EQ(count->center().x(), screenWidth() / 2);
        EXPECT_EQ(cell.priceLabel()->y(), count->bottom() + 12);
        EXPECT_EQ(cell.priceLabel()->text(), c.member ? localized("StringMonthlyBuyDiscount") + " " + price : price);
        EXPECT_TRUE(cell.chapterTipLabel()->isHidden());
    }
}

// The coordinator's 78 x 104 cover becomes a 50 x 65 book turned away about its right edge, which meets the book's edge
// at x 55, centred in the row; the gloss keeps its size on the book's upper right corner.
TEST(ChapterInfoCell, TurnsTheCoverIntoASmallBookBesideItsEdge) {
    auto item = std::make_shared<PLVBatchItemModel>();
    item->chapterCount = 1;
    PLVBatchBuyChapterInfoCell cell(buyColours());
    auto* cover = new ImageView(QRectF(0, 0, 78, 104));
    const View* shade = cell.bookPageCoverShadeImageView();
    // Taken before the cover is set, so that a gloss scaled along with the book would be noticed
    // below.
    const QSizeF shadeSize = shade->size();
    cell.setupBookPageCover(item, cover, 3, std::nullopt, false);
    cell.adaptDisplayMode();
    EXPECT_EQ(cell.bookPageCoverImageView(), cover);
    // Setting the cover moves the view itself into the row; it is not copied, as the pointer
    // compared above shows.
    EXPECT_EQ(cover->superview(), cell.contentView());
    // Width and height are scaled separately, about 0.641 and 0.625, because 78 x 104 and 50 x 65
    // do not have quite the same proportions.
    EXPECT_NEAR(cover->transform().scaleX, 50.0 / 78, 1e-9);
    EXPECT_NEAR(cover->transform().scaleY, 65.0 / 104, 1e-9);
    EXPECT_EQ(cover->transform().rotationY, PLVBatchBuyChapterInfoCell::kBookTurn);
    EXPECT_EQ(cover->transform().perspective, -0.01);
    // Converting the bounds carries them through scale, turn and perspective, so these checks are
    // about where the book is drawn and not about its untransformed frame.
    const QRectF book = cover->convertTo(cover->bounds(), cell.contentView());
    EXPECT_NEAR(book.right(), 55, 0.01);
    EXPECT_EQ(cell.bookCoverPage()->x(), 55);
    EXPECT_NEAR(book.center().y(), 50, 0.01);
    EXPECT_LT(book.width(), 50) << "turned away, the book looks narrower";
    EXPECT_EQ(shade->size(), shadeSize);
    EXPECT_NEAR(shade->right(), book.right(), 0.01);
    EXPECT_NEAR(shade->y(), book.top(), 0.01);

    // The two steps on their own: the scale from the view's size as it is, then the pose, which keeps that scale.
    ImageView other(QRectF(0, 0, 100, 130));
    other.setTransform(Transform::scaled(2));
    EXPECT_EQ(cell.scaleBookCover(&other), &other);
    // The earlier scale of 2 is replaced, not multiplied: 50 / 100 and 65 / 130 both give 0.5. The
    // perspective is already set in this step, the turn not yet.
    EXPECT_EQ(other.transform(), (Transform{.scaleX = 0.5, .scaleY = 0.5, .perspective = -0.01}));
    cell.rotationBookCover(&other);
    EXPECT_EQ(
        other.transform(),
        (Transform{
            .scaleX = 0.5, .scaleY = 0.5, .rotationY = PLVBatchBuyChapterInfoCell::kBookTurn, .perspective = -0.01}));
    // The anchor is the middle of the right edge, and the position puts that point at x 55,
    // half-way down the row. The turn therefore leaves the right edge in place and moves only the
    // left one.
    EXPECT_EQ(other.anchorPoint(), QPointF(1, 0.5));
    EXPECT_EQ(other.position(), QPointF(55, 50));

    // A later configuration without a cover forgets the book.
    cell.setupBookPageCover(item, nullptr, 3, std::nullopt, false);
    EXPECT_FALSE(cell.bookPageCoverImageView());
    // The old cover leaves the row's views but is not destroyed by that, as it can still be asked
    // for its parent here.
    EXPECT_FALSE(cover->superview());
}

// The monthly form counts months and gives the yuan with the beans in full-width brackets (plain ones in English),
// without the book's edge or the tag; by night the purchase form's edge is half transparent and its tag only outlined.
TEST(ChapterInfoCell, TheMonthlyFormAndTheNightColours) {
    auto mode = buyColours();
    PLVBatchBuyChapterInfoCell monthly(mode);
    // The arguments are yuan, beans and months, in that order; two of them are prices and easily
    // swapped.
    monthly.configCell(19.9, 1990, 3);
    monthly.adaptDisplayMode();
    EXPECT_EQ(monthly.cellType, buyReleatedCellType::monthBuy);
    // The localized unit may bring spaces of its own, so it is trimmed and exactly one space is
    // expected after the number.
    EXPECT_EQ(monthly.chapterCountLabel()->text(), "3 " + localized("StringMonthlyOpenMonthCountTip").trimmed());
    EXPECT_EQ(runSizes(monthly.chapterCountLabel()), (QList<double>{32, 12}));
    EXPECT_EQ(monthly.priceLabel()->text(), QString::fromUtf8("19.9 元（1990.0 书豆）"));
    // The two parts are taken out of the view tree, not just hidden, so code that lays out or
    // shows them cannot count on a parent in the monthly form.
    EXPECT_FALSE(monthly.bookCoverPage()->superview());
    EXPECT_FALSE(monthly.chapterTipLabel()->superview());
    // Writing the field does not redraw anything by itself; the call after it rebuilds the texts
    // from the stored values.
    monthly.priceExValue = 2990;
    monthly.monthUpdateBuyCountAndPrice();
    EXPECT_TRUE(monthly.priceLabel()->text().contains("2990.0 ")) << monthly.priceLabel()->text().toStdString();
    setLanguage(Language::English);
    // The same call also picks up a changed language, and the price keeps the 2990 stored above.
    monthly.monthUpdateBuyCountAndPrice();
    EXPECT_EQ(monthly.priceLabel()->text(), "19.9 yuan (2990.0 beans)");
    setLanguage(Language::Chinese);

    PLVBatchBuyChapterInfoCell chapter(mode);
    // This row has not been given an offer: its colours depend on the mode alone and can be
    // applied first.
    chapter.adaptDisplayMode();
    EXPECT_EQ(chapter.bookCoverPage()->alpha(), 1);
    EXPECT_EQ(chapter.chapterTipLabel()->borderWidth(), 0);
    mode->setNight(true);
    chapter.adaptDisplayMode();
    EXPECT_EQ(chapter.bookCoverPage()->alpha(), 0.5);
    EXPECT_GT(chapter.chapterTipLabel()->borderWidth(), 0);
    EXPECT_EQ(chapter.chapterTipLabel()->backgroundColor().alpha(), 0);
}

// Four privileges with five equal gaps: on a 320-point screen at x 16, 92, 168 and 244. A tap reaches the row's owner
// with its privilege; by night the icons fade and the bottom line goes.
TEST(MonthlyIntroduceCell, SpreadsThePrivilegesAndPassesOnTheirTaps) {
    // The gap is what four buttons of 60 leave over, shared by five: (320 - 240) / 5 = 16. Each
    // button therefore starts 60 + 16 = 76 after the one before.
    for (int position = 0; position < 4; ++position)
        EXPECT_EQ(PLVMonthlyIntroduceCell::buttonFrame(position, 320), QRectF(16 + 76 * position, 12, 60, 54));

    auto mode = std::make_shared<PLVBatchSelectDisplayMode>();
    PLVMonthlyIntroduceCell cell(mode);
    EXPECT_EQ(cell.cellType, buyReleatedCellType::monthBuy);
    std::optional<int> tapped;
    // The buttons were built with the row, before this field was assigned, so they have to look
    // the delegate up at the time of the tap.
    cell.delegate = [&](int type) { tapped = type; };
    ASSERT_EQ(cell.buttons().size(), 4);
    emit cell.buttons()[2]->clicked();
    EXPECT_EQ(tapped, 2);
    EXPECT_EQ(cell.buttons()[2]->titleLabel()->text(), localized("StringMonthlyNewIntroduct2"));

    // The line is found by its place, as the first child of the row's first child. Adding another
    // view before it would make these checks look at the wrong one.
    const auto line = [&] { return cell.contentView()->subviews().first()->subviews().first(); };
    EXPECT_FALSE(line()->isHidden());
    mode->setNight(true);
    cell.adaptDisplayMode(mode);
    EXPECT_TRUE(line()->isHidden());
    EXPECT_EQ(cell.buttons()[0]->iconView()->alpha(), 0.5);

    // A button alone keeps its lists in the order of the privileges; one it does not know shows neither.
    std::optional<int> alone;
    // Type 7 lies outside the four known privileges. The button must not index its lists with it,
    // yet it still reports the type it was given when tapped.
    PLVMonthlyIntroduceButton unknown(
        QRectF(0, 0, 60, 54), 7, [&](int type) { alone = type; }, mode);
    EXPECT_EQ(unknown.buttonIcons(), (QStringList{"buy_month_free", "buy_month_bookdiscount",
                                                  "buy_month_bookhighpriority", "buy_month_vipidentity"}));
    EXPECT_EQ(unknown.buttonTitles().value(3), localized("StringMonthlyNewIntroduct3"));
    EXPECT_TRUE(unknown.titleLabel()->text().isEmpty());
    EXPECT_TRUE(unknown.iconView()->image().isNull());
    unknown.clicked();
    EXPECT_EQ(alone, 7);
}

// Laying the buttons again replaces them: one set, in the row's colours, still passing on their taps, and one button
// laid at a position takes the place of the one there.
TEST(MonthlyIntroduceCell, AnUpdateLaysTheButtonsAfreshInPlaceOfTheOldOnes) {
    auto mode = std::make_shared<PLVBatchSelectDisplayMode>();
    mode->setNight(true);
    PLVMonthlyIntroduceCell cell(mode);
    std::optional<int> tapped;
    cell.delegate = [&](int type) { tapped = type; };
    // Collects the buttons that are really in the view tree. The row's own list could look right
    // while old buttons were still on the screen, so the two are compared.
    const auto laid = [&] {
        QList<PLVMonthlyIntroduceButton*> buttons;
        for (View* view : cell.contentView()->subviews().first()->subviews()) {
            if (auto* button = dynamic_cast<PLVMonthlyIntroduceButton*>(view))
                buttons.append(button);
        }
        return buttons;
    };
    // A QPointer turns null when its object is destroyed, which makes it possible to ask about the
    // old button without touching freed memory.
    const QPointer<PLVMonthlyIntroduceButton> first = cell.buttons()[0];
    // A wrong type is put in on purpose: the update has to set the monthly type again as well as
    // the buttons.
    cell.cellType = buyReleatedCellType::batchBuy;
    cell.updateCell();
    // Two updates without a pause between them, so the second meets whatever the first has left
    // and must still end with a single set.
    cell.updateCell();
    // Pending events are run first, so that a button whose deletion was put off is gone before it
    // is looked for.
    pump();
    EXPECT_FALSE(first) << "the old buttons go";
    EXPECT_EQ(cell.cellType, buyReleatedCellType::monthBuy);
    // Equal in order as well as in content, and the test stops here otherwise, because the loop
    // below indexes four buttons.
    ASSERT_EQ(laid(), cell.buttons());
    EXPECT_EQ(cell.buttonTypes(), (QList<int>{0, 1, 2, 3}));
    for (int position = 0; position < 4; ++position) {
        EXPECT_EQ(cell.buttons()[position]->frame(), PLVMonthlyIntroduceCell::buttonFrame(position, screenWidth()));
        EXPECT_EQ(cell.buttons()[position]->introduceType(), position);
        EXPECT_EQ(cell.buttons()[position]->iconView()->alpha(), 0.5) << "laid by night";
    }
    emit cell.buttons()[3]->clicked();
    EXPECT_EQ(tapped, 3);

    // The arguments are the place, then the privilege: the third privilege is laid at the second
    // place. Position and type need not agree, so the frame comes from the first and the title and
    // reported tap from the second.
    PLVMonthlyIntroduceButton* replaced = cell.createSingleButtonWithType(1, 2);
    ASSERT_TRUE(replaced);
    pump();
    EXPECT_EQ(laid().size(), 4);
    EXPECT_EQ(cell.buttons()[1], replaced);
    EXPECT_EQ(replaced->frame(), PLVMonthlyIntroduceCell::buttonFrame(1, screenWidth()));
    EXPECT_EQ(replaced->titleLabel()->text(), localized("StringMonthlyNewIntroduct2"));
    emit replaced->clicked();
    EXPECT_EQ(tapped, 2);
    EXPECT_FALSE(cell.createSingleButtonWithType(4, 0)) << "the row has four places";
    EXPECT_FALSE(cell.createSingleButtonWithType(-1, 0));
    // The two refused places have neither added a button nor taken one away.
    EXPECT_EQ(laid().size(), 4);
}

// The recommended batch's row names the chapters and shows its spinner, left of the buy text, only while buying.
TEST(RecommentBuyTipCell, NamesTheBatchAndTurnsOnlyWhileBuying) {
    PLVRecommentBuyTipCell cell(buyColours());
    cell.configCellChapters(10);
    EXPECT_EQ(cell.tipLabel()->text(), localized("StringPruchaseFastBuyTip").arg(10));
    EXPECT_TRUE(cell.waitingTip()->isHidden());
    // The flag switches text and spinner together, and the call with false below must undo both.
    cell.updateTipState(true);
    EXPECT_EQ(cell.buyLabel()->text(), localized("StringPurchaseIsBuying"));
    EXPECT_FALSE(cell.waitingTip()->isHidden());
    EXPECT_EQ(cell.waitingTip()->right(), cell.buyLabel()->x());
    EXPECT_EQ(cell.waitingTip()->center().y(), cell.buyLabel()->center().y());
    cell.updateTipState(false);
    EXPECT_EQ(cell.buyLabel()->text(), localized("StringPurchaseConfirmToBuy"));
    EXPECT_TRUE(cell.waitingTip()->isHidden());
    EXPECT_EQ(cell.tipLabel()->frame(), QRectF(15, 0, screenWidth(), 32));
}

// The spinner keeps the look of the mode its row was built in; the labels and the ground follow each change.
TEST(RecommentBuyTipCell, TheSpinnerKeepsItsLookWhenTheRowIsRecoloured) {
    // Both directions are run: a row built by day and recoloured for the night, and the reverse.
    for (const bool builtAtNight : {false, true}) {
        auto mode = buyColours(builtAtNight);
        PLVRecommentBuyTipCell cell(mode);
        // Spinner and label colours are noted before the flip, because the first must stay as it
        // was and the second must differ from it.
        const QColor built = cell.waitingTip()->color();
        EXPECT_EQ(built, builtAtNight ? colorWithHex(0x808080) : QColor(Qt::white));
        const QColor ink = cell.tipLabel()->textColor();
        mode->setNight(!builtAtNight);
        cell.adaptDisplayMode();
        EXPECT_EQ(cell.waitingTip()->color(), built) << builtAtNight;
        EXPECT_NE(cell.tipLabel()->textColor(), ink) << builtAtNight;
    }
}

TEST(MonthlyTipCell, TheTipRunsFromTheMarginAcrossTheScreenClearOfTheRuleButton) {
    Device::setProfile({.screenSize = {320, 568}});
    for (const Language language : {Language::Chinese, Language::English}) {
        setLanguage(language);
        PLVMonthlyTipCell cell(std::make_shared<PLVBatchSelectDisplayMode>());
        // The two views are found by their object names, so renaming either in the cell makes the
        // search come back empty.
        View* tip = nullptr;
        View* rule = nullptr;
        for (View* view : cell.contentView()->subviews()) {
            if (view->objectName() == "monthly.tip")
                tip = view;
            if (view->objectName() == "monthly.rule")
                rule = view;
        }
        // Both pointers are used right below, so the test stops here if one of the names was not
        // found.
        ASSERT_TRUE(tip && rule);
        EXPECT_EQ(tip->frame(), QRectF(15, 35, 320, 12));
        const auto* label = static_cast<Label*>(tip);
        // The tip's frame reaches from 15 to 335 and so passes under the rule button in any case.
        // What has to stay clear is the ink, measured from the same margin in the label's font.
        EXPECT_LT(15 + textSize(label->text(), label->font()).width(), rule->x()) << "the words stay clear of the rule";
    }
    setLanguage(Language::Chinese);
}

TEST(BalanceCell, WarnsWhenShortAndStopsTheIconAtTheEndOfItsTurn) {
    PLVBatchBuyBalanceInfoCell cell(buyColours());
    // A balance of 12.35 against a price of 20 is too little, so the line turns red. The amount
    // shows as 12.3 and not as 12.4.
    cell.configCellWithBalance(12.35, 20);
    EXPECT_EQ(cell.balanceInfoLabel()->font(), appFont(12));
    EXPECT_TRUE(cell.balanceInfoLabel()->text().startsWith("12.3"));
    EXPECT_EQ(cell.balanceInfoLabel()->textColor(), QColor("#f30034"));
    // A balance equal to the price is enough: the warning is for strictly less.
    cell.configCellWithBalance(20, 20);
    EXPECT_EQ(cell.balanceInfoLabel()->textColor(), QColor("#b2b2b2"));
    // 10.3 - 3.0 is a hair above 7.3 in floating point; in hundredths the balance pays it exactly.
    cell.configCellWithBalance(7.3, 10.3 - 3.0);
    EXPECT_EQ(cell.balanceInfoLabel()->textColor(), QColor("#b2b2b2"));

    cell.refreshBalanceAnimationEnd(); // without a start: nothing
    int starts = 0;
    // The start of the turn is what asks the owner for a new balance; the owner then calls the end
    // when the answer is there.
    cell.setDelegate([&] { ++starts; });
    cell.refreshBalanceAnimationStart();
    EXPECT_EQ(starts, 1);
    // Closed until the icon stops, so that a second tap cannot start another refresh on top of the
    // running one.
    EXPECT_FALSE(cell.refreshButton()->isUserInteractionEnabled());
    // One second in, with turns of 0.618 s: the stop comes 0.618 - 0.382 - 0.05 = 0.186 s later.
    step(1000ms);
    cell.refreshBalanceAnimationEnd();
    // One millisecond short of the computed 186 the icon still turns, and at 187 it has stopped.
    // Ending the request and ending the turn are thus two separate moments, and the button opens
    // again only with the second.
    step(185ms);
    EXPECT_TRUE(cell.refreshIcon()->hasAnimation("rotationIcon"));
    step(2ms);
    EXPECT_FALSE(cell.refreshIcon()->hasAnimation("rotationIcon"));
    EXPECT_TRUE(cell.refreshButton()->isUserInteractionEnabled());

    // 0.6 s in the rest of the turn is too short: at once.
    cell.refreshBalanceAnimationStart();
    step(600ms);
    // Only 0.618 - 0.6 = 0.018 s of the turn is left, less than the 0.05 taken off, so the delay
    // would be negative and the animation is removed without waiting.
    cell.refreshBalanceAnimationEnd();
    EXPECT_FALSE(cell.refreshIcon()->hasAnimation("rotationIcon"));
}

TEST(CouponCell, SaysWhichCouponAppliesOrWhyNone) {
    auto coupon = std::make_shared<PLVBeanCouponModel>();
    coupon->beanId = 5;
    coupon->beanPrice = 5;
    auto none = std::make_shared<PLVBeanCouponModel>();
    none->beanId = CouponId::kNone;
    // Having no coupon comes first: the state is NoCoupon even if a model is passed. With the none
    // id the state is NotApplied only for one chapter of type 3; two chapters or type 1 give
    // Applies, although the line still says that no coupon is used.
    struct Case {
        BeanCouponPtr coupon;
        qint64 chapters;
        bool hasCoupon;
        bool batch;
        int purType;
        BeanCellCouponState state;
        QString line;
    };
    const QString notUsing = localized("StringPurchaseNotUsingCoupon");
    for (const Case& c :
         {Case{coupon, 1, false, false, 3, BeanCellCouponState::NoCoupon, notUsing},
          Case{none, 1, true, false, 3, BeanCellCouponState::NotApplied, notUsing},
          Case{none, 2, true, false, 3, BeanCellCouponState::Applies, notUsing},
          Case{none, 1, true, false, 1, BeanCellCouponState::Applies, notUsing},
          Case{coupon, 1, true, false, 3, BeanCellCouponState::Applies, "使用5.0书豆代金券抵扣3.2书豆"}}) {
        PLVBatchBuyBeanCouponInfoCell cell(buyColours());
        // The last two arguments are the number named in the explanation and the amount taken off.
        // A coupon worth 5.0 therefore reads as taking off 3.2 here.
        cell.configCellWithModel(c.coupon, c.chapters, c.hasCoupon, c.batch, c.purType, 3, 3.2);
        EXPECT_EQ(cell.cellClickState(), c.state);
        EXPECT_EQ(cell.beanCouponInfoLabel()->text(), c.line);
        // The small tag explains why a coupon does not apply, so it shows in each state but
        // Applies.
        EXPECT_EQ(cell.beanAllowStateLabel()->isHidden(), c.state == BeanCellCouponState::Applies);
        if (c.state == BeanCellCouponState::NotApplied)
            EXPECT_EQ(cell.beanAllowStateLabel()->text(), localized("StringPurchaseTooMuchUsingCoupon").arg(3));
    }
}

// The monthly panel's coupon row: a chosen coupon shows what it takes off, a refusal says so, and a later price keeps
// saying that no coupon is used. By night the count tag is only outlined.
TEST(CouponCell, TheMonthlyRefusalAndTheCountTagByNight) {
    auto coupon = std::make_shared<PLVBeanCouponModel>();
    coupon->beanId = 5;
    coupon->beanPrice = 5;
    const QString notUsing = localized("StringPurchaseNotUsingCoupon");
    auto mode = buyColours();
    PLVBatchBuyBeanCouponInfoCell cell(mode);
    // A price may arrive before any coupon has been configured, so the row has to cope with having
    // no model yet.
    cell.updateInfoValueWithLowPrice(3);
    EXPECT_EQ(cell.beanCouponInfoLabel()->text(), notUsing) << "nothing configured yet";
    // No lower price is given here, so the coupon counts in full: worth 5.0, taking off 5.0.
    cell.monthlyConfigCell(coupon, true);
    EXPECT_EQ(cell.cellClickState(), BeanCellCouponState::Applies);
    EXPECT_EQ(cell.beanCouponInfoLabel()->text(), "使用5.0书豆代金券抵扣5.0书豆");
    EXPECT_NEAR(cell.beanCouponInfoLabel()->right(), screenWidth() - 35, 1e-9);
    // The refusal replaces both the state and the text, although the chosen coupon was set just
    // before.
    cell.monthlyMoneyBuy();
    EXPECT_EQ(cell.cellClickState(), BeanCellCouponState::CannotBeUsed);
    EXPECT_EQ(cell.beanAllowStateLabel()->text(), localized("StringPurchaseCouponCannotBeUsed"));
    EXPECT_EQ(cell.beanCouponInfoLabel()->text(), localized("StringMonthlyCanNotUsingCoupon"));
    // After a refusal a new price must not bring back the line about the coupon's discount.
    cell.updateInfoValueWithLowPrice(3);
    EXPECT_EQ(cell.beanCouponInfoLabel()->text(), notUsing);

    auto none = std::make_shared<PLVBeanCouponModel>();
    none->beanId = CouponId::kNone;
    // Night is set before the row is configured again, and no separate recolouring follows: the
    // configuration itself has to apply the current colours to the tag it shows.
    mode->setNight(true);
    cell.configCellWithModel(none, 1, true, false, 3, 3, 2);
    EXPECT_EQ(cell.beanAllowStateLabel()->backgroundColor().alpha(), 0);
    EXPECT_EQ(cell.beanAllowStateLabel()->borderWidth(), cell.sepLineWidth());
    EXPECT_EQ(cell.beanAllowStateLabel()->borderColor(), mode->getColor("buyBtnBackGroundColor", 0.5));
}

// The switch row turns into the membership's renewal and tells its owner only of the reader's own flips.
TEST(AutoBuySwitchRow, RenewsTheMembershipAndReportsOnlyTheReadersFlips) {
    PLVBatchBuyAutoBuyInfoCell cell(buyColours());
    std::optional<bool> reported;
    cell.setDelegate([&](bool on) { reported = on; });
    // Turning the switch on from code goes through the same control the reader uses, so the row
    // has to tell the two apart, or its owner would save a choice nobody made.
    cell.configAutoMonthlyBuy(true);
    EXPECT_EQ(cell.cellType, buyReleatedCellType::monthBuy);
    EXPECT_TRUE(cell.autoBuyTipLabel()->text().startsWith(localized("StringMonthlyAutoOpenNextMonth")));
    EXPECT_TRUE(cell.autoBuyButton()->isOn());
    EXPECT_FALSE(reported) << "setting the switch is not a flip";
    emit cell.autoBuyButton()->toggled(false); // as the reader's flip sends it
    EXPECT_EQ(reported, false);

    // The row goes back to the chapter type, but the label keeps the renewal text it had; the
    // chapter wording is returned by autoBuyTipLabelText(). Whoever reads the label and whoever
    // calls that method get different texts here.
    cell.configAutoBuyButtonState(true);
    EXPECT_EQ(cell.cellType, buyReleatedCellType::batchBuy);
    EXPECT_TRUE(cell.autoBuyTipLabel()->text().startsWith(localized("StringMonthlyAutoOpenNextMonth")));
    EXPECT_EQ(cell.autoBuyTipLabelText(),
              localized("StringPurchaseAutoBuyNextChapter") + localized("StringPurchaseAutoBuyNotice"));
}

} // namespace
} // namespace pelio::test
