#pragma once

#include "Platform/Ui/Fonts.h"
#include "Platform/Ui/Label.h"

// What the rows of the reader's catalogue and of the catalogue page have in common.
namespace pelio::CatalogRow {

constexpr double kHeight = 49;
constexpr double kMargin = 15;
constexpr double kLockSize = 22;
// Titles keep to a band across the middle of the row; a long one shrinks a little to fit it. A title as tall as the row
// would reach, with the room it keeps for descenders, over the separator line at the row's foot, and a pressed row
// would then draw its title over that line.
constexpr double kTitleBandHeight = 38;

inline void styleTitle(Label& title) {
    title.setFont(appFont(14));
    title.setNumberOfLines(0);
    title.setLineSpacing(3);
}

inline QRectF lockFrame(double rowWidth) {
    return {rowWidth - kMargin - kLockSize, (kHeight - kLockSize) / 2, kLockSize, kLockSize};
}

// The first level of the catalogue is 1.
inline QRectF titleFrame(double rowWidth, qint64 level) {
    constexpr qint64 kDeepestIndent = 4;
    const double left = kMargin * std::clamp<qint64>(level, 1, kDeepestIndent);
    return {left, (kHeight - kTitleBandHeight) / 2, lockFrame(rowWidth).left() - 10 - left, kTitleBandHeight};
}

} // namespace pelio::CatalogRow
