#pragma once

#include "engine/layout/Layout.h"

namespace eko {

struct Hit {
    Rect rect;
    const Picture* picture = nullptr;
    const std::string* link = nullptr;
};

/// The picture or the link at a point.
std::optional<Hit> hitTest(const Layout& layout, int page, float x, float y);

struct SentenceLimits {
    uint32_t shortest = 0;
    uint32_t longest = 100;
};

struct Sentence {
    uint32_t start = 0;
    uint32_t end = 0;
    std::u16string text;
    std::vector<Rect> rects; ///< one for each line
};

/// In reading order. A sentence that runs over the page's edge ends there.
std::vector<Sentence> sentencesOn(const Layout& layout, int page, const SentenceLimits& limits);

} // namespace eko
