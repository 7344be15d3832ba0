#include "Platform/System/Memory.h"

#include "Platform/System/Clock.h"
#include "Platform/System/Queues.h"

#include <malloc.h>

#include <algorithm>
#include <optional>

namespace pelio {
namespace {

// Above a page picture at the largest screen and scale that the app draws (about 16 MB), so that pictures come from
// the heap and go back to it.
constexpr int kSeparateMappingAbove = 64 * 1024 * 1024;
// What may lie freed at the top of the heap before it is given back: a handful of pages and their textures.
constexpr int kGiveBackAbove = 128 * 1024 * 1024;
// Every thread that allocates would otherwise get a heap of its own, up to eight for each processor, and each keeps
// what was freed in it for its own next block. The workers that lay out and draw pages come and go, and the web engine
// brings dozens more threads: their heaps kept filling one after another, each to the most that it ever held, and the
// process grew for as long as it ran. With two heaps that all threads share, a block that one thread freed serves the
// next picture of another.
constexpr int kHeaps = 2;
// Long enough for a closing screen's animation to end and its views, pages and pictures to be freed.
constexpr Duration kSettleTime = 3s;
// Giving back holds each heap for some milliseconds, in which other threads wait to allocate: a screen after screen
// tapped through gives back once in such a while.
constexpr Duration kLeastInterval = 20s;

} // namespace

void keepFreedMemoryForReuse() {
#ifdef M_MMAP_THRESHOLD
    mallopt(M_MMAP_THRESHOLD, kSeparateMappingAbove);
    mallopt(M_TRIM_THRESHOLD, kGiveBackAbove);
    mallopt(M_ARENA_MAX, kHeaps);
#endif
}

void giveBackFreedMemory() {
#ifdef M_MMAP_THRESHOLD
    // With no padding to keep, this also returns the whole pages inside each heap that lie in freed blocks.
    malloc_trim(0);
#endif
}

void giveBackFreedMemoryWhenQuiet() {
    static Timer pending;
    static std::optional<Duration> lastGivenBack;
    if (pending.isActive())
        return;
    Duration wait = kSettleTime;
    if (lastGivenBack)
        wait = std::max(wait, *lastGivenBack + kLeastInterval - Clock::uptime());
    pending = after(wait, processOwner(), [] {
        lastGivenBack = Clock::uptime();
        Queue::background().run([] { giveBackFreedMemory(); });
    });
}

} // namespace pelio
