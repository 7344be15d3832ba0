#pragma once

#include <cstdint>

namespace eko {

/// Premultiplied ARGB pixels that belong to somebody else.
struct Bitmap {
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int bytesPerRow = 0;
};

} // namespace eko
