#pragma once

#include <QString>

namespace pelio {

// The developer's log: off unless asked for, then every level goes to a rolling file in the caches.
class PLVLogManager {
public:
    // From then on every message is written, also to the file. Once per process.
    static void configLog();
    static QString currentLogPath();
};

} // namespace pelio
