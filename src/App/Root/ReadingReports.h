#pragma once

namespace pelio {

class PLVBookModel;

// The statistics of one reading.
void reportReadingBegan(const PLVBookModel& book);
void reportReadingResumed(const PLVBookModel& book);
// Also starts the reader's counters afresh.
void reportReadingEnded(const PLVBookModel& book);

} // namespace pelio
