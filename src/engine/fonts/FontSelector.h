#pragma once

#include "engine/fonts/SystemFonts.h"

namespace eko {

/// Either may be null.
struct FontPair {
    std::shared_ptr<const Face> cjk;
    std::shared_ptr<const Face> western;
};

struct FontSettings {
    FontPair replacement;
    FontPair standard;
    std::shared_ptr<SystemFonts> system = std::make_shared<SystemFonts>();
};

/// Finds the face for each character of one chapter. The faces live as long as the settings do.
class FontSelector {
public:
    struct Choice {
        const Face* face = nullptr; ///< null only on a device without any font
        uint16_t glyph = 0;         ///< 0 when no font has the character
        bool embolden = false;      ///< the face has no bold of its own
    };

    explicit FontSelector(const FontSettings& fonts) : m_fonts(fonts) {}

    Choice choose(char32_t character, bool isCjk, bool bold, bool monospace);

private:
    Choice chooseRegular(char32_t character, bool isCjk, bool monospace);
    const Face* systemFace(char32_t character, bool monospace);

    FontSettings m_fonts;
    std::unordered_map<char32_t, const Face*> m_systemFaces[2];
};

} // namespace eko
