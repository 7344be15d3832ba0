#include "Reader/Theme/EKOThemeManager.h"

#include "Platform/System/PropertyList.h"
#include "Platform/System/Resources.h"
#include "Platform/System/UserDefaults.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/Pictures.h"

#include <QPointer>

#include <array>

namespace pelio {
namespace {

constexpr auto kStyleKey = "readertheme";
constexpr auto kLastDayStyleKey = "oldReadTheme";
constexpr int kClassPrefixLength = 3;

struct PageStyle {
    quint32 text;
    quint32 background;
    quint32 selectedText;
    bool dark = false;
};

constexpr std::array<PageStyle, EKOThemeManager::kStyleCount> kPageStyles{{
    {0x000000, 0xe6e6e6, 0x7dba79},
    {0x342e24, 0xe1bf8d, 0xb37321},
    {0x2f442e, 0xd6ead5, 0x2c8d26},
    {0x313f4c, 0xcbdeef, 0x2d6292},
    {0x9ea1a3, 0x000000, 0xffffff, true},
    {0x000000, 0xffffff, 0x7dba79},
    {0x2d2d2d, 0xf1e2cd, 0xd28f31},
    {0x7f7f7f, 0x000000, 0xffffff, true},
    {0x553b42, 0xdcb5c0, 0xb73c5a},
    {0x637079, 0x091620, 0xffffff, true},
    {0x9ea1a3, 0x2f3236, 0xffffff, true},
}};
constexpr PageStyle kPlainStyle{0x000000, 0xffffff, 0x000000};

bool isStyle(int style) {
    return style >= 0 && style < EKOThemeManager::kStyleCount;
}

const PageStyle& pageStyle(int style) {
    return isStyle(style) ? kPageStyles[style] : kPlainStyle;
}

QPointer<EKOThemeManager> currentManager;

} // namespace

EKOThemeManager::EKOThemeManager(const QString& basePath) : m_basePath(basePath) {}

EKOThemeManager* EKOThemeManager::currentThemeManager() {
    return currentManager;
}

void EKOThemeManager::updateCurrentThemeManager(EKOThemeManager* manager) {
    currentManager = manager;
}

void EKOThemeManager::loadThemeStyleConfig() {
    const int style = UserDefaults::value(kStyleKey).toInt();
    const int lastDayStyle = UserDefaults::value(kLastDayStyleKey).toInt();

    m_style = isStyle(style) ? style : 0;
    m_lastDayStyle = isStyle(style) && lastDayStyle != kNightStyle ? lastDayStyle : 0;
}

void EKOThemeManager::setThemeStyle(int style) {
    if (!isStyle(style))
        style = 0;
    if (style == m_style)
        return;

    const bool wasDarkened = isDarkenMode();
    const bool wasNight = isNightMode();
    m_style = style;
    if (!isNightMode())
        m_lastDayStyle = style;

    emit styleChanged();
    if (isDarkenMode() != wasDarkened)
        emit darkenModeChanged();
    if (isNightMode() != wasNight)
        emit nightModeChanged();

    updateThemeStyleConfig();
}

void EKOThemeManager::updateThemeStyleConfig() const {
    UserDefaults::setValue(kStyleKey, m_style);
    if (m_lastDayStyle != kNoStyle)
        UserDefaults::setValue(kLastDayStyleKey, m_lastDayStyle);
}

bool EKOThemeManager::isDarkenMode() const {
    return pageStyle(m_style).dark;
}

bool EKOThemeManager::useNightOrDarkenTarget(ObserveMode mode) const {
    if (mode == ObserveMode::None)
        return false;
    return mode == ObserveMode::Darken ? isDarkenMode() : isNightMode();
}

void EKOThemeManager::observe(ObserveMode mode, const QObject* owner, std::function<void()> changed) const {
    switch (mode) {
    case ObserveMode::Night:
        connect(this, &EKOThemeManager::nightModeChanged, owner, std::move(changed));
        break;
    case ObserveMode::Darken:
        connect(this, &EKOThemeManager::darkenModeChanged, owner, std::move(changed));
        break;
    case ObserveMode::Style:
        connect(this, &EKOThemeManager::styleChanged, owner, std::move(changed));
        break;
    case ObserveMode::None:
        break;
    }
}

QColor EKOThemeManager::readPageTextColor() const {
    return colorWithHex(pageStyle(m_style).text);
}

QColor EKOThemeManager::readPageBackgroundColor() const {
    return colorWithHex(pageStyle(m_style).background);
}

QColor EKOThemeManager::getReadPageSelectedTextThemeColor() const {
    return colorWithHex(pageStyle(m_style).selectedText);
}

QColor EKOThemeManager::getReadPageAudioPanLineThemeColor() const {
    return isNightMode() ? Qt::white : Qt::black;
}

QColor EKOThemeManager::colorWithName(const QString& name, ObserveMode mode, const QString& className) const {
    if (name.isEmpty() || className.isEmpty())
        return {};
    if (mode == ObserveMode::Style)
        return name == "Background" ? readPageBackgroundColor() : readPageTextColor();

    const QColor color = colorWithHexString(colorDictionaryForControlName(className, mode).value(name).toString());
    if (!color.isValid())
        reportMissingResource("colour", className + "/" + name);
    return color;
}

QVariantMap EKOThemeManager::colorDictionaryForControlName(const QString& className, ObserveMode mode) const {
    static const QVariantMap table = PropertyList::read(m_basePath + "/iphone/color_table.plist").toMap();
    const QVariantMap section = table.value(useNightOrDarkenTarget(mode) ? "ThemeNight" : "ThemeDay").toMap();
    return section.value(className.mid(kClassPrefixLength)).toMap();
}

QImage EKOThemeManager::imageWithName(const QString& name, ObserveMode mode) const {
    return name.isEmpty() ? QImage() : picture(styledName(name, mode));
}

bool EKOThemeManager::hasImageWithName(const QString& name, ObserveMode mode) const {
    return hasPicture(styledName(name, mode));
}

QString EKOThemeManager::styledName(const QString& name, ObserveMode mode) const {
    if (mode == ObserveMode::None)
        return "common/" + name;
    if (mode == ObserveMode::Style)
        return QString("theme/theme%1_").arg(m_style) + name;
    return (useNightOrDarkenTarget(mode) ? "night/night_" : "day/day_") + name;
}

} // namespace pelio
