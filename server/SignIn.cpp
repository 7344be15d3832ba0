/*
 * Keeps one record for each reader in the store, holding the current sign-in month and what is
 * left of the last one. Calls about a reader start from load, which turns the record into today's
 * view: it closes a past month, marks days without water as missed and carries an unpicked prize
 * over. They change that copy and write it back whole with save, so a change that is not saved is
 * lost. Watered days add up to a level, and from it ripePrize finds the one prize that pick hands
 * out and page shows as ready. The date comes from the caller; nothing here reads the clock.
 */
#include "server/SignIn.h"

#include <QJsonObject>

namespace pelio::server {
namespace {

constexpr const char* kMonths = "signIn";
constexpr const char* kSettings = "signInSettings";

QDate firstOf(const QDate& day) {
    return QDate(day.year(), day.month(), 1);
}

QString text(qint64 number) {
    return QString::number(number);
}

int countOf(const QList<int>& days, int kind) {
    return static_cast<int>(std::count(days.begin(), days.end(), kind));
}

// A day made up with magic water counts as much as one watered in time: {1, 3, 2, 1} gives 3.
int levelOf(const QList<int>& days) {
    return countOf(days, SignInMonths::Watered) + countOf(days, SignInMonths::ReWatered);
}

// The day on which the watered days reached the count, or 0.
int dayReaching(const QList<int>& days, qint64 count) {
    // Goes up only on a watered day, as the increment stands behind the test of the day. For {1,
    // 3, 2, 1} and a count of 2 the answer is day 3; a count of 0 is never met, since the first
    // comparison is with 1.
    qint64 watered = 0;
    for (qsizetype i = 0; i < days.size(); ++i)
        if ((days[i] == SignInMonths::Watered || days[i] == SignInMonths::ReWatered) && ++watered == count)
            return static_cast<int>(i + 1);
    return 0;
}

// The amount goes in under the key that gift names; without one the entry has no such key. Numbers
// are stored as texts because ripePrize and page read them with toString, which gives an empty
// text for a JSON number.
QJsonObject prize(const QString& id, int gainType, int prizeType, int condition, const QString& comment,
                  const char* gift = nullptr, int beans = 0) {
    QJsonObject entry{{"id", id},
                      {"batchId", "1"},
                      {"gainType", text(gainType)},
                      {"prizeType", text(prizeType)},
                      {"prize", comment},
                      {"comment", comment},
                      {"url", ""},
                      {"imgUrl", ""},
                      {"condition", text(condition)}};
    if (gift)
        entry[gift] = text(beans);
    return entry;
}

QJsonObject defaultNotice(bool inEnglish) {
    if (inEnglish)
        return {{"noticeType", "2"},
                {"title", QJsonObject{{"1", "Water daily"}, {"2", "Magic water"}, {"3", "Pick the fruit"}}},
                {"content", QJsonObject{{"1", "Water the seedling once a day and it grows a little."},
                                        {"2", "Magic water makes up for a day you forgot."},
                                        {"3", "Water enough days and pick the fruit for a prize."}}}};
    return {{"noticeType", "2"},
            {"title", QJsonObject{{"1", "每天浇水"}, {"2", "神奇水"}, {"3", "摘果子"}}},
            {"content", QJsonObject{{"1", "每天来浇一次水，小苗就会长高一点。"},
                                    {"2", "忘了浇水的日子，可以用神奇水补浇。"},
                                    {"3", "浇水天数够了，就能摘果领奖。"}}}};
}

} // namespace

// Does not save: the view is worked out anew from the record and the date. A reader without a
// record, or with one from an earlier month, starts with one magic water and none bought;
// leftovers are not carried on.
SignInMonths::Month SignInMonths::load(const QString& userId, const QDate& today) {
    const QJsonObject record = m_store.get(kMonths, userId);
    const QDate first = firstOf(today);
    Month month;
    month.first = first;
    const QDate storedFirst = QDate::fromString(record.value("first").toString(), Qt::ISODate);
    if (storedFirst == first) {
        for (const QJsonValue& day : record.value("days").toArray())
            month.days.append(day.toInt());
        month.magicWater = record.value("magicWater").toInt();
        month.boughtMagicWater = record.value("boughtMagicWater").toInt();
        for (const QJsonValue& id : record.value("picked").toArray())
            month.picked.append(id.toString());
        month.lastPrize = record.value("lastPrize").toString();
        month.lastSeedId = record.value("lastSeedId").toInteger();
        month.askedToGoOn = record.value("askedToGoOn").toBool();
    } else if (storedFirst.isValid() && storedFirst < first) {
        // A new month: a fruit that was ripe and not picked waits on last month's seed.
        Month previous;
        previous.first = storedFirst;
        for (const QJsonValue& day : record.value("days").toArray())
            previous.days.append(day.toInt());
        for (const QJsonValue& id : record.value("picked").toArray())
            previous.picked.append(id.toString());
        // Last month is judged on its own last day, so that the sample prize "full" asks for that
        // month's length: 28 watered days reach it in a February of 28 days, though March asks for
        // 31. A prize carried over earlier and still unpicked is replaced here, and so lapses.
        month.lastPrize = ripePrize(previous, storedFirst.addDays(storedFirst.daysInMonth() - 1));
        month.lastSeedId = month.lastPrize.isEmpty() ? 0 : seedIdOf(storedFirst);
    }

    // Days that went by without water are missed; the rest of the month has no record yet.
    month.days.resize(first.daysInMonth(), None);
    // Index 0 is day 1. On the 10th, indexes 0 to 8 turn from None to Missed, index 9 keeps its
    // value so that today can still be watered, and the next loop clears index 10 onwards.
    for (int i = 0; i < today.day() - 1; ++i)
        if (month.days[i] == None)
            month.days[i] = Missed;
    for (int i = today.day(); i < month.days.size(); ++i)
        month.days[i] = None;
    return month;
}

// Replaces the whole record, so a field that load reads must be written here, or it falls back to
// its default at the next call.
void SignInMonths::save(const QString& userId, const Month& month) {
    QJsonArray days;
    for (const int day : month.days)
        days.append(day);
    m_store.put(kMonths, userId,
                {{"first", month.first.toString(Qt::ISODate)},
                 {"days", days},
                 {"magicWater", month.magicWater},
                 {"boughtMagicWater", month.boughtMagicWater},
                 {"picked", QJsonArray::fromStringList(month.picked)},
                 {"lastPrize", month.lastPrize},
                 {"lastSeedId", month.lastSeedId},
                 {"askedToGoOn", month.askedToGoOn}});
}

// Days beyond the month's length are ignored, and days not given keep their record. The next load
// applies its rules to these values too: a None before today comes back as Missed, a day after
// today as None.
void SignInMonths::setMonth(const QString& userId, const QDate& today, const QList<int>& days, int magicWater) {
    Month month = load(userId, today);
    for (qsizetype i = 0; i < days.size() && i < month.days.size(); ++i)
        month.days[i] = days[i];
    month.magicWater = magicWater;
    save(userId, month);
}

void SignInMonths::setPrizes(const QJsonArray& prizes) {
    m_store.put(kSettings, "prizes", {{"list", prizes}});
}

void SignInMonths::setNotice(const QJsonObject& notice) {
    m_store.put(kSettings, "notice", notice);
}

QJsonArray SignInMonths::prizes(const QDate& today) {
    const QJsonObject stored = m_store.get(kSettings, "prizes");
    // An empty list that was set is still an array: it means no prizes, and the samples stay away.
    if (stored.value("list").isArray())
        return stored.value("list").toArray();
    const int monthLength = today.daysInMonth();
    if (m_isInEnglish)
        return {prize("p3", 1, 1, 3, "3 days in a row: 10 beans", "beans", 10),
                prize("p7", 1, 2, 7, "7 days in all: a 5-bean coupon", "coupon", 5),
                prize("d15", 2, 3, 15, "Water on the 15th: plant food"),
                prize("p14", 1, 1, 14, "14 days in all: 30 beans", "beans", 30),
                prize("p21", 1, 4, 21, "21 days in all: a surprise gift"),
                prize("full", 1, 6, monthLength, "The whole month: the month's big prize")};
    return {prize("p3", 1, 1, 3, "连续浇水3天：10书豆", "beans", 10),
            prize("p7", 1, 2, 7, "累计浇水7天：5书豆代金券", "coupon", 5),
            prize("d15", 2, 3, 15, "15日浇水：营养液一瓶"),
            prize("p14", 1, 1, 14, "累计浇水14天：30书豆", "beans", 30),
            prize("p21", 1, 4, 21, "累计浇水21天：惊喜礼包"),
            prize("full", 1, 6, monthLength, "整月浇满：月度大奖")};
}

// Searches the list that holds on the given day. For an id no longer in it the result is an empty
// object, and pick still reports the id.
QJsonObject SignInMonths::prizeOf(const QString& prizeId, const QDate& today) {
    for (const QJsonValue& value : prizes(today))
        if (value.toObject().value("id").toString() == prizeId)
            return value.toObject();
    return {};
}

// Only prizes with gainType "1" count here. With 8 watered days and the sample prizes, "p3" and
// "p7" are reached and "p7" is the later, so it is ripe. Once it is picked the result is empty
// until "p14" is reached; "p3" does not come back.
QString SignInMonths::ripePrize(const Month& month, const QDate& today) {
    const int level = levelOf(month.days);
    QString latest;
    int latestDay = 0;
    for (const QJsonValue& value : prizes(today)) {
        const QJsonObject entry = value.toObject();
        const int condition = entry.value("condition").toString().toInt();
        if (entry.value("gainType").toString() != "1" || condition <= 0 || condition > level)
            continue;
        // The seed carries one fruit: that of the prize reached last. Those reached before it have expired.
        const int day = dayReaching(month.days, condition);
        // With >=, the later entry in the list wins when two prizes are reached on the same day.
        if (day >= latestDay) {
            latestDay = day;
            latest = entry.value("id").toString();
        }
    }
    return month.picked.contains(latest) ? QString() : latest;
}

SignInMonths::Watering SignInMonths::water(const QString& userId, const QDate& today) {
    Month month = load(userId, today);
    // A reference into the month, so that save writes the change. The index is in range because
    // load gives the list one entry for each day of the month.
    int& day = month.days[today.day() - 1];
    if (day == Watered)
        return {Outcome::AlreadyWatered};
    day = Watered;
    save(userId, month);
    return {Outcome::Ok, today.day()};
}

SignInMonths::Watering SignInMonths::reWater(const QString& userId, const QDate& today) {
    Month month = load(userId, today);
    // The latest missed day is made up first. The order of the tests below decides which outcome
    // is told when several apply: the limit, for one, comes before the lack of magic water.
    const qsizetype missed = month.days.lastIndexOf(Missed);
    if (missed < 0)
        return {Outcome::NothingToReWater};
    const int reWatered = countOf(month.days, ReWatered);
    if (reWatered >= kReWaterLimit)
        return {Outcome::ReWaterLimit};
    if (month.magicWater <= 0)
        return {Outcome::NoMagicWater};
    // With 2 days made up, 3 more are possible; if 4 are missed, this call asks and spends
    // nothing. The flag is saved, so the next call goes through and the question stays away until
    // a new month.
    if (reWatered > 0 && countOf(month.days, Missed) > kReWaterLimit - reWatered && !month.askedToGoOn) {
        month.askedToGoOn = true;
        save(userId, month);
        return {Outcome::ConfirmationNeeded};
    }
    month.days[missed] = ReWatered;
    --month.magicWater;
    save(userId, month);
    return {Outcome::Ok, static_cast<int>(missed + 1)};
}

SignInMonths::Picking SignInMonths::pick(const QString& userId, qint64 seedId, const QDate& today) {
    Month month = load(userId, today);
    // The seed id tells whose fruit is meant, 202503 for March 2025. This month's is judged on its
    // days as they stand; last month's was settled by load.
    if (seedId == seedIdOf(today)) {
        const QString ripe = ripePrize(month, today);
        if (ripe.isEmpty())
            return {month.picked.isEmpty() ? Pick::NotRipe : Pick::PickedBefore};
        month.picked.append(ripe);
        save(userId, month);
        return {Pick::Ok, ripe, prizeOf(ripe, today)};
    }
    if (seedId != 0 && seedId == month.lastSeedId && !month.lastPrize.isEmpty()) {
        // Clearing both the prize and its seed before the save keeps the fruit from being picked
        // twice.
        const QString prizeId = std::exchange(month.lastPrize, {});
        month.lastSeedId = 0;
        save(userId, month);
        return {Pick::Ok, prizeId, prizeOf(prizeId, today)};
    }
    return {Pick::NotRipe};
}

int SignInMonths::remainingPurchases(const QString& userId, const QDate& today) {
    return std::max(0, kBuyableMagicWater - load(userId, today).boughtMagicWater);
}

void SignInMonths::recharged(const QString& userId, const QDate& today) {
    Month month = load(userId, today);
    if (month.boughtMagicWater >= kBuyableMagicWater)
        return;
    ++month.boughtMagicWater;
    ++month.magicWater;
    save(userId, month);
}

QJsonObject SignInMonths::page(const QString& userId, const QDate& today, qint64 now) {
    const Month month = load(userId, today);
    // Writes down a change of month and newly missed days even when the reader only looks.
    save(userId, month);
    const int level = levelOf(month.days);
    const int reWatered = countOf(month.days, ReWatered);
    const bool wateredToday = month.days[today.day() - 1] == Watered;

    QJsonObject userInfo{{"waterNum", text(month.magicWater)},
                         {"seedWaterState", wateredToday ? "1" : "0"},
                         {"waterDays", text(countOf(month.days, Watered))},
                         {"repouringDays", text(reWatered)},
                         {"loseDays", text(countOf(month.days, Missed))},
                         {"repouringMaxNum", text(std::max(0, kReWaterLimit - reWatered))},
                         {"seedId", text(seedIdOf(today))},
                         {"seedThemeId", "1"},
                         {"lastSeedId", text(month.lastSeedId)},
                         {"lastSeedThemeId", month.lastSeedId ? "1" : "0"}};

    QJsonArray statuses;
    for (const int day : month.days)
        statuses.append(text(day));

    QJsonArray calendarPrizes;
    QString todaysDatePrize;
    const QString ripe = ripePrize(month, today);
    for (const QJsonValue& value : prizes(today)) {
        const QJsonObject entry = value.toObject();
        const QString id = entry.value("id").toString();
        const int condition = entry.value("condition").toString().toInt();
        QJsonObject placed{{"id", id}, {"day", text(condition)}};
        if (entry.value("gainType").toString() == "2") {
            const int status = condition >= 1 && condition <= month.days.size() ? month.days[condition - 1] : None;
            const bool got = status == Watered || status == ReWatered;
            // For a prize tied to a date: the days still to go, 0 on the day itself until it is
            // watered, -1 once that day has water, -2 if it went by without. On the 10th, a prize
            // of the 15th gives 5.
            placed["diffDay"] = text(condition > today.day()    ? condition - today.day()
                                     : condition == today.day() ? (got ? -1 : 0)
                                                                : (got ? -1 : -2));
            if (condition == today.day())
                todaysDatePrize = id;
        } else if (condition > level) {
            // The watered days still lacking: at level 8 the prize for 14 days gives 6.
            placed["diffDay"] = text(condition - level);
        } else {
            placed["recordDay"] = text(dayReaching(month.days, condition));
            // Here -1 means picked, 0 ready to pick, and -2 overtaken by a later prize.
            placed["diffDay"] = text(month.picked.contains(id) ? -1 : id == ripe ? 0 : -2);
        }
        calendarPrizes.append(placed);
    }

    QJsonObject page{{"userInfo", userInfo},
                     {"noticeInfo", m_store.get(kSettings, "notice").isEmpty() ? defaultNotice(m_isInEnglish)
                                                                               : m_store.get(kSettings, "notice")},
                     {"curTime", text(now)},
                     {"calendarInfo", QJsonObject{{"everydayStatus", statuses},
                                                  {"prizeInfo", QJsonObject{{"prizeVer", text(seedIdOf(today))},
                                                                            {"prize", calendarPrizes}}}}}};
    if (!month.lastPrize.isEmpty())
        for (const QJsonValue& value : prizes(today))
            if (value.toObject().value("id").toString() == month.lastPrize)
                userInfo["lastMonthPrize"] = value.toObject();
    // The page took a copy of userInfo when it was built, so the object goes in again for
    // lastMonthPrize to show.
    page["userInfo"] = userInfo;
    if (!todaysDatePrize.isEmpty())
        page["prize"] = QJsonObject{{"prizeId", todaysDatePrize}};
    return page;
}

QJsonObject SignInMonths::prizeList(const QDate& today, qint64 now) {
    QJsonObject list;
    for (const QJsonValue& value : prizes(today))
        list.insert(value.toObject().value("id").toString(), value);
    return {{"curTime", text(now)}, {"prizeVer", text(seedIdOf(today))}, {"prizeList", list}};
}

} // namespace pelio::server
