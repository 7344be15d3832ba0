#pragma once

#include "Modules/SignIn/Models/PLVAwardListModel.h"

#include <QList>

namespace pelio {

class PLVSignInPlantModel;

// One prize of the month's calendar. Its kind and condition are in the prize list, under `prizeInfoId`.
struct PLVPrizeInfoModel {
    QString prizeInfoId;
    std::optional<qint64> day;
    // Above 0 the days still to water; 0 reached and waiting; -1 received; -2 expired.
    qint64 diffDay = 0;
    // The day of the month on which it was reached.
    std::optional<qint64> recordDay;
    // The day of the month on which it falls, once countRealConditionDay() has run; -1 when it has none.
    qint64 realCondition = 0;

    // An object without "id" gives a prize with an empty id, which no definition matches. Numbers may come as numbers
    // or as numeric texts.
    static PLVPrizeInfoModel fromJson(const QJsonObject& object);
};

struct PLVCalendarDayModel {
    enum State { NoRecord = 0, Watered = 1, WateredToo = 2, Missed = 3 };

    int day = 0;
    // The prizes that fall on this day, in the order they were placed.
    QList<PrizeEntityPtr> prizeInfos;
    int dayState = NoRecord;
    // Of the day's leading prize: 0 none, 1 add-up, 2 date.
    int gainTypeEnum = 0;
    // Of the day's leading prize: -2 expired, -1 received, 0 waiting, 1 ahead.
    int giftGetState = 0;

    bool isWatered() const { return dayState == Watered || dayState == WateredToo; }
};

using CalendarDayPtr = std::shared_ptr<PLVCalendarDayModel>;

// The month: one day model per day, its prizes with their state, and the five days of the game's strip.
class PLVCalendarInfoModel {
public:
    QList<CalendarDayPtr> days;
    QList<CalendarDayPtr> fiveDays;
    QString prizeVersion;
    QList<PLVPrizeInfoModel> prizeInfoList;

    // Builds the month from the page's "calendarInfo", placing the prizes of `awards` on their days. Sets the plant's
    // count of days without record and, for a prize reached today, its ripe day.
    static std::shared_ptr<PLVCalendarInfoModel>
    initWithDict(const QJsonValue& calendar, const PLVAwardListModel* awards, PLVSignInPlantModel& plant);

    // Works out the day on which each prize falls.
    void countRealConditionDay(const PLVAwardListModel* awards, PLVSignInPlantModel& plant);
    // Orders the prizes by that day, keeping the order of equal ones.
    void sortByRealCondition();
};

} // namespace pelio
