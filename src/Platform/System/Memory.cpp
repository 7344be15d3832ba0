#include "Platform/System/Memory.h"

#include <malloc.h>

namespace pelio {
namespace {

// Above a page picture at the largest screen and scale that the app draws (about 16 MB), so that pictures come from
// the heap and go back to it.
constexpr int kSeparateMappingAbove = 64 * 1024 * 1024;
// What may lie freed at the top of the heap before it is given back: a handful of pages and their textures.
constexpr int kGiveBackAbove = 128 * 1024 * 1024;

} // namespace

void keepFreedMemoryForReuse() {
#ifdef M_MMAP_THRESHOLD
    mallopt(M_MMAP_THRESHOLD, kSeparateMappingAbove);
    mallopt(M_TRIM_THRESHOLD, kGiveBackAbove);
#endif
}

} // namespace pelio
