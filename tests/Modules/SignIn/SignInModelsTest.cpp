/*
 * Feeds small JSON pages to the sign-in models and checks the state they end up with: counters,
 * calendar days, placed prizes, notices, prize definitions and the file kept per user. The
 * builders at the top assemble a page, and most tests pass it to updateData, often several pages
 * in turn on one plant, because what a later page keeps, replaces or clears is as much under test
 * as what it sets. Prize definitions travel apart from the page, as the second argument, and a
 * null there means there is no prize list. The fixture fixes the time zone before each test, since
 * days of the month are worked out from server time.
 */
#include "Modules/SignIn/Models/PLVSignInPlantModel.h"
#include "Modules/SignIn/Models/SignInDates.h"

#include "CommonLibs/User/PLVUserManager.h"
#include "Modules/SignIn/SignInFixtures.h"
#include "Platform/System/PropertyList.h"
#include "Platform/System/Resources.h"
#include "support/TestSupport.h"

#include <QFile>

namespace pelio::test {
namespace {

// Definitions are keyed by their id, so of two with the same id the later one stays. The result is
// dereferenced unchecked, which holds because prizeList is an object here even when no prizes are
// given.
PLVAwardListModel awardsOf(const QList<QJsonObject>& prizes) {
    QJsonObject list;
    for (const QJsonObject& prize : prizes)
        list.insert(prize.value("id").toString(), prize);
    return *PLVAwardListModel::fromData({{"prizeList", list}});
}

QJsonObject calendarOf(const QList<int>& days, const QJsonArray& prizes) {
    return {{"everydayStatus", statusesOf(days)}, {"prizeInfo", QJsonObject{{"prizeVer", "1"}, {"prize", prizes}}}};
}

// A page on the given day of a 30-day month (June 2018), today watered or not.
QJsonObject pageOn(int day, bool watered, const QJsonArray& prizes, QList<int> days = {}) {
    // An empty list stands for thirty days of status 0, so a calendar without days cannot be asked
    // for through this parameter.
    if (days.isEmpty())
        days = QList<int>(30, 0);
    return {{"userInfo", QJsonObject{{"seedWaterState", watered ? "1" : "0"}, {"waterDays", "8"}}},
            {"curTime", QString::number(serverTimeOf(2018, 6, day))},
            {"calendarInfo", calendarOf(days, prizes)}};
}

// diffDay is the distance from today, sent as text, and is negative for a prize whose time has
// passed. Without a recordDay the key is left out altogether, which makes the model find the day
// by other means.
QJsonObject placed(const QString& id, int diffDay, std::optional<int> recordDay = std::nullopt) {
    QJsonObject prize{{"id", id}, {"diffDay", QString::number(diffDay)}};
    if (recordDay)
        prize["recordDay"] = *recordDay; // numbers and numeric texts both serve here
    return prize;
}

class SignInModels : public testing::Test {
protected:
    // The second 1528776000 used below is 04:00 UTC on 12 June 2018. A zone more than four hours
    // behind UTC would read it as the 11th, so the expected day numbers need a fixed zone.
    void SetUp() override { fixSignInTimeZone(); }
};

TEST_F(SignInModels, CountersAreReadFromTextsOnly) {
    PLVSignInPlantModel plant;
    plant.updateData({{"userInfo", QJsonObject{{"waterNum", "5"}}}}, nullptr);
    // The fall from 5 to 3 must leave the tip off; the rise from 3 to 6 further down turns it on.
    plant.updateData({{"userInfo", QJsonObject{{"waterNum", "3"}}}}, nullptr);
    EXPECT_EQ(plant.waterNum, 3u);
    EXPECT_FALSE(plant.isNewWaterTip);
    plant.updateData({{"userInfo", QJsonObject{{"waterNum", "6"}}}}, nullptr);
    EXPECT_TRUE(plant.isNewWaterTip);

    // "1" is the one state here that means watered today; another number and an empty text both
    // read as not watered.
    for (const char* state : {"0", "2", ""}) {
        plant.updateData({{"userInfo", QJsonObject{{"seedWaterState", state}}}}, nullptr);
        EXPECT_FALSE(plant.currentDayWateringState) << state;
    }
    // The leading number of a text is taken and the rest dropped, so "-4x" gives -4.
    plant.updateData({{"userInfo", QJsonObject{{"seedWaterState", "1"}, {"waterDays", "12"}, {"seedId", "-4x"}}}},
                     nullptr);
    EXPECT_TRUE(plant.currentDayWateringState);
    EXPECT_EQ(plant.waterDays, 12);
    EXPECT_EQ(plant.seedId, -4);

    // Numbers where texts belong are ignored.
    plant.updateData({{"userInfo", QJsonObject{{"waterDays", 20}, {"waterNum", 9}}}}, nullptr);
    // Both counters keep what the last valid texts gave them, 12 and 6, instead of falling to 0.
    EXPECT_EQ(plant.waterDays, 12);
    EXPECT_EQ(plant.waterNum, 6u);
}

// Once last month's fruit is picked the server stops sending it, and the model must forget it, or every page would
// start another pick.
TEST_F(SignInModels, LastMonthsPrizeGoesWhenTheServerNoLongerSendsIt) {
    PLVSignInPlantModel plant;
    plant.updateData({{"userInfo", QJsonObject{{"lastMonthPrize", prizeEntry("7", 1, 2, "9")}}}}, nullptr);
    ASSERT_TRUE(plant.lastMonthPrize);
    EXPECT_EQ(plant.lastMonthPrize->prizeTypeEnum, 2);
    // This page has no userInfo and so says nothing about the prize. The next one has userInfo
    // without lastMonthPrize, and that absence is what clears it.
    plant.updateData({{"curTime", "1"}}, nullptr);
    EXPECT_TRUE(plant.lastMonthPrize) << "a page without counters changes nothing";
    plant.updateData({{"userInfo", QJsonObject{{"waterNum", "1"}}}}, nullptr);
    EXPECT_FALSE(plant.lastMonthPrize);
}

TEST_F(SignInModels, ServerTimeKeepsItsFractionAndBadTimesAreIgnored) {
    PLVSignInPlantModel plant;
    plant.updateData({{"curTime", "1528776000.5"}}, nullptr);
    EXPECT_EQ(plant.today.toMSecsSinceEpoch(), 1528776000500);
    EXPECT_EQ(SignInDates::dayOfMonth(plant.today), 12);
    plant.updateData({{"curTime", "soon"}}, nullptr);
    // A time that is no number leaves the earlier time standing, fraction included.
    EXPECT_EQ(plant.today.toMSecsSinceEpoch(), 1528776000500);
    EXPECT_EQ(SignInDates::monthLength(plant.today), 30);
    // An invalid date falls back to 30 days. The leap February below shows that the length
    // otherwise comes from the calendar.
    EXPECT_EQ(SignInDates::monthLength(QDateTime()), 30);
    EXPECT_EQ(SignInDates::monthLength(SignInDates::fromServerTime(serverTimeOf(2016, 2, 3))), 29);
    // 1 May 2024 is a Wednesday: weekday 4 counting from Sunday.
    EXPECT_EQ(SignInDates::weekdayOfFirstDay(SignInDates::fromServerTime(serverTimeOf(2024, 5, 10))), 4);
}

TEST_F(SignInModels, DaysCountThoseWithoutRecordAndTheStripFollowsToday) {
    QList<int> days(30, 1);
    days[3] = 4; // unknown: no record, not counted
    days[4] = 0;
    days[5] = 3;
    PLVSignInPlantModel plant;
    plant.updateData(pageOn(10, false, {}, days), nullptr);
    ASSERT_TRUE(plant.calendarInfo);
    ASSERT_EQ(plant.calendarInfo->days.size(), 30);
    EXPECT_EQ(plant.calendarInfo->days[29]->day, 30);
    EXPECT_EQ(plant.calendarInfo->days[3]->dayState, 0);
    EXPECT_EQ(plant.calendarInfo->days[5]->dayState, 3);
    // The 5th is the one day with status 0. The 4th also shows dayState 0, but its status was the
    // unknown 4, and the 6th has status 3, so neither adds to the count.
    EXPECT_EQ(plant.notWaterDays, 1);

    // The strip begins the day before today, but not before the 1st. On the 25th it begins at 24,
    // while on the 26th it already begins at 26, the last start that leaves five days in a month
    // of 30.
    const struct {
        int today;
        int first;
    } strips[] = {{1, 1}, {2, 1}, {3, 2}, {25, 24}, {26, 26}, {30, 26}};
    for (const auto& strip : strips) {
        plant.updateData(pageOn(strip.today, false, {}), nullptr);
        ASSERT_EQ(plant.calendarInfo->fiveDays.size(), 5) << strip.today;
        EXPECT_EQ(plant.calendarInfo->fiveDays.first()->day, strip.first) << strip.today;
    }
    // On the 3rd the strip would run from the 2nd to the 6th, but the page has only five days, so
    // it is empty rather than short.
    plant.updateData(pageOn(3, false, {}, QList<int>(5, 1)), nullptr);
    EXPECT_TRUE(plant.calendarInfo->fiveDays.isEmpty());
}

TEST_F(SignInModels, PrizesFallOnTheirDays) {
    // The second argument of prizeEntry is the gain type: 1 is an add-up prize, whose condition is
    // a number of watered days, and 2 is a date prize, whose condition is a day of the month. The
    // third is the prize type.
    const PLVAwardListModel awards =
        awardsOf({prizeEntry("add", 1, 4, "12"), prizeEntry("ripe", 1, 1, "8"), prizeEntry("date", 2, 7, "15"),
                  prizeEntry("late", 1, 1, "20"), prizeEntry("old", 1, 1, "4"), prizeEntry("zero", 2, 1, "0"),
                  prizeEntry("never", 1, 1, "25")});
    // The last three entries are the odd ones: an id without a definition, an object without an
    // id, and a text. Only the text is dropped, so nine entries give a list of eight.
    const QJsonArray prizes{placed("add", 3),     placed("ripe", 0, 8),    placed("late", 5),
                            placed("date", 2),    placed("old", -2),       placed("zero", 3),
                            placed("unknown", 1), QJsonObject{{"day", 3}}, "not an object"};
    QList<int> days(30, 0);
    // Statuses 1 and 2 both count as watered, which makes the 1st, 2nd, 5th and 7th the watered
    // days.
    days[0] = days[1] = days[4] = 1;
    days[6] = 2; // the fourth watered day is the 7th
    for (const bool watered : {false, true}) {
        SCOPED_TRACE(watered ? "watered" : "not watered");
        PLVSignInPlantModel plant;
        plant.updateData(pageOn(10, watered, prizes, days), &awards);
        const PLVCalendarInfoModel& calendar = *plant.calendarInfo;
        ASSERT_EQ(calendar.prizeInfoList.size(), 8) << "the non-object is skipped";
        EXPECT_EQ(calendar.prizeInfoList[7].prizeInfoId, "") << "the entry without id is listed, on no day";
        EXPECT_EQ(calendar.prizeInfoList[7].day, 3);

        // Until today is watered, today's watering is one of the days to go.
        const int addUpDay = watered ? 13 : 12;
        EXPECT_EQ(calendar.days[addUpDay - 1]->prizeInfos.size(), 1);
        EXPECT_EQ(calendar.days[addUpDay - 1]->gainTypeEnum, 1);
        EXPECT_EQ(calendar.days[addUpDay - 1]->giftGetState, 1);
        EXPECT_EQ(calendar.days[7]->giftGetState, 0);
        // This is the recordDay of "ripe". "late" has the same prize type but is still five days
        // ahead, and it does not move the ripe day.
        EXPECT_EQ(plant.seedRipeDay, 8);

        // The date prize takes over the 15th from the add-up prize placed there, and keeps it.
        const int lateDay = (watered ? 9 : 8) + 5;
        const PLVCalendarDayModel& fifteenth = *calendar.days[14];
        EXPECT_EQ(fifteenth.gainTypeEnum, 2);
        EXPECT_EQ(fifteenth.giftGetState, 1);
        if (lateDay == 15)
            EXPECT_EQ(fifteenth.prizeInfos.size(), 2);

        // The count runs on a copy, so the plant's own calendar stays as updateData left it. The
        // plant is handed over as well, and its seedRipeDay is rewritten: it goes from 8 to 0.
        PLVCalendarInfoModel counted = calendar;
        counted.countRealConditionDay(&awards, plant);
        QMap<QString, qint64> realDays;
        for (const PLVPrizeInfoModel& prize : counted.prizeInfoList)
            realDays[prize.prizeInfoId] = prize.realCondition;
        EXPECT_EQ(realDays["add"], addUpDay);
        // The condition of "ripe" is 8 watered days and the calendar has four, so counting could
        // not find this day; it comes from recordDay. "old" has no recordDay and needs 4 watered
        // days, and the fourth is the 7th.
        EXPECT_EQ(realDays["ripe"], 8);
        EXPECT_EQ(realDays["date"], 15);
        EXPECT_EQ(realDays["old"], 7) << "found by counting watered days";
        EXPECT_EQ(plant.seedRipeDay, 0);

        // An expired prize whose count of watered days was never reached falls on no day and leaves the ripe day.
        plant.seedRipeDay = 8;
        PLVCalendarInfoModel unreached = calendar;
        // "never" needs 25 watered days and the calendar has four, so its day becomes -1.
        // seedRipeDay was put back to 8 just above because the earlier count had left it at 0.
        unreached.prizeInfoList = {PLVPrizeInfoModel::fromJson(placed("never", -2))};
        unreached.countRealConditionDay(&awards, plant);
        EXPECT_EQ(unreached.prizeInfoList.first().realCondition, -1);
        EXPECT_EQ(plant.seedRipeDay, 8);
        EXPECT_EQ(realDays["zero"], 0);
        EXPECT_EQ(realDays["unknown"], 0) << "no definition: left alone";

        // The order is ascending. "zero" and "unknown" both have day 0, and "zero" came first in
        // the page, so a sort that is not stable could break this check.
        counted.sortByRealCondition();
        EXPECT_EQ(counted.prizeInfoList.first().prizeInfoId, "zero") << "equal days keep their order";
        EXPECT_EQ(counted.prizeInfoList.last().prizeInfoId, "date");
    }

    // An add-up prize that comes after a date prize on the same day changes neither the day's kind nor its state.
    PLVSignInPlantModel later;
    // The date prize falls on the 15th by its condition, although diffDay 2 counted from the 20th
    // would point to the 22nd. "ripe" gets to the same day through its recordDay.
    later.updateData(pageOn(20, true, {placed("date", 2), placed("ripe", -1, 15)}), &awards);
    const PLVCalendarDayModel& shared = *later.calendarInfo->days[14];
    EXPECT_EQ(shared.prizeInfos.size(), 2);
    EXPECT_EQ(shared.gainTypeEnum, 2);
    EXPECT_EQ(shared.giftGetState, 1);
}

TEST_F(SignInModels, ThePrizeScanFindsTheRipeAndTheNextPrize) {
    const PLVAwardListModel awards =
        awardsOf({prizeEntry("a", 1, 1, "3"), prizeEntry("b", 1, 1, "5"), prizeEntry("far", 1, 1, "29"),
                  prizeEntry("near", 1, 1, "12"), prizeEntry("odd", 1, 1, "12a"), prizeEntry("date", 2, 1, "10")});
    PLVSignInPlantModel plant;
    // 8 watered, 7 missed, 15 days without record and at most 2 more made up: 29 cannot be reached, 12 could.
    QList<int> days = QList<int>(8, 1) + QList<int>(7, 3) + QList<int>(15, 0);
    // "a" and "b" have diffDay 0 and a recordDay, so both are ripe already. "far" stands before
    // "near" although it is further off, which shows that the scan goes by the order of the page.
    QJsonObject page =
        pageOn(16, false, {placed("a", 0, 3), placed("b", 0, 5), placed("far", 4), placed("near", 2)}, days);
    // This replaces the whole object, so the page no longer says whether today is watered.
    page["userInfo"] = QJsonObject{{"waterDays", "8"}, {"repouringMaxNum", "2"}};
    page["prize"] = QJsonObject{{"prizeId", "date"}};
    plant.updateData(page, &awards);
    EXPECT_TRUE(plant.seedIsRipe);
    EXPECT_EQ(plant.currentPrize, awards.find("b")) << "the later ripe prize wins";
    EXPECT_EQ(plant.nextPrize, nullptr) << "the first prize ahead settles it, even when out of reach";
    // The 4 is the distance of "far", the first prize ahead. At most 8 + 15 + 2 = 25 days can be
    // watered, short of its 29, and still the scan does not go on to "near".
    EXPECT_EQ(plant.seedRipeNeedDays, 4);
    EXPECT_EQ(plant.currentDatePrize, awards.find("date"));

    // "odd" now comes first with the condition "12a". It settles the days needed at its own 2 but
    // cannot become the next prize, and "near" behind it is not tried.
    page["calendarInfo"] = calendarOf(days, {placed("odd", 2), placed("near", 3)});
    page["prize"] = QJsonObject{{"prizeId", "a"}}; // an add-up prize is no date prize
    plant.updateData(page, &awards);
    EXPECT_EQ(plant.nextPrize, nullptr) << "a condition that is no number never makes the next prize";
    EXPECT_EQ(plant.seedRipeNeedDays, 2);
    EXPECT_EQ(plant.currentDatePrize, nullptr);
    EXPECT_FALSE(plant.seedIsRipe);

    // With "near" alone, its 12 days are within the 25 that can be reached, so it is taken.
    page["calendarInfo"] = calendarOf(days, {placed("near", 3)});
    plant.updateData(page, &awards);
    EXPECT_EQ(plant.nextPrize, awards.find("near"));

    // Without a calendar the prize fields stay as they were; without a prize list nothing is found.
    plant.updateData({{"day", "3"}}, &awards);
    EXPECT_EQ(plant.nextPrize, awards.find("near"));
    EXPECT_EQ(plant.seedAdditionalDays, 3);
    // The page is the same, but without definitions the prize found before is cleared and the days
    // needed go back to 0.
    plant.updateData(page, nullptr);
    EXPECT_EQ(plant.nextPrize, nullptr);
    EXPECT_EQ(plant.seedRipeNeedDays, 0);
}

TEST_F(SignInModels, NoticesAreOneNoticeOrAListInKeyOrder) {
    const PLVNoticeInfoModel fallback = PLVNoticeInfoModel::defaultNotice();
    EXPECT_EQ(fallback.titles, QStringList{localized("StringSigninDefaultNoticeTitle")});
    EXPECT_EQ(fallback.tips, QStringList{localized("StringSigninDefaultNoticeContent")});

    const PLVNoticeInfoModel single = PLVNoticeInfoModel::initWithData(
        {{"noticeType", "1"}, {"title", "活动"}, {"content", "快来"}, {"url", "http://x/?a=1"}});
    EXPECT_EQ(single.type, 1);
    EXPECT_EQ(single.url, "http://x/?a=1");
    EXPECT_FALSE(single.titles);

    // The keys of the title object, in sorted order, set the length of both lists. "c" holds a
    // number and so gives an empty title. In the content "b" is an array and "c" is missing, and
    // both give empty tips, so each title has a tip at the same index.
    const PLVNoticeInfoModel list =
        PLVNoticeInfoModel::initWithData({{"noticeType", "2"},
                                          {"title", QJsonObject{{"b", "二"}, {"a", "一"}, {"c", 3}}},
                                          {"content", QJsonObject{{"a", "甲"}, {"b", QJsonArray{}}}}});
    EXPECT_EQ(list.titles, (QStringList{"一", "二", ""}));
    EXPECT_EQ(list.tips, (QStringList{"甲", "", ""}));

    // Without a noticeType the type is 2. Since the content is missing, the titles are not kept
    // either, though they could be read.
    const PLVNoticeInfoModel noContent = PLVNoticeInfoModel::initWithData({{"title", QJsonObject{{"a", "一"}}}});
    EXPECT_EQ(noContent.type, 2);
    EXPECT_FALSE(noContent.titles);
    EXPECT_FALSE(noContent.tips);

    // A clean number such as "5" is kept as it is; "2x" and the empty text end as 2. The plain
    // title is not taken for either type.
    for (const char* type : {"5", "2x", ""}) {
        const PLVNoticeInfoModel odd = PLVNoticeInfoModel::initWithData({{"noticeType", type}, {"title", "t"}});
        EXPECT_EQ(odd.type, QString(type) == "5" ? 5 : 2) << type;
        EXPECT_TRUE(odd.title.isEmpty());
    }
}

TEST_F(SignInModels, TheBeanInfoFileKeepsThreeCountersPerUser) {
    auto& users = PLVUserManager::sharedInstance();
    // The user must be set first, because the file name begins with the user's id.
    users.saveUserInfoWithDict({{"userId", "9001"}});
    {
        PLVSignInPlantModel plant;
        plant.updateData(
            {{"userInfo",
              QJsonObject{{"waterNum", "4"}, {"waterDays", "9"}, {"repouringDays", "2"}, {"loseDays", "3"}}}},
            nullptr);
    }
    const QString path = PLVSignInPlantModel::beanInfoFilePath();
    EXPECT_TRUE(path.endsWith("/9001AppUserBeanInfoFile.plist"));
    EXPECT_EQ(PropertyList::read(path).toMap().value("userInfo").toMap(),
              (QVariantMap{{"waterNum", "4"}, {"waterDays", "9"}, {"repouringDays", "2"}}));

    // The first plant is gone by now, so the second one can know these numbers only from the file.
    // The level is 11, which is 9 watered days plus 2 made up. loseDays is not in the file and
    // starts at 0, and reading 4 from the file does not count as new water.
    PLVSignInPlantModel again;
    EXPECT_EQ(again.waterNum, 4u);
    EXPECT_EQ(again.level(), 11);
    EXPECT_EQ(again.loseDays, 0);
    EXPECT_FALSE(again.isNewWaterTip);
}

TEST_F(SignInModels, PrizeDefinitionsTakeNumbersOrTexts) {
    // A number serves as id and condition and becomes a text. A gain type that cannot be read
    // gives 0 without spoiling the entity, and prize type 7 gets the default picture.
    const auto entity = PLVWardListEntity::fromJson(
        QJsonObject{{"id", 12}, {"gainType", "x"}, {"prizeType", 7}, {"condition", 9}, {"comment", "礼包"}});
    ASSERT_TRUE(entity);
    EXPECT_EQ(entity->ID, "12");
    EXPECT_EQ(entity->gainTypeEnum, 0);
    EXPECT_EQ(entity->prizeTypeEnum, 7);
    EXPECT_EQ(entity->condition, "9");
    EXPECT_EQ(entity->getPrizeImageName(), "calendar_prize_popup_default_giftbag");
    EXPECT_EQ(entity->toPropertyList().value("ID"), "12");
    EXPECT_EQ(entity->toPropertyList().value("prizeType"), 7);
    EXPECT_FALSE(PLVWardListEntity::fromJson(QJsonValue("12")));

    // Entries without both kinds are left out; a list that is no object is no list.
    const auto list = PLVAwardListModel::fromData(
        {{"prizeVer", "v1"},
         {"curTime", "100"},
         {"prizeList", QJsonObject{{"1", prizeEntry("1", 1, 3, "2")}, {"2", QJsonObject{{"gainType", "1"}}}}}});
    ASSERT_TRUE(list);
    EXPECT_EQ(list->prizedic.keys(), QStringList{"1"});
    EXPECT_EQ(list->find("1")->getPrizeImageName(), "calendar_prize_popup_nutrient");
    EXPECT_EQ(list->version, "v1");
    EXPECT_FALSE(PLVAwardListModel::fromData({{"prizeList", QJsonArray{}}}));
}

} // namespace
} // namespace pelio::test
