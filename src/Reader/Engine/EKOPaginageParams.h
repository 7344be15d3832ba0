#pragma once

#include <QList>
#include <QSize>
#include <QString>

namespace pelio {

// The page geometry, fonts and spacing with which the engine lays books out.
struct EKOPaginageParams {
    QSize screenSize;  // pixels
    QList<int> margin; // top, right, bottom, left; the engine multiplies them by the zoom
    QString defaultFontFamilyCJK;
    QString defaultFontFamilyWesten;
    QString forceFontFamilyCJK;
    QString forceFontFamilyWesten;
    QString configDir;
    QString cacheDir;
    float zoom = 1;
    float fontZoom = 1;
    float lineHeight = 1.6f; // factor of the font size
    float paraGap = 1;       // factor of the font size
};

} // namespace pelio
