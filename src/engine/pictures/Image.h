#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace eko {

struct ImageSize {
    int width = 0;
    int height = 0;

    int64_t area() const { return static_cast<int64_t>(width) * height; }
};

/// Premultiplied ARGB.
struct Image {
    ImageSize size;
    std::vector<uint32_t> pixels;
};

/// The size that the start of a PNG, JPEG or GIF file gives. Nothing for other files and for pictures too large to
/// decode.
std::optional<ImageSize> imageSize(std::string_view bytes);

/// At its full size, or at a smaller one that is no less than `needed` where the format makes that cheap.
std::optional<Image> decodeImage(std::string_view bytes, ImageSize needed);

} // namespace eko
