#pragma once

#include <QColor>
#include <QString>
#include <QVariantMap>

namespace pelio {

// The app-wide colours of "AppThemeColors.plist", by name. A name without a sound entry is reported as a missing
// resource and gives black.
class PLVAppThemeManager {
public:
    static PLVAppThemeManager& sharedManager();

    QColor themeColor(const QString& name) const;               // with the entry's own opacity
    QColor themeColor(const QString& name, double alpha) const; // with the given one

    // Name -> {"HexColor", "Alpha"}.
    const QVariantMap& colorsDict() const { return m_colorsDict; }
    void setColorsDict(const QVariantMap& colors) { m_colorsDict = colors; }

private:
    PLVAppThemeManager();

    QVariantMap m_colorsDict;
};

// Short for the manager's operations: themeColor("CommonTitleTextColor1").
QColor themeColor(const QString& name);
QColor themeColor(const QString& name, double alpha);

} // namespace pelio
