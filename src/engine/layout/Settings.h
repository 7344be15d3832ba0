#pragma once

#include "engine/document/Document.h"
#include "engine/fonts/FontSelector.h"

#include <array>

namespace eko {

class Hyphenator;

/// Everything that decides where lines and pages break. Each pagination works on a copy of its own.
struct LayoutSettings {
    struct Title {
        float size = 1.5f;
        float lineSpacing = 1;
        float spaceAbove = 1.5f;
        float spaceBelow = 1.5f;
        Alignment alignment = Alignment::Left;
    };

    int pageWidth = 375;
    int pageHeight = 667;
    float zoom = 1;
    float fontZoom = 1;
    std::array<int, 4> margins{}; ///< top, right, bottom, left, before the zoom
    float lineHeight = 1.6f;
    float indent = 2;
    float letterSpacing = 0;
    float paragraphGap = 1;
    bool justifies = true;
    bool hyphenates = true;
    Title title;
    FontSettings fonts;
    std::shared_ptr<const Hyphenator> hyphenator;
};

} // namespace eko
