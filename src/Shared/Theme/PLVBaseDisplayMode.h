#pragma once

#include <QColor>
#include <QHash>
#include <QString>

#include <optional>

namespace pelio {

enum class DisplayMode { Day = 0, Night = 1 };

// A screen's colours and picture names by key, once for the day and once for the night. The night never falls back on
// the day.
struct PLVBaseDisplayMode {
    using Table = QHash<QString, QString>; // key -> "#RRGGBB" or a picture name

    DisplayMode mode = DisplayMode::Day;
    Table displayDictionaryDay{};
    Table displayDictionaryNight{};

    bool isNight() const { return mode == DisplayMode::Night; }
    void setNight(bool night) { mode = night ? DisplayMode::Night : DisplayMode::Day; }

    QColor getColor(const QString& key, double alpha) const;   // black for a missing key
    std::optional<QString> getColor(const QString& key) const; // the hex text itself
    std::optional<QString> getImageName(const QString& key) const { return getColor(key); }
};

} // namespace pelio
