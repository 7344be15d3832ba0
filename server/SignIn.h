#pragma once

#include "server/Store.h"

#include <QDate>
#include <QJsonArray>
#include <QList>

#include <optional>

namespace pelio::server {

// Each reader's sign-in month: the days watered, missed and made up with magic water, the magic water left, the prizes
// reached and picked. Days are told in the zone of the machine that runs the server.
class SignInMonths {
public:
    // A day's record, as the calendar shows it.
    enum Day { None = 0, Watered = 1, ReWatered = 2, Missed = 3 };

    static constexpr int kReWaterLimit = 5;
    static constexpr int kFirstMagicWater = 1;
    // How much magic water a reader may still buy in a month.
    static constexpr int kBuyableMagicWater = 3;

    // The sample prizes and notice board that stand until others are set come in English for such a reader.
    explicit SignInMonths(Store& store, bool inEnglish = false) : m_store(store), m_isInEnglish(inEnglish) {}

    // A re-watering asks once a month before it goes on, when the days missed are more than can still be made up and
    // some have been made up already; before the first one the app warns by itself.
    enum class Outcome { Ok, AlreadyWatered, NoMagicWater, NothingToReWater, ReWaterLimit, ConfirmationNeeded };
    struct Watering {
        Outcome outcome = Outcome::Ok;
        // The day that magic water made up.
        int day = 0;
    };
    Watering water(const QString& userId, const QDate& today);
    Watering reWater(const QString& userId, const QDate& today);

    enum class Pick { Ok, NotRipe, PickedBefore };
    struct Picking {
        Pick outcome = Pick::NotRipe;
        QString prizeId;
        // The prize as the prize list names it.
        QJsonObject prize;
    };
    Picking pick(const QString& userId, qint64 seedId, const QDate& today);

    // The page object: "userInfo", "noticeInfo", "curTime", "calendarInfo" and, on a date prize's day, "prize". Every
    // scalar is a text.
    QJsonObject page(const QString& userId, const QDate& today, qint64 now);
    // The "data" of the prize list.
    QJsonObject prizeList(const QDate& today, qint64 now);
    // How much more magic water recharges bring this month.
    int remainingPurchases(const QString& userId, const QDate& today);
    // Every recharge brings one magic water, until the month's share has been bought.
    void recharged(const QString& userId, const QDate& today);

    // For tests and demonstrations: sets this month's days (index 0 is day 1) and the magic water.
    void setMonth(const QString& userId, const QDate& today, const QList<int>& days, int magicWater);
    // Replaces the month's prizes; each has "id", "gainType", "prizeType", "condition", the texts and, for a prize
    // of beans or a coupon, "beans" or "coupon" with the number of beans.
    void setPrizes(const QJsonArray& prizes);
    // Replaces the notice board.
    void setNotice(const QJsonObject& notice);

    static qint64 seedIdOf(const QDate& month) { return month.year() * 100 + month.month(); }
    // The versions of the picture bundles of the month and the one after.
    static QString bundleVersionOf(const QDate& month) { return QString("seed_%1_1").arg(seedIdOf(month)); }

private:
    struct Month {
        QDate first;
        QList<int> days;
        int magicWater = kFirstMagicWater;
        int boughtMagicWater = 0;
        QStringList picked;
        // Last month's reached prize that was not picked, and its seed.
        QString lastPrize;
        qint64 lastSeedId = 0;
        // Whether this month's re-watering has asked to go on.
        bool askedToGoOn = false;
    };
    Month load(const QString& userId, const QDate& today);
    void save(const QString& userId, const Month& month);
    QJsonArray prizes(const QDate& today);
    QJsonObject prizeOf(const QString& prizeId, const QDate& today);
    // The reached, unpicked add-up prize of the month, if any.
    QString ripePrize(const Month& month, const QDate& today);

    Store& m_store;
    bool m_isInEnglish = false;
};

} // namespace pelio::server
