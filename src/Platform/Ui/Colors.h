#pragma once

#include <QColor>
#include <QStringView>

namespace pelio {

// "#RRGGBB", whatever the first character is and whatever follows. A text too short is black; a bad digit gives opaque
// white.
QColor RGBColorFromHexString(QStringView text, double alpha = 1);
// "RRGGBB" or "AARRGGBB" after an optional "0x" and "#"; anything else gives an invalid colour.
QColor colorWithHexString(QStringView text);
// 0xRRGGBB.
QColor colorWithHex(quint32 rgb, double alpha = 1);
QColor withAlpha(QColor color, double alpha);

// The app's one accent.
constexpr QColor kAccentColor(0x00, 0xc9, 0x8d);

} // namespace pelio
