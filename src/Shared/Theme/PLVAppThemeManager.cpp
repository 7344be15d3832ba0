/*
 * Looks up named colours in a map that is read from a property list when the manager is first
 * used. The lookup by name alone checks the entry's opacity and hands over to the one with a given
 * opacity, which checks the hex text; if either check fails, the name is reported and black
 * returned.
 */
#include "Shared/Theme/PLVAppThemeManager.h"

#include "CommonLibs/Files/PLVFileManager.h"
#include "Platform/System/PropertyList.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Colors.h"

namespace pelio {

namespace {

QColor missingColor(const QString& name) {
    reportMissingResource("colour", name);
    return Qt::black;
}

bool isNumber(const QVariant& value) {
    // Qt counts a string as convertible to double whatever it holds, so text is ruled out by its
    // type first.
    return value.typeId() != QMetaType::QString && value.canConvert<double>();
}

} // namespace

PLVAppThemeManager& PLVAppThemeManager::sharedManager() {
    static PLVAppThemeManager manager;
    return manager;
}

PLVAppThemeManager::PLVAppThemeManager()
    : m_colorsDict(PropertyList::read(PLVFileManager::sharedInstance().getAppThemeColorListFile()).toMap()) {}

QColor PLVAppThemeManager::themeColor(const QString& name) const {
    const QVariant alpha = m_colorsDict.value(name).toMap().value("Alpha");
    return isNumber(alpha) ? themeColor(name, alpha.toDouble()) : missingColor(name);
}

QColor PLVAppThemeManager::themeColor(const QString& name, double alpha) const {
    const QVariant hex = m_colorsDict.value(name).toMap().value("HexColor");
    return hex.typeId() == QMetaType::QString ? RGBColorFromHexString(hex.toString(), alpha) : missingColor(name);
}

QColor themeColor(const QString& name) {
    return PLVAppThemeManager::sharedManager().themeColor(name);
}

QColor themeColor(const QString& name, double alpha) {
    return PLVAppThemeManager::sharedManager().themeColor(name, alpha);
}

} // namespace pelio
