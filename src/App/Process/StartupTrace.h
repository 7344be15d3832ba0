#pragma once

#include <functional>

class QQuickWindow;

namespace pelio {

// Times a cold start for app-bench. When PELIO_STARTUP_TRACE names a file, the window's first frame and its first frame
// with a reading page on it are appended to that file as "first_frame_at MS" and "first_page_at MS", in milliseconds
// of the monotonic clock, with "first_page_dirty_mb MB" and "first_page_pss_mb MB", the private dirty memory and the
// proportional set size at that moment, and "first_page_rss_mb MB", the most it has had resident until then. When
// PELIO_STARTUP_TRACE_MAPPINGS names a file, the process's mappings with their pages are copied into it then. Without
// the variables it does nothing at all.
void traceStartup(QQuickWindow& window, std::function<bool()> showsReadingPage);

} // namespace pelio
