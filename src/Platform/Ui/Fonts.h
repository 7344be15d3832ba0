#pragma once

#include <QFont>

namespace pelio {

// Sizes are points. A name that is neither one of the app's nor an installed family gives the interface font.
QFont namedFont(const QString& name, double size);
QFont appFont(double size); // "FZLanTingHei-R-GBK": titles, labels and buttons
QFont systemFont(double size);
QFont boldSystemFont(double size);

double fontSize(const QFont& font);
// The height of one line of interface text.
double lineHeight(const QFont& font);

} // namespace pelio
