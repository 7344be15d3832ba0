/*
 * Gives the game's date rules one reading of server time and of whole numbers in text.
 */
#include "Modules/SignIn/Models/SignInDates.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace pelio::SignInDates {

QDateTime fromServerTime(double seconds) {
    // The cast drops the fraction, so half a millisecond is added away from zero to round: 1.0006
    // s becomes 1001.1, then 1001 ms.
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(seconds * 1000 + (seconds < 0 ? -0.5 : 0.5)),
                                          QTimeZone::systemTimeZone());
}

int dayOfMonth(const QDateTime& date) {
    return date.isValid() ? date.toLocalTime().date().day() : 0;
}

int monthLength(const QDateTime& date) {
    constexpr int kUnknownMonthLength = 30;
    return date.isValid() ? date.toLocalTime().date().daysInMonth() : kUnknownMonthLength;
}

int weekdayOfFirstDay(const QDateTime& date) {
    if (!date.isValid())
        return 0;
    const QDate local = date.toLocalTime().date();
    // Qt counts Monday 1 to Sunday 7.
    return QDate(local.year(), local.month(), 1).dayOfWeek() % 7 + 1;
}

std::optional<qint64> strictInteger(const QString& text) {
    static const QRegularExpression pattern("^[+-]?[0-9]+$");
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    // Digits that pass the pattern can still overflow: 9223372036854775808 is one past the largest
    // qint64 and gives nullopt.
    return ok ? std::optional(value) : std::nullopt;
}

} // namespace pelio::SignInDates
