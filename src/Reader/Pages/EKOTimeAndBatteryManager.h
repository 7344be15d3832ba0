#pragma once

#include "Platform/System/Notification.h"

#include <QImage>
#include <QLocale>
#include <QMutex>
#include <QObject>
#include <QTime>

#include <optional>

namespace pelio {

inline constexpr Notification<> kTimeAndBatteryShouldUpdate{"NotificationEKOTimeAndBatteryShouldUpdate"};

// The clock text and the battery symbol of the pages' footer. Made on the main thread, where its timer runs and the
// updates come; the cached text and symbol may be read from any thread.
class EKOTimeAndBatteryManager : public QObject {
public:
    static EKOTimeAndBatteryManager& sharedInstance();

    // The hour as the locale prefers it; in a 12-hour locale the first preferred language places the half-day mark.
    static QString generateTimeString(QTime time, const QLocale& locale, const QString& preferredLanguage);
    static QString generateTimeString();
    static QImage generateBatteryImage(quint64 percent, bool onDarkPage);
    // The charge in whole percent; a level the device cannot tell (none, or out of range) counts as full.
    static quint64 batteryLevelPercent(std::optional<double> level);
    static quint64 getBatteryLevelPercent();

    QString getTimeString();
    // Force a new symbol after a change of theme, since its colour follows the page.
    QImage getBatteryImage(bool force = false);

    // A new clock text once the minute has moved, a new symbol once the charge has; the pages are told either way.
    void updateTimeAndBatteryLevel();
    void forceUpdateTimeAndBatteryLevel();
    void updateBatteryLevel();

private:
    EKOTimeAndBatteryManager();

    static QImage batteryImageForTheme(quint64 percent);

    QMutex m_lock;
    quint64 m_timeMinutes = 0;    // the minute since 1970 of the text; 0 forces a new one
    quint64 m_batteryPercent = 0; // the charge of the symbol; 0 forces a new one
    QImage m_batteryImage;
    QString m_timeString;
};

} // namespace pelio
