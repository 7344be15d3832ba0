#pragma once

#include <QString>

namespace pelio {

// Where the title ends when the text begins with it, blanks aside; else 0.
qsizetype matchTitle(QStringView title, QStringView content);

// As much of a chapter as may be read before it is bought.
QString previewText(const QString& content);

} // namespace pelio
