/*
 * Keeps the footer's clock text and battery symbol in a cache guarded by one mutex. System events
 * and a timer lead to updateTimeAndBatteryLevel, which renews what has changed and then posts
 * kTimeAndBatteryShouldUpdate, so that observers can fetch the cached values with the getters. The
 * static functions do the formatting and drawing and do not touch the cache.
 */
#include "Reader/Pages/EKOTimeAndBatteryManager.h"

#include "Platform/System/Clock.h"
#include "Platform/System/Device.h"
#include "Platform/System/LifeCycle.h"
#include "Platform/System/SystemEvents.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/Pictures.h"
#include "Reader/Theme/EKOThemeManager.h"

#include <QPainter>
#include <QRegularExpression>

namespace pelio {
namespace {

constexpr Duration kUpdateInterval = 10s;
constexpr quint64 kFullCharge = 100;
constexpr float kFullChargeWidth = 13;
constexpr float kSmallestChargeWidth = 0.01f;

// Whether the locale's own short time marks the half of the day (AM/PM, or one of the day periods that some
// locales write instead), which is what makes it a 12-hour locale. Quoted literal text does not count.
bool marksHalfOfDay(const QLocale& locale) {
    static const QRegularExpression quoted("'[^']*'");
    // Quoted text goes first, since a literal such as 'bar' holds letters that would otherwise
    // pass for a half-day mark.
    return locale.timeFormat(QLocale::ShortFormat).remove(quoted).contains(QRegularExpression("[aAbB]"));
}

// At 15:05 the four results are 15:05, PM3:05, PM 3:05 and 3:05 PM, where PM stands for the mark
// of the locale that formats the time.
QString timeFormat(const QLocale& locale, const QString& preferredLanguage) {
    if (!marksHalfOfDay(locale))
        return "H:mm";
    if (preferredLanguage.startsWith("zh") || preferredLanguage.startsWith("ja"))
        return "APh:mm";
    if (preferredLanguage.startsWith("ko"))
        return "AP h:mm";
    return "h:mm AP";
}

} // namespace

EKOTimeAndBatteryManager& EKOTimeAndBatteryManager::sharedInstance() {
    // Never deleted, so it stays usable while other static objects are being destroyed at exit.
    static auto* const manager = new EKOTimeAndBatteryManager;
    return *manager;
}

EKOTimeAndBatteryManager::EKOTimeAndBatteryManager() {
    SystemEvents::kBatteryLevelChanged.observe(this, [this] { updateTimeAndBatteryLevel(); });
    // Back from the background, or after a jump of the clock, both are drawn afresh, whatever they were.
    SystemEvents::kSignificantTimeChange.observe(this, [this] { forceUpdateTimeAndBatteryLevel(); });
    LifeCycle::kWillEnterForeground.observe(this, [this] { forceUpdateTimeAndBatteryLevel(); });
    // With a ten second interval the text lags a new minute by about ten seconds at most.
    every(kUpdateInterval, this, [this] { updateTimeAndBatteryLevel(); });
}

QString EKOTimeAndBatteryManager::generateTimeString(QTime time, const QLocale& locale,
                                                     const QString& preferredLanguage) {
    return locale.toString(time, timeFormat(locale, preferredLanguage));
}

QString EKOTimeAndBatteryManager::generateTimeString() {
    const QLocale locale;
    return generateTimeString(Clock::now().time(), locale, QLocale::system().uiLanguages().value(0));
}

QImage EKOTimeAndBatteryManager::generateBatteryImage(quint64 percent, bool onDarkPage) {
    const QColor color = withAlpha(onDarkPage ? Qt::white : Qt::black, 0.3);
    // The body, 16 by 9 points, with its corners cut by half a point.
    constexpr double top = 0, right = 16, bottom = 9, left = 0;
    // The outline runs half a point inside the edge, so that a pen one point wide fills whole
    // points instead of smearing over two.
    const QPolygonF body({{left + 0.5, top + 1},
                          {left + 0.5, bottom - 1},
                          {left + 1, bottom - 0.5},
                          {right - 1, bottom - 0.5},
                          {right - 0.5, bottom - 1},
                          {right - 0.5, top + 1},
                          {right - 1, top + 0.5},
                          {left + 1, top + 0.5}});

    QImage image = blankPicture({17, 9});
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
    painter.drawPolygon(body);
    painter.fillRect(QRectF(16, 2.5, 1, 4), color);
    // The charge spans up to 13 points from 1.5 to 14.5, leaving half a point free inside the
    // outline, so the translucent colours do not overlap. At 50 percent it is 6.5 wide and ends at
    // 8.
    const float charge = static_cast<float>(percent) / kFullCharge * kFullChargeWidth;
    if (charge >= kSmallestChargeWidth)
        painter.fillRect(QRectF(1.5, 1.5, charge, 6), color);
    // Painting has to end before the image is handed on, as the painter still refers to it.
    painter.end();
    return image;
}

quint64 EKOTimeAndBatteryManager::batteryLevelPercent(std::optional<double> level) {
    // The device reports -1 when it cannot tell.
    const auto percent = static_cast<qint64>(level.value_or(-1) * kFullCharge);
    return percent >= 0 && percent <= static_cast<qint64>(kFullCharge) ? static_cast<quint64>(percent) : kFullCharge;
}

quint64 EKOTimeAndBatteryManager::getBatteryLevelPercent() {
    const auto battery = Device::battery();
    return batteryLevelPercent(battery ? std::optional(battery->level) : std::nullopt);
}

QImage EKOTimeAndBatteryManager::batteryImageForTheme(quint64 percent) {
    const EKOThemeManager* theme = EKOThemeManager::currentThemeManager();
    // Without a current theme the symbol is drawn for a light page.
    return generateBatteryImage(percent, theme && theme->isDarkenMode());
}

QString EKOTimeAndBatteryManager::getTimeString() {
    const QMutexLocker lock(&m_lock);
    // This first text leaves m_timeMinutes at 0, so the next update makes it again.
    if (m_timeString.isEmpty())
        m_timeString = generateTimeString();
    return m_timeString;
}

QImage EKOTimeAndBatteryManager::getBatteryImage(bool force) {
    const QMutexLocker lock(&m_lock);
    if (force || m_batteryImage.isNull()) {
        // The percentage is stored with the symbol, so updateBatteryLevel does not redraw the same
        // charge.
        m_batteryPercent = getBatteryLevelPercent();
        m_batteryImage = batteryImageForTheme(m_batteryPercent);
    }
    return m_batteryImage;
}

void EKOTimeAndBatteryManager::updateTimeAndBatteryLevel() {
    const auto minute = static_cast<quint64>(Clock::secondsSinceEpoch()) / 60;
    {
        const QMutexLocker lock(&m_lock);
        if (minute != m_timeMinutes) {
            m_timeString = generateTimeString();
            m_timeMinutes = minute;
        }
    }
    updateBatteryLevel();
    kTimeAndBatteryShouldUpdate.post();
}

void EKOTimeAndBatteryManager::forceUpdateTimeAndBatteryLevel() {
    {
        const QMutexLocker lock(&m_lock);
        // No present-day minute equals 0, so the comparison in updateTimeAndBatteryLevel fails and
        // the text is made anew.
        m_timeMinutes = 0;
        m_batteryPercent = 0;
    }
    updateTimeAndBatteryLevel();
}

void EKOTimeAndBatteryManager::updateBatteryLevel() {
    // The device is read before locking, which keeps the wait for other threads short.
    const quint64 percent = getBatteryLevelPercent();
    const QMutexLocker lock(&m_lock);
    if (percent != m_batteryPercent) {
        m_batteryImage = batteryImageForTheme(percent);
        m_batteryPercent = percent;
    }
}

} // namespace pelio
