/*
 * Looks keys up in the table of the current mode alone: the text lookup tells a missing key from
 * an empty entry, and the colour lookup builds on it.
 */
#include "Shared/Theme/PLVBaseDisplayMode.h"

#include "Platform/Ui/Colors.h"

namespace pelio {

QColor PLVBaseDisplayMode::getColor(const QString& key, double alpha) const {
    return RGBColorFromHexString(getColor(key).value_or(QString()), alpha);
}

std::optional<QString> PLVBaseDisplayMode::getColor(const QString& key) const {
    const Table& table = isNight() ? displayDictionaryNight : displayDictionaryDay;
    const auto entry = table.constFind(key);
    return entry == table.cend() ? std::nullopt : std::optional(*entry);
}

} // namespace pelio
