#pragma once

#include <QFont>

namespace pelio {

// Sizes are points. A name that is neither one of the app's nor an installed family gives the interface font.
QFont namedFont(const QString& name, double size);
QFont appFont(double size); // "FZLanTingHei-R-GBK": titles, labels and buttons
QFont systemFont(double size);
QFont boldSystemFont(double size);

// The interface font draws curly quotes and apostrophes square, as Chinese text wants them. For those that stand in
// Latin text this family has the narrow forms, with letters alike; empty for fonts that need no help.
QString latinPunctuationFamily(const QFont& font);

double fontSize(const QFont& font);
// The height of one line of interface text.
double lineHeight(const QFont& font);

} // namespace pelio
