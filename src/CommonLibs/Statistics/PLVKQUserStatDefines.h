#pragma once

#include <QString>

namespace pelio {

// The names of pages and clicks; StatEvents.def lists them.
struct PLVKQUserStatDefines {
#define PELIO_STAT_EVENT(constant, name) static constexpr QLatin1StringView constant{name};
#include "CommonLibs/Statistics/StatEvents.def"
#undef PELIO_STAT_EVENT
};

using Stat = PLVKQUserStatDefines;

} // namespace pelio
