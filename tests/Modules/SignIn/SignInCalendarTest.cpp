/*
 * Exercises the sign-in calendar from single cells up to the complete month and the tip bubbles.
 * Cells, headers and the month grid are built directly with fixed sizes and checked right after
 * being filled, while presses, the calendar itself and the bubbles need a root screen and stepped
 * time. The calendar reads the plant model held by the shared sign-in controller, so a test first
 * writes server data into that model and then opens the calendar. The calendar and that model are
 * shared objects, so changes made to them last beyond a single call.
 */
#include "Modules/SignIn/Calendar/PLVCalendarViewController.h"
#include "Modules/SignIn/Controller/PLVSignInViewController.h"
#include "Modules/SignIn/Manager/PLVSignInPlantManager.h"
#include "Modules/SignIn/Models/SignInDates.h"
#include "Modules/SignIn/Pop/PLVSigninPopView.h"

#include "Modules/SignIn/SignInFixtures.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Pictures.h"
#include "support/AppRootScreen.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"

namespace pelio::test {
namespace {

// Builds a prize from the fixture's JSON. Parsing has to succeed, because the result is
// dereferenced at once. Holding it by shared pointer lets the checks ask whether a cell keeps this
// very object and not just an equal one.
PrizeEntityPtr entity(const QString& id, int gainType) {
    return std::make_shared<PLVWardListEntity>(*PLVWardListEntity::fromJson(prizeEntry(id, gainType, 1, "3")));
}

TEST(SignInCalendar, DayCellsShowWaterMissesAndPrizes) {
    const PrizeEntityPtr addUp = entity("a", 1);
    const PrizeEntityPtr addUp2 = entity("b", 1);
    const PrizeEntityPtr date = entity("d", 2);
    // The number's colour follows dayState: 1 and 2 are watered, 3 is missed. A gain kind turns
    // the number white, and a prize in the list hides it behind the gift. The water mark is
    // independent of that, so a missed day with a prize still shows it. Of several prizes the last
    // one is kept: {addUp, addUp2} gives addUp2.
    const struct {
        const char* name;
        PLVCalendarDayModel day;
        QColor number; // invalid: the number is hidden behind a gift
        QString gift;
        QString water;
        PrizeEntityPtr prize;
    } cases[] = {
        {"watered", {.day = 4, .dayState = 1}, QColor("#d1e58d"), "", "calendar_waterd_icon", nullptr},
        {"watered too", {.day = 4, .dayState = 2}, QColor("#d1e58d"), "", "calendar_waterd_icon", nullptr},
        {"missed", {.day = 4, .dayState = 3}, QColor("#ff8e40"), "", "calendar_lose_waterd_icon", nullptr},
        {"ahead", {.day = 4, .dayState = 0}, QColor(Qt::white), "", "", nullptr},
        {"a prize kind without prizes",
         {.day = 4, .dayState = 1, .gainTypeEnum = 2},
         QColor(Qt::white),
         "",
         "calendar_waterd_icon",
         nullptr},
        {"a date prize picked",
         {.day = 4, .prizeInfos = {date}, .dayState = 3, .gainTypeEnum = 2, .giftGetState = -1},
         QColor(),
         "calendar_gift_date_picked_icon",
         "calendar_lose_waterd_icon",
         date},
        {"a date prize ahead",
         {.day = 4, .prizeInfos = {addUp, date}, .gainTypeEnum = 2, .giftGetState = 1},
         QColor(),
         "calendar_gift_date_icon",
         "",
         date},
        {"two add-up prizes",
         {.day = 4, .prizeInfos = {addUp, addUp2}, .gainTypeEnum = 1, .giftGetState = 0},
         QColor(),
         "calendar_gift_addup_icon",
         "",
         addUp2},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        PLVCalendarCell cell(QRectF(0, 0, 39, 52.4));
        // Today is the 9th, so day 4 must not carry today's mark.
        cell.setDataForCalendarModel(std::make_shared<PLVCalendarDayModel>(each.day), 9, each.day.day);
        EXPECT_EQ(cell.dayLabel()->isHidden(), !each.number.isValid());
        if (each.number.isValid())
            EXPECT_EQ(cell.dayLabel()->textColor(), each.number);
        EXPECT_EQ(cell.giftIcon()->isHidden(), each.gift.isEmpty());
        EXPECT_EQ(cell.isGift(), !each.gift.isEmpty());
        if (!each.gift.isEmpty())
            EXPECT_EQ(pictureName(cell.giftIcon()->image()), each.gift);
        EXPECT_EQ(pictureName(cell.waterIcon()->image()), each.water);
        EXPECT_EQ(cell.prizeModel(), each.prize);
        EXPECT_TRUE(cell.todayCover()->isHidden());
    }

    // Today's mark drops 5 points once today is watered.
    PLVCalendarCell today(QRectF(0, 0, 39, 52.4));
    today.setDataForCalendarModel(std::make_shared<PLVCalendarDayModel>(PLVCalendarDayModel{.day = 9}), 9);
    EXPECT_FALSE(today.todayCover()->isHidden());
    // 26.2 is the middle of the cell's height of 52.4; watered, the mark moves to 26.2 + 5 = 31.2.
    EXPECT_DOUBLE_EQ(today.todayCover()->center().y(), 26.2);
    today.setDataForCalendarModel(std::make_shared<PLVCalendarDayModel>(PLVCalendarDayModel{.day = 9, .dayState = 1}),
                                  9);
    EXPECT_DOUBLE_EQ(today.todayCover()->center().y(), 31.2);

    // A list that ends in no prize definition leaves the day without one to open.
    PLVCalendarCell odd(QRectF(0, 0, 39, 52.4));
    odd.setDataForCalendarModel(std::make_shared<PLVCalendarDayModel>(
                                    PLVCalendarDayModel{.day = 4, .prizeInfos = {addUp, nullptr}, .gainTypeEnum = 1}),
                                9);
    // The cell takes the last entry, which is null here, and does not fall back to the prize
    // before it. The day still counts as a gift because its list is not empty.
    EXPECT_EQ(odd.prizeModel(), nullptr);
    EXPECT_TRUE(odd.isGift());

    // The number gives way under the finger and springs back, also behind a gift.
    AppRootScreen root;
    // A press goes to a point on the screen, so this cell has to hang in a shown view, unlike the
    // free-standing ones above.
    auto* pressed = root.rootViewController()->view()->add<PLVCalendarCell>(QRectF(40, 120, 39, 52.4));
    pressed->setDataForCalendarModel(
        std::make_shared<PLVCalendarDayModel>(PLVCalendarDayModel{.day = 4, .prizeInfos = {date}, .gainTypeEnum = 2}),
        9);
    ui::press(pressed->screenFrame().center());
    EXPECT_TRUE(pressed->dayLabel()->hasAnimation("rechargeCellScaleAnim"));
    // A full second lets the shrinking finish; the number must then hold 0.94 for as long as the
    // finger stays down.
    step(1s);
    EXPECT_NEAR(pressed->dayLabel()->transform().scaleX, 0.94, 1e-6);
    ui::release();
    step(2s);
    EXPECT_NEAR(pressed->dayLabel()->transform().scaleX, 1, 1e-6);
}

TEST(SignInCalendar, WeekdaysAndLegendStandWhereTheyBelong) {
    for (const Language language : {Language::Chinese, Language::English}) {
        setLanguage(language);
        PLVCalendarWeekHeaderCell header(QRectF(0, 0, 35, 46.7));
        header.setDataForWeekDay(7);
        EXPECT_EQ(header.weekDay(), 7);
        EXPECT_EQ(pictureName(header.weekHeaderImageView()->image()), "calendar_weekday_7");
        // The picture is 10 high and sits on the cell's lower edge: 46.7 - 10 = 36.7.
        EXPECT_EQ(header.weekHeaderImageView()->frame(), QRectF(0, 36.7, 35, 10));
        EXPECT_FALSE(header.weekHeaderImageView()->image().isNull());
    }
    // The weekday pictures are written in the language of the moment.
    setLanguage(Language::Chinese);
    // Kept as an image before the language changes, since the same name gives another picture
    // afterwards.
    const QImage chinese = picture("calendar_weekday_1");
    setLanguage(Language::English);
    EXPECT_NE(picture("calendar_weekday_1"), chinese);

    PLVCalendarBottomDescCell desc(QRectF(0, 0, 305, 320));
    desc.setDataForDesc("说明\n第二行");
    EXPECT_EQ(desc.descMessage(), "说明\n第二行");
    EXPECT_EQ(desc.descLabel()->y(), 75.5);
    // The label is as high as its text needs and does not fill the 320 of the cell.
    EXPECT_LT(desc.descLabel()->height(), 320);
}

TEST(SignInCalendar, HeaderCountsStayWithinAMonth) {
    // 0 to 31 are shown as they are. 32, -1 and a missing count give a single blank, not an empty
    // text.
    for (const auto& [days, shown] :
         {std::pair<std::optional<qint64>, QString>{0, "0"}, {31, "31"}, {32, " "}, {-1, " "}, {std::nullopt, " "}}) {
        PLVWaterDaysView view(QRectF(0, 0, 172, 140));
        view.configView(days, false);
        EXPECT_EQ(view.daysLabel()->text(), shown);
        EXPECT_EQ(view.unitLabel()->textColor(), QColor("#fd8a3d"));
    }
    PLVYearMonthView badge(QRectF(0, 0, 95, 30));
    // The zone has to be fixed before the date is made. The 31st is the last day of January, so a
    // shift between zones could move it into February.
    fixSignInTimeZone();
    badge.setDataForDate(SignInDates::fromServerTime(serverTimeOf(2018, 1, 31)));
    EXPECT_EQ(badge.yearMonthLabel()->text(), "2018年1月");
}

// The grid of a 375-point screen: seven cells and six even gaps between 20-point margins, rows 10 apart.
TEST(SignInCalendar, TheMonthGridFillsItsRows) {
    PLVMonthView month(QRectF(0, 0, 345, 320));
    // Six blanks, then 31 days. The callback leaves the cells unfilled, which is why a day cell
    // below exists but has no model.
    month.reload(6, 31, "说明", [](PLVCalendarCell&, int) {});
    const QSizeF size = month.itemSize(PLVMonthView::kSectionDays);
    // Between the margins 345 - 40 = 305 points remain. Seven cells of 35 take 245 and six gaps of
    // 10 take the other 60. The height is four thirds of the width.
    EXPECT_EQ(size.width(), 35);
    EXPECT_DOUBLE_EQ(size.height(), 245.0 / 7 * 4 / 3);
    EXPECT_EQ(month.itemFrame(PLVMonthView::kSectionDays, 0).x(), 20);
    EXPECT_DOUBLE_EQ(month.itemFrame(PLVMonthView::kSectionDays, 6).right(), 325);
    EXPECT_EQ(month.itemFrame(PLVMonthView::kSectionDays, 7).y() -
                  month.itemFrame(PLVMonthView::kSectionDays, 0).bottom(),
              10);
    EXPECT_DOUBLE_EQ(month.topInset(), 345.0 / 7 * 0.75 - 10);
    // The content inset is the same amount with the sign turned, which pulls the content up.
    EXPECT_DOUBLE_EQ(month.contentInset().top(), -month.topInset());
    // Six blanks and 31 days take six rows; the last day stands in the second column.
    EXPECT_FALSE(month.cellAtItem(5));
    EXPECT_EQ(month.cellAtItem(6)->calendarModel(), nullptr);
    // Items count from 0, so the last of 6 + 31 = 37 is item 36. 36 is 5 * 7 + 1, the second
    // column of the sixth row.
    EXPECT_EQ(month.itemFrame(PLVMonthView::kSectionDays, 36).x(), month.itemFrame(PLVMonthView::kSectionDays, 1).x());
    EXPECT_EQ(month.itemFrame(PLVMonthView::kSectionDesc, 0).width(), 305);
}

TEST(SignInCalendar, AMadeUpDayTurnsFromMissedToWateredWithEightRays) {
    fixSignInTimeZone();
    AppRootScreen root;
    QList<int> days(30, 0);
    days[0] = 3;
    // A reference to the shared model, so the updates below reach the calendar without being
    // passed to it.
    PLVSignInPlantModel& plant = PLVSignInViewController::sharedInstance().signInPlantManager().getSignInPlantModel();
    // 1 May 2018 is a Tuesday.
    plant.updateData({{"curTime", QString::number(serverTimeOf(2018, 5, 9))},
                      {"calendarInfo", QJsonObject{{"everydayStatus", statusesOf(QList<int>(31, 0))}}}},
                     nullptr);
    plant.calendarInfo->days[0]->dayState = 1; // the server has already counted it
    auto& calendar = PLVCalendarViewController::sharedInstance();
    // Left unset so that an answer not yet given differs from each answer that can be given.
    std::optional<PLVSignInCalendarStatus> status;
    calendar.supplementaryWater(1, [&](PLVSignInCalendarStatus answer) { status = answer; });
    step(100ms);
    // The week starts on Sunday, so a month that begins on a Tuesday has two blanks and its first
    // day is item 2.
    PLVCalendarCell* first = calendar.monthView()->cellAtItem(2);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->dayLabel()->textColor(), QColor("#ff8e40")) << "drawn missed until the animation";
    step(700ms);
    // 800 ms after the call the caller has its answer and the eight rays are on screen, but the
    // day's colour is not checked until 600 ms later.
    EXPECT_EQ(status, PLVSignInCalendarStatus::Shown);
    EXPECT_EQ(ui::findAll([](View* view) { return view->objectName() == "signIn.calendar.ray"; }).size(), 8);
    step(600ms);
    EXPECT_EQ(first->dayLabel()->textColor(), QColor("#d1e58d"));
    // Drawing the day as missed was a matter of the view alone; the model must still say watered.
    EXPECT_EQ(plant.calendarInfo->days[0]->dayState, 1);
    ui::settle();
    EXPECT_TRUE(ui::findAll([](View* view) { return view->objectName() == "signIn.calendar.ray"; }).isEmpty());
    calendar.hiddenCalendar();
    ui::settle();

