#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace pelio::SignInDates {

// The server sends its time; every date rule of the game reads it in the device's own time zone, through these.

// The instant of a server time in seconds since 1970, fraction included.
QDateTime fromServerTime(double seconds);
// Day of the month, from 1; 0 for an invalid date.
int dayOfMonth(const QDateTime& date);
// Days in the month that holds the date; 30 when the date is invalid.
int monthLength(const QDateTime& date);
// The weekday of the month's first day, Sunday 1 to Saturday 7; 0 for an invalid date.
int weekdayOfFirstDay(const QDateTime& date);

// A whole number written as an optional sign and digits, nothing else.
std::optional<qint64> strictInteger(const QString& text);

} // namespace pelio::SignInDates
