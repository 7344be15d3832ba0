/*
 * Moves finished content into another area and answers questions about set pages: which page holds
 * an offset, and which rectangle a glyph covers.
 */
#include "engine/layout/Layout.h"

namespace eko {

// `other` must be a different area, as its lists are walked while these grow.
void Area::take(Area&& other, float down) {
    for (Line& line : other.lines) {
        line.baseline += down;
        lines.push_back(std::move(line));
    }
    for (const PlacedPicture& picture : other.pictures)
        pictures.push_back({picture.picture, picture.link, picture.rect.moved(0, down)});
    for (const Fill& fill : other.fills)
        fills.push_back({fill.rect.moved(0, down), fill.opacity});
}

// Needs pages sorted by start. With starts 0, 500 and 900, offset 500 gives page 1; an offset
// before the first page gives -1.
int Layout::pageAt(uint32_t offset) const {
    const auto after = std::upper_bound(pages.begin(), pages.end(), offset,
                                        [](uint32_t value, const Page& page) { return value < page.start; });
    return static_cast<int>(after - pages.begin()) - 1;
}

Rect Layout::rectOf(const Glyph& glyph, const Line& line) const {
    constexpr float kAscent = 0.98f;
    constexpr float kDescent = 0.24f;
    const Look& look = looks[glyph.look];
    // A positive rise lifts the glyph, and y grows downwards.
    const float baseline = line.baseline - look.rise;
    return {glyph.x, baseline - kAscent * look.size, glyph.x + glyph.width, baseline + kDescent * look.size};
}

} // namespace eko
