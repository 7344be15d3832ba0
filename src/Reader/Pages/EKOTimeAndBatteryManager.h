#pragma once

#include "Platform/System/Notification.h"

#include <QDateTime>
#include <QImage>
#include <QLocale>
#include <QObject>

namespace pelio {

inline constexpr Notification<> kTimeAndBatteryShouldUpdate{"NotificationEKOTimeAndBatteryShouldUpdate"};

// The clock text and the battery symbol of the pages' footer. Main thread only.
class EKOTimeAndBatteryManager : public QObject {
public:
    static EKOTimeAndBatteryManager& sharedInstance();

    static QString generateTimeString(QTime time, const QLocale& locale);
    static QImage generateBatteryImage(int percent, bool onDarkPage);

    QString getTimeString() const { return m_timeString; }
    // Force a new symbol after a change of theme, since its colour follows the page.
    QImage getBatteryImage(bool force = false);

private:
    EKOTimeAndBatteryManager();

    void updateTimeAndBatteryLevel();

    QString m_timeString;
    int m_batteryPercent = 0;
    QImage m_batteryImage;
};

} // namespace pelio
