/*
 * Gives the two book tables one shared spelling.
 */
#pragma once

#include <QString>

namespace pelio {

inline constexpr QLatin1StringView kOnlineBooksTable{"books"};
inline constexpr QLatin1StringView kLocalBooksTable{"localBooks"};

} // namespace pelio
