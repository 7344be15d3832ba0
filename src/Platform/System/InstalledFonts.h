#pragma once

#include <QString>

namespace pelio {

// The path of a font file that is installed on the system, by its file name; empty when there is none.
QString installedFontFile(const QString& fileName);

} // namespace pelio