    // A month that does not fit the server's date shows no day at all.
    plant.updateData({{"calendarInfo", QJsonObject{{"everydayStatus", statusesOf(QList<int>(30, 0))}}}}, nullptr);
    status.reset();
    calendar.supplementaryWater(1, [&](PLVSignInCalendarStatus answer) { status = answer; });
    // No time is stepped after the call, so the failure has to be reported before
    // supplementaryWater returns.
    EXPECT_EQ(status, PLVSignInCalendarStatus::Failure);
    EXPECT_FALSE(ui::find("signIn.calendar.card"));

    // With nowhere to show it, the caller still hears.
    plant.updateData({{"calendarInfo", QJsonObject{{"everydayStatus", statusesOf(QList<int>(31, 0))}}}}, nullptr);
    // The statuses fit the month again, which leaves the missing host as the reason for the
    // failure.
    calendar.host = [] { return nullptr; };
    status.reset();
    calendar.supplementaryWater(2, [&](PLVSignInCalendarStatus answer) { status = answer; });
    EXPECT_EQ(status, PLVSignInCalendarStatus::Failure);
    EXPECT_FALSE(PLVCalendarViewController::isShowing());
}

TEST(SignInCalendar, TipBubblesPointAtTheirSpotAndGoByThemselves) {
    AppRootScreen root;
    View* host = root.rootViewController()->view();
    // The waterings among plain words, the beans in green, then a plain "+" and the prize in green.
    auto* counts =
        host->add<PLVSigninPopView>(QPointF(200, 300), signPopType::WateringWithPrize, 3, 5, QString("礼包"), true);
    const StyledText& text = counts->contentLabel()->styledText();
    EXPECT_EQ(text.text, "再浇水3次，可领取5书豆+礼包");
    // Writes each run as its text and colour name, so one comparison covers where the text is
    // split and how each part is coloured.
    QStringList segments;
    for (const TextRun& run : text.runs)
        segments << text.text.mid(run.start, run.length) + " " + run.color->name();
    // The "+" needs a run of its own because it is plain between two green parts.
    EXPECT_EQ(segments, (QStringList{"再浇水3次，可领取 #424d51", "5书豆 #abc650", "+ #424d51", "礼包 #abc650"}));
    EXPECT_EQ(counts->contentText(), localized("StringSigninWateringGetBeansPrice"));
    EXPECT_EQ(counts->frame(), QRectF(0, 0, 123, 120));

    // A tip above its spot is built 3 above it and, once shown, reaches 3 below it.
    auto* above = host->add<PLVSigninPopView>(QPointF(200, 100), signPopType::TipAbove, "点这里", false);
    const double height = above->panelHeight();
    EXPECT_EQ(height, above->contentLabel()->height() + 30);
    // The bubble is 123 wide and starts 96 left of its spot: 200 - 96 = 104. Its lower edge lies
    // at 97 before it is shown and at 103 afterwards, a move of 6 points down.
    EXPECT_EQ(above->popView()->frame(), QRectF(104, 100 - height - 3, 123, height));
    EXPECT_EQ(pictureName(above->popView()->findChild<ImageView*>()->image()), "calendar_prize_popup_bubble");
    above->showPopView();
    ui::settle();
    EXPECT_NEAR(above->popView()->frame().bottom(), 103, 1e-6);
    EXPECT_NEAR(above->popView()->frame().top(), 103 - height, 1e-6);

    auto* below = host->add<PLVSigninPopView>(QPointF(200, 100), signPopType::TipBelow, "点这里浇水", false);
    // A bubble below its spot starts 3 under it, at 100 + 3, with the same left edge as the one
    // above.
    EXPECT_EQ(below->popView()->frame().topLeft(), QPointF(104, 103));
    EXPECT_EQ(below->popDir(), signPopDir::Below);
    EXPECT_EQ(pictureName(below->popView()->findChild<ImageView*>()->image()), "calendar_prize_popup_bubble_down");

    bool hidden = false;
    counts->hideFinished = [&](bool) { hidden = true; };
    counts->showPopView();
    step(1s);
    ui::screenshot("signin_tip_bubbles");
    step(2s);
    // Three seconds have passed since the first showing. Four more make seven, past the first
    // limit, yet the bubble must still be there because the count began anew. Another 1.5 seconds
    // make 5.5 since this call, and it goes.
    counts->showPopView(); // the five seconds start again
    step(4s);
    EXPECT_FALSE(hidden);
    step(1500ms);
    ui::settle();
    EXPECT_TRUE(hidden);
    EXPECT_FALSE(counts->superview()) << "gone with its panel";
    below->showPopView();
    // Six seconds exceed the five after which the other bubble hides; this one was made with false
    // as its last argument and waits for hidePopView.
    step(6s);
    EXPECT_TRUE(ui::isShown("点这里浇水")) << "no auto-hide";
    below->hidePopView();
    ui::settle();
    EXPECT_FALSE(ui::find("点这里浇水"));
}

} // namespace
} // namespace pelio::test
