#include "Reader/Pages/EKOTimeAndBatteryManager.h"

#include "Platform/System/Clock.h"
#include "Platform/System/Device.h"
#include "Platform/System/LifeCycle.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/Pictures.h"
#include "Reader/Theme/EKOThemeManager.h"

#include <QPainter>

namespace pelio {
namespace {

constexpr Duration kUpdateInterval = 10s;
constexpr int kFullCharge = 100;
constexpr double kFullChargeWidth = 13;

int batteryLevelPercent() {
    const auto battery = Device::battery();
    const int percent = battery ? static_cast<int>(battery->level * kFullCharge) : kFullCharge;
    return percent >= 0 && percent <= kFullCharge ? percent : kFullCharge;
}

QString timeFormat(const QLocale& locale) {
    if (locale.timeFormat(QLocale::ShortFormat).contains('H'))
        return "H:mm";

    switch (locale.language()) {
    case QLocale::Chinese:
    case QLocale::Japanese:
        return "APh:mm";
    case QLocale::Korean:
        return "AP h:mm";
    default:
        return "h:mm AP";
    }
}

} // namespace

EKOTimeAndBatteryManager& EKOTimeAndBatteryManager::sharedInstance() {
    static auto* const manager = new EKOTimeAndBatteryManager;
    return *manager;
}

EKOTimeAndBatteryManager::EKOTimeAndBatteryManager()
    : m_timeString(generateTimeString(Clock::now().time(), QLocale())) {
    every(kUpdateInterval, this, [this] { updateTimeAndBatteryLevel(); });
    // Back from the background both are drawn afresh, whatever they were.
    LifeCycle::kWillEnterForeground.observe(this, [this] {
        m_batteryImage = {};
        updateTimeAndBatteryLevel();
    });
}

QString EKOTimeAndBatteryManager::generateTimeString(QTime time, const QLocale& locale) {
    return locale.toString(time, timeFormat(locale));
}

QImage EKOTimeAndBatteryManager::generateBatteryImage(int percent, bool onDarkPage) {
    const QColor color = withAlpha(onDarkPage ? Qt::white : Qt::black, 0.3);
    const QPolygonF body({{0.5, 1}, {0.5, 8}, {1, 8.5}, {15, 8.5}, {15.5, 8}, {15.5, 1}, {15, 0.5}, {1, 0.5}});

    QImage image = blankPicture({17, 9});
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
    painter.drawPolygon(body);
    painter.fillRect(QRectF(16, 2.5, 1, 4), color);
    if (percent > 0)
        painter.fillRect(QRectF(1.5, 1.5, kFullChargeWidth * percent / kFullCharge, 6), color);
    painter.end();
    return image;
}

QImage EKOTimeAndBatteryManager::getBatteryImage(bool force) {
    if (force || m_batteryImage.isNull()) {
        const EKOThemeManager* theme = EKOThemeManager::currentThemeManager();
        m_batteryPercent = batteryLevelPercent();
        m_batteryImage = generateBatteryImage(m_batteryPercent, theme && theme->isDarkenMode());
    }
    return m_batteryImage;
}

void EKOTimeAndBatteryManager::updateTimeAndBatteryLevel() {
    m_timeString = generateTimeString(Clock::now().time(), QLocale());
    if (batteryLevelPercent() != m_batteryPercent)
        m_batteryImage = {};
    kTimeAndBatteryShouldUpdate.post();
}

} // namespace pelio
