#pragma once

#include <QObject>

#include <functional>

namespace pelio {

// The app's own cache directory as the settings show it: its size in megabytes, measured once per run, and its
// clearing. Main thread only.
namespace SettingsCache {

// At most this much counts as empty.
inline constexpr double kEmptyMegabytes = 0.09;

double cacheSize();
// Removes everything below the cache directory except what unfinished downloads are writing, sets the size to 0 for the
// rest of the run, and then runs `done` unless `owner` has gone. The clearing goes on without the owner.
void clearCache(const QObject* owner, std::function<void()> done);

} // namespace SettingsCache
} // namespace pelio
