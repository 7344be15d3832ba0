/*
 * Holds the chosen page style and answers from it with page colours, control colours and picture
 * names. A change updates the state, then signals the observers, then saves in the background.
 * Views pick an ObserveMode, which decides both the signal they follow and the set of colours or
 * pictures they get. The saved values live in a shared block, so a save does not depend on the
 * manager's lifetime.
 */
#include "Reader/Theme/EKOThemeManager.h"

#include "Platform/System/PropertyList.h"
#include "Platform/System/Queues.h"
#include "Platform/System/Resources.h"
#include "Platform/System/UserDefaults.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/Pictures.h"

#include <QPointer>

#include <array>
#include <mutex>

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

// The style number is the index, and that number is what gets saved, so reordering rows would
// change what readers have chosen. Styles 4, 7, 9 and 10 are dark.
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
    // Any number outside the table gets the plain style, so the colour getters need no check of
    // their own.
    return isStyle(style) ? kPageStyles[style] : kPlainStyle;
}

std::mutex currentManagerMutex;
// Turns null by itself when the manager is destroyed, so callers must expect null.
QPointer<EKOThemeManager> currentManager;

} // namespace

// What is to be on disk, for the saves that run after the manager may be gone. The lock spans a save's reading and
// writing, so the save that runs last writes the latest choice.
struct EKOThemeManager::SavedStyle {
    std::mutex mutex;
    int style = kNoStyle;
    int lastDayStyle = kNoStyle;
};

EKOThemeManager::EKOThemeManager(const QString& basePath)
    : m_basePath(basePath), m_saved(std::make_shared<SavedStyle>()) {}

EKOThemeManager::~EKOThemeManager() = default;

EKOThemeManager* EKOThemeManager::currentThemeManager() {
    const std::lock_guard lock(currentManagerMutex);
    return currentManager;
}

void EKOThemeManager::updateCurrentThemeManager(EKOThemeManager* manager) {
    const std::lock_guard lock(currentManagerMutex);
    currentManager = manager;
}

void EKOThemeManager::loadThemeStyleConfig() {
    const int style = UserDefaults::value(kStyleKey).toInt();
    const int lastDayStyle = UserDefaults::value(kLastDayStyleKey).toInt();

    // A key never saved reads as 0, and a number outside the table becomes 0 too.
    m_style = isStyle(style) ? style : 0;
    // The night style is not accepted as the last day style; 0 takes its place. Nothing is
    // signalled by loading, so views built earlier are not told.
    m_lastDayStyle = isStyle(style) && lastDayStyle != kNightStyle ? lastDayStyle : 0;
}

void EKOThemeManager::setThemeStyle(int style) {
    // Choosing the current style again sends no signal and saves nothing.
    if (style == m_style)
        return;
    // A style that does not exist is the first one; asked for while that one is shown, it is only saved again.
    if (!isStyle(style))
        style = 0;

    // Both modes follow from m_style, so they are taken before it changes. Going from style 7 to 9
    // sends styleChanged but not darkenModeChanged, as both are dark.
    const bool wasDarkened = isDarkenMode();
    const bool wasNight = isNightMode();
    const bool changed = style != m_style;
    m_style = style;
    // The night style is kept out, so the last day style survives a spell of night mode.
    if (!isNightMode())
        m_lastDayStyle = style;

    // All state is in place before the first signal, so an observer that asks for colours gets the
    // new ones.
    if (changed)
        emit styleChanged();
    if (isDarkenMode() != wasDarkened)
        emit darkenModeChanged();
    if (isNightMode() != wasNight)
        emit nightModeChanged();

    updateThemeStyleConfig();
}

// Off the main thread, so that a tap on a colour never waits for the disk. The values are read when the save runs, so
// that of two quick changes the later one is what stays.
void EKOThemeManager::updateThemeStyleConfig() const {
    {
        const std::lock_guard lock(m_saved->mutex);
        m_saved->style = m_style;
        m_saved->lastDayStyle = m_lastDayStyle;
    }
    // The save holds the shared block and not the manager, which may be gone when it runs.
    Queue::background().run([saved = m_saved] {
        const std::lock_guard lock(saved->mutex);
        // A value that is still kNoStyle is not written, and what is on disk stays.
        if (saved->style != kNoStyle)
            UserDefaults::setValue(kStyleKey, saved->style);
        if (saved->lastDayStyle != kNoStyle)
            UserDefaults::setValue(kLastDayStyleKey, saved->lastDayStyle);
    });
}

bool EKOThemeManager::isDarkenMode() const {
    return pageStyle(m_style).dark;
}

bool EKOThemeManager::useNightOrDarkenTarget(ObserveMode mode) const {
    if (mode == ObserveMode::None)
        return false;
    // Darken follows the dark mark of the style. Night and Style both go by night mode, so a dark
    // style other than the night one still gets day resources there.
    return mode == ObserveMode::Darken ? isDarkenMode() : isNightMode();
}

// The owner ends the connection: when it is destroyed, its callback is no longer called. The
// callback is not run here, so an observer sets its first state itself. With None nothing is
// connected.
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
    // Without a name or a class there is nothing to look up, and the invalid colour is returned
    // without a report.
    if (name.isEmpty() || className.isEmpty())
        return {};
    // Style mode does not use the table: "Background" is the page's background, and any other name
    // gives its text colour.
    if (mode == ObserveMode::Style)
        return name == "Background" ? readPageBackgroundColor() : readPageTextColor();

    const QColor color = colorWithHexString(colorDictionaryForControlName(className, mode).value(name).toString());
    // A missing entry is reported, and the caller still gets the invalid colour.
    if (!color.isValid())
        reportMissingResource("colour", className + "/" + name);
    return color;
}

QVariantMap EKOThemeManager::colorDictionaryForControlName(const QString& className, ObserveMode mode) const {
    // Read once, at the first call, and then shared by all managers; a later manager's base path
    // does not load it again.
    static const QVariantMap table = PropertyList::read(m_basePath + "/iphone/color_table.plist").toMap();
    const QVariantMap section = table.value(useNightOrDarkenTarget(mode) ? "ThemeNight" : "ThemeDay").toMap();
    // The table leaves out the class prefix: "EKOButton" is found under "Button". A missing
    // section or class gives an empty map.
    return section.value(className.mid(kClassPrefixLength)).toMap();
}

QImage EKOThemeManager::imageWithName(const QString& name, ObserveMode mode) const {
    return name.isEmpty() ? QImage() : picture(styledName(name, mode));
}

bool EKOThemeManager::hasImageWithName(const QString& name, ObserveMode mode) const {
    return hasPicture(styledName(name, mode));
}

// The mode picks folder and prefix. For "back" these are "common/back", "theme/theme5_back" in
// style 5, and "night/night_back" or "day/day_back". Loading and the existence check both use
// this, so they agree on the name.
QString EKOThemeManager::styledName(const QString& name, ObserveMode mode) const {
    if (mode == ObserveMode::None)
        return "common/" + name;
    if (mode == ObserveMode::Style)
        return QString("theme/theme%1_").arg(m_style) + name;
    return (useNightOrDarkenTarget(mode) ? "night/night_" : "day/day_") + name;
}

} // namespace pelio
