#pragma once

#include <QImage>
#include <QString>

// A number as a picture, 16 points high, in which each digit and the decimal point has a fixed width. Any other
// character counts as 0.
namespace pelio::PLVFontUtility {

int countWidth(const QString& number);
QImage numberToImage(const QString& number);

} // namespace pelio::PLVFontUtility
