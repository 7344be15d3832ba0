#pragma once

namespace pelio {

// Reading makes and drops pictures of whole pages all the time: a page, its texture, the picture a turn draws from,
// a few megabytes each. Left to itself the allocator hands such blocks back to the system as soon as they are freed
// and takes them again for the next page, and the processor then spends milliseconds of every turn clearing fresh
// memory, and the turn's first frame comes late. This keeps freed blocks in the process for the next picture instead,
// in few enough heaps that a block freed by one thread serves the next picture of any other.
// Call it once, first thing in the process.
void keepFreedMemoryForReuse();

// What the heaps keep freed for reuse is the most that they ever held: a listening session's sound, a burst of page
// pictures, the pages of a book since closed. This hands every whole page of it back to the system and keeps what is
// in use. It takes a few milliseconds, and the next blocks then come from fresh memory, so it is for quiet moments.
void giveBackFreedMemory();

// The same on a worker, a few seconds after a quiet moment such as a book closed or the app left, once the screen
// that went away has been freed. Moments that come close together give back once. Main thread only.
void giveBackFreedMemoryWhenQuiet();

} // namespace pelio
