#pragma once

#include "Modules/SignIn/Models/PLVSignInPlantModel.h"

#include <QJsonArray>
#include <QTimeZone>

#include <ctime>

namespace pelio::test {

// Month rules read the server's time in the device's zone; the tests fix the zone.
inline void fixSignInTimeZone() {
    qputenv("TZ", "Asia/Shanghai");
    tzset();
}

// Seconds since 1970 of noon on that day, in the fixed zone.
inline qint64 serverTimeOf(int year, int month, int day) {
    return QDateTime(QDate(year, month, day), QTime(12, 0), QTimeZone("Asia/Shanghai")).toSecsSinceEpoch();
}

inline QJsonObject prizeEntry(const QString& id, int gainType, int prizeType, const QString& condition,
                              const QString& url = {}) {
    return {{"id", id},
            {"gainType", QString::number(gainType)},
            {"prizeType", QString::number(prizeType)},
            {"condition", condition},
            {"comment", "奖品" + id},
            {"url", url},
            {"imgUrl", ""}};
}

inline QJsonArray statusesOf(const QList<int>& days) {
    QJsonArray statuses;
    for (const int day : days)
        statuses.append(QString::number(day));
    return statuses;
}

} // namespace pelio::test
