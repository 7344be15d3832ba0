#pragma once

namespace pelio {

// Reading makes and drops pictures of whole pages all the time: a page, its texture, the picture a turn draws from,
// a few megabytes each. Left to itself the allocator hands such blocks back to the system as soon as they are freed
// and takes them again for the next page, and the processor then spends milliseconds of every turn clearing fresh
// memory, and the turn's first frame comes late. This keeps freed blocks in the process for the next picture instead,
// in few enough heaps that a block freed by one thread serves the next picture of any other.
// Call it once, first thing in the process.
void keepFreedMemoryForReuse();

} // namespace pelio
