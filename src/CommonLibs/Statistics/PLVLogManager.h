#pragma once

#include <QString>

namespace pelio {

// The developer's log: off unless asked for. Then every level goes to the console, the system's log and a file in
// the caches that begins anew each day, the last seven days kept, all in the lines of PLVLogFormatter.
class PLVLogManager {
public:
    // From then on every message is written. Once per process.
    static void configLog();
    // The file being written, or the newest one that an earlier run left.
    static QString currentLogPath();
};

} // namespace pelio
