#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace pelio {

// One month's picture bundle: its version, which names its ZIP file and its directory, and where to fetch it.
struct PLVSignInResourceVersionItemModel {
    QString version;
    QString url;
};

// Which bundles belong to this month and to the next.
struct PLVSignInResourceVersionModel {
    std::optional<PLVSignInResourceVersionItemModel> curMonth;
    std::optional<PLVSignInResourceVersionItemModel> nextMonth;

    // The version names files, so an item whose version is not one plain path component counts as missing.
    static PLVSignInResourceVersionModel initWithDict(const QJsonObject& data);

    QString getCurMonthUrl() const { return curMonth ? curMonth->url : QString(); }
    QString getNextMonthUrl() const { return nextMonth ? nextMonth->url : QString(); }
};

} // namespace pelio
