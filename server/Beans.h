#pragma once

#include <QString>

#include <cmath>

// The server keeps every amount of beans in whole hundredths, and turns them into numbers only at the wire.
namespace pelio::server {

inline double beansOf(qint64 hundredths) {
    return static_cast<double>(hundredths) / 100;
}

inline qint64 hundredthsOf(double beans) {
    return std::llround(beans * 100);
}

// -1 for a text that is not a number.
inline qint64 hundredthsOf(const QString& text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? hundredthsOf(value) : -1;
}

} // namespace pelio::server
