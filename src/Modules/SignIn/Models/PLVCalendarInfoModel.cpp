/*
 * Builds the month from the page: first one model per day, then the prizes placed on those days,
 * then the five-day strip around today. Placing works by index, so the days must exist before the
 * prizes. It also reads the plant's date and watering state and writes back its ripe day and its
 * count of days without record. A separate pass works out each prize's day of the month, and
 * sorting relies on that pass.
 */
#include "Modules/SignIn/Models/PLVCalendarInfoModel.h"

#include "CommonLibs/Utilities/Json.h"
#include "CommonLibs/Utilities/Text.h"
#include "Modules/SignIn/Models/PLVSignInPlantModel.h"
#include "Modules/SignIn/Models/SignInDates.h"

#include <QJsonArray>

#include <algorithm>

namespace pelio {
namespace {

constexpr int kStripDays = 5;

// Keeps a missing or null number apart from a real 0.
std::optional<qint64> optionalInteger(const QJsonValue& value) {
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return jsonInteger(value);
}

// Any value other than 0, -1 and -2 counts as ahead.
int giftStateOf(qint64 diffDay) {
    return diffDay == -2 ? -2 : diffDay == -1 ? -1 : diffDay == 0 ? 0 : 1;
}

// The index of the day a prize falls on, or nothing.
std::optional<qint64> placementOf(const PLVPrizeInfoModel& prize, const PLVWardListEntity& entity,
                                  PLVSignInPlantModel& plant) {
    // Date prizes need no current date: condition "15" gives index 14. Every other kind is placed
    // as an add-up prize below.
    if (entity.gainTypeEnum == PLVWardListEntity::Date)
        return integerValue(entity.condition) - 1;
    if (!plant.today.isValid())
        return std::nullopt;
    // Days to go count from today. On the 10th with `diffDay` 3, the index is 12 (day 13) once
    // today is watered, and 11 (day 12) before that.
    const int today = SignInDates::dayOfMonth(plant.today);
    // Without a record day the index becomes -1, which the caller drops.
    if (prize.diffDay == -2 || prize.diffDay == -1)
        return prize.recordDay.value_or(0) - 1;
    if (prize.diffDay == 0) {
        plant.seedRipeDay = prize.recordDay.value_or(0);
        return prize.recordDay.value_or(0) - 1;
    }
    // Until today is watered, today is still one of the days to go.
    return (plant.currentDayWateringState ? today - 1 : today - 2) + prize.diffDay;
}

} // namespace

PLVPrizeInfoModel PLVPrizeInfoModel::fromJson(const QJsonObject& object) {
    PLVPrizeInfoModel prize;
    prize.prizeInfoId = jsonText(object.value("id"));
    prize.day = optionalInteger(object.value("day"));
    prize.diffDay = jsonInteger(object.value("diffDay"));
    prize.recordDay = optionalInteger(object.value("recordDay"));
    return prize;
}

// The plant's `today` and `currentDayWateringState` must be current before this runs, because
// add-up prizes are placed relative to them.
std::shared_ptr<PLVCalendarInfoModel> PLVCalendarInfoModel::initWithDict(const QJsonValue& value,
                                                                         const PLVAwardListModel* awards,
                                                                         PLVSignInPlantModel& plant) {
    if (!value.isObject())
        return nullptr;
    const QJsonObject calendar = value.toObject();
    auto model = std::make_shared<PLVCalendarInfoModel>();

    if (calendar.value("everydayStatus").isArray()) {
        const QJsonArray statuses = calendar.value("everydayStatus").toArray();
        qint64 withoutRecord = 0;
        for (qsizetype i = 0; i < statuses.size(); ++i) {
            auto day = std::make_shared<PLVCalendarDayModel>();
            day->day = static_cast<int>(i + 1);
            // A status outside 0 to 3 leaves the day at NoRecord but is not counted in
            // `withoutRecord`.
            const qint64 status = jsonInteger(statuses.at(i), -1);
            if (status >= PLVCalendarDayModel::Watered && status <= PLVCalendarDayModel::Missed)
                day->dayState = static_cast<int>(status);
            else if (status == PLVCalendarDayModel::NoRecord)
                ++withoutRecord;
            model->days.append(day);
        }
        plant.notWaterDays = withoutRecord;
    }

    const QJsonObject prizeInfo = calendar.value("prizeInfo").toObject();
    model->prizeVersion = jsonText(prizeInfo.value("prizeVer"));
    for (const QJsonValue& entry : prizeInfo.value("prize").toArray()) {
        if (!entry.isObject())
            continue;
        const PLVPrizeInfoModel prize = PLVPrizeInfoModel::fromJson(entry.toObject());
        // Listed before the lookup, so a prize without a definition or a valid day still stays in
        // the list.
        model->prizeInfoList.append(prize);

        const PrizeEntityPtr entity = awards ? awards->find(prize.prizeInfoId) : nullptr;
        if (!entity)
            continue;
        const std::optional<qint64> index = placementOf(prize, *entity, plant);
        if (!index || *index < 0 || *index >= model->days.size())
            continue;
        PLVCalendarDayModel& day = *model->days.at(*index);
        // The day lists every prize placed on it, but its kind and state follow one: the first
        // date prize, or else the last add-up prize.
        day.prizeInfos.append(entity);
        // A date prize takes a day over from an add-up prize, never the other way round.
        if (day.gainTypeEnum != PLVWardListEntity::Date) {
            day.gainTypeEnum = static_cast<int>(integerValue(entity->gainType));
            day.giftGetState = giftStateOf(prize.diffDay);
        }
    }

    const qsizetype count = model->days.size();
    if (plant.today.isValid() && count > kStripDays) {
        // In a month of 30 days, the 15th gives days 14 to 18, the 1st gives days 1 to 5 and the
        // 28th gives days 26 to 30. Clamping keeps the strip at five days at both ends.
        const int today = SignInDates::dayOfMonth(plant.today);
        qsizetype first = today - 2; // yesterday, today and the three days after
        if (today <= 2)
            first = 0;
        else if (today > count - kStripDays)
            first = count - kStripDays;
        model->fiveDays = model->days.mid(first, kStripDays);
    }
    return model;
}

void PLVCalendarInfoModel::countRealConditionDay(const PLVAwardListModel* awards, PLVSignInPlantModel& plant) {
    if (!awards)
        return;
    // Used only for prizes still ahead, a branch reached only when the date is valid.
    const int today = SignInDates::dayOfMonth(plant.today);
    for (PLVPrizeInfoModel& prize : prizeInfoList) {
        const PrizeEntityPtr entity = awards->find(prize.prizeInfoId);
        if (!entity)
            continue;
        if (entity->gainTypeEnum == PLVWardListEntity::Date) {
            prize.realCondition = integerValue(entity->condition);
        } else if (!plant.today.isValid()) {
            prize.realCondition = -1;
        } else if (prize.diffDay == -1 || prize.diffDay == 0) {
            prize.realCondition = prize.recordDay.value_or(0);
        } else if (prize.diffDay == -2) {
            if (prize.recordDay) {
                prize.realCondition = *prize.recordDay;
                continue;
            }
            // Without a record, the day on which the watered days reached the condition. Only a day found tells that
            // the fruit is gone; a condition never reached leaves the ripe day as it was.
            prize.realCondition = -1;
            // With condition 3 and watered days 2, 5 and 9, the loop stops at day 9.
            const qint64 condition = integerValue(entity->condition);
            qint64 watered = 0;
            for (const CalendarDayPtr& day : days) {
                if (day->isWatered())
                    ++watered;
                if (watered == condition) {
                    prize.realCondition = day->day;
                    plant.seedRipeDay = 0;
                    break;
                }
            }
        } else if (prize.diffDay > 0) {
            // Agrees with the index from placementOf plus one: on the 10th with 3 days to go, day
            // 13 once today is watered, otherwise day 12.
            prize.realCondition = today + prize.diffDay - (plant.currentDayWateringState ? 0 : 1);
        } else {
            // Left for values below -2, which have no meaning here.
            prize.realCondition = -1;
        }
    }
}

void PLVCalendarInfoModel::sortByRealCondition() {
    // Prizes without a day hold -1 and come first. Before countRealConditionDay() has run, the
    // initial values are all 0 and the order stays as it was.
    std::stable_sort(
        prizeInfoList.begin(), prizeInfoList.end(),
        [](const PLVPrizeInfoModel& a, const PLVPrizeInfoModel& b) { return a.realCondition < b.realCondition; });
}

} // namespace pelio
