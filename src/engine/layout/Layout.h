#pragma once

#include "engine/document/Document.h"
#include "engine/fonts/FontSelector.h"

#include <algorithm>
#include <memory>

namespace eko {

// A chapter set in pages. Measures are in page pixels.

struct Rect {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;

    float width() const { return right - left; }
    float height() const { return bottom - top; }
    bool contains(float x, float y) const { return x >= left && x < right && y >= top && y < bottom; }
    Rect moved(float x, float y) const { return {left + x, top + y, right + x, bottom + y}; }

    Rect united(const Rect& other) const {
        return {std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
                std::max(bottom, other.bottom)};
    }
};

/// What a run of glyphs has in common.
struct Look {
    const Face* face = nullptr;
    float size = 0;
    float rise = 0;
    bool embolden = false;
    TextStyle style;

    bool operator==(const Look&) const = default;
};

struct Glyph {
    uint32_t offset = 0; ///< of its character in the text
    uint32_t look = 0;
    float x = 0;
    float width = 0;   ///< up to the next glyph
    int16_t raise = 0; ///< of an accent
    uint16_t id = 0;
    bool isSquare = false; ///< drawn on whole pixels, which keeps the strokes of ideographs sharp
    bool isBlank = false;
};

struct PlacedPicture {
    uint32_t picture = 0; ///< into Document::pictures
    int link = -1;
    Rect rect;
};

struct Line {
    float baseline = 0;
    std::vector<Glyph> glyphs; ///< in the order of the text
    std::vector<Glyph> marker;
};

/// A rule, or the shade behind preformatted text, in the colour of the text.
struct Fill {
    Rect rect;
    float opacity = 1;
};

/// A page, or a part of one.
struct Area {
    std::vector<Line> lines; ///< in the order of the text
    std::vector<PlacedPicture> pictures;
    std::vector<Fill> fills;

    /// Takes over the other's content, `down` pixels lower.
    void take(Area&& other, float down);
};

struct Page : Area {
    uint32_t start = 0; ///< offset of its first character; the next page's is greater
};

/// Never changed once it is made, so any number of threads can read it.
struct Layout {
    std::shared_ptr<const Document> document;
    FontSettings fonts; ///< keeps the faces of the looks alive
    Rect contentRect;
    std::vector<Look> looks;
    std::vector<Page> pages;

    /// An offset past the end is on the last page.
    int pageAt(uint32_t offset) const;

    /// The glyph's em square, a little heightened for descenders.
    Rect rectOf(const Glyph& glyph, const Line& line) const;
};

} // namespace eko
