#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

// A number as a picture, 16 points high, in which each digit and the decimal point has a fixed width. Any other
// character counts as 0.
namespace pelio::PLVFontUtility {

int countWidth(const QString& number);
// Drawn with the pictures "number0" to "number9" and "numberdot" where the app has them, else in its own font.
QImage numberToImage(const QString& number);
// The eleven picture names and widths, in the order of the digits and then the decimal point.
QStringList transformImageArray();
QList<int> transformNumberWidthArray();
void testCountWidth();

} // namespace pelio::PLVFontUtility
