#pragma once

#include <atomic>
#include <cstdint>

namespace pelio::test {

// The file that the preloaded library and the test share, named by this environment variable.
inline constexpr const char* kWritePointsVariable = "PELIO_WRITE_POINTS";

// How many points the process has passed since the count was last set to 0, and the point at which it dies (0 for
// none).
struct WritePoints {
    std::atomic<std::int64_t> count;
    std::atomic<std::int64_t> target;
};

static_assert(std::atomic<std::int64_t>::is_always_lock_free, "shared between processes");

} // namespace pelio::test
