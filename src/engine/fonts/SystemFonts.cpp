/*
 * Asks fontconfig for a ranked list of fonts per generic family, then walks it until a loaded face
 * has the character. Lists and faces are both kept for later calls, and one lock is held through
 * the whole search, so threads share them without loading a file twice.
 */
#include "engine/fonts/SystemFonts.h"

#include "engine/util/Owned.h"

#include <fontconfig/fontconfig.h>

namespace eko {

struct SystemFonts::Candidates {
    explicit Candidates(const std::string& family) {
        const Owned<FcPattern, FcPatternDestroy> pattern(FcPatternCreate());
        FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>("en"));
        FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
        FcDefaultSubstitute(pattern.get());
        FcResult result = FcResultMatch;
        // Trimming drops fonts that add no characters to those ranked above them.
        fonts.reset(FcFontSort(nullptr, pattern.get(), FcTrue, nullptr, &result));
    }

    Owned<FcFontSet, FcFontSetDestroy> fonts;
};

std::shared_ptr<const Face> SystemFonts::faceFor(const std::string& genericFamily, char32_t character) {
    const std::lock_guard lock(m_mutex);
    std::shared_ptr<Candidates>& candidates = m_candidates[genericFamily];
    if (!candidates)
        candidates = std::make_shared<Candidates>(genericFamily);

    for (int rank = 0; candidates->fonts && rank < candidates->fonts->nfont; ++rank) {
        const FcPattern* font = candidates->fonts->fonts[rank];
        FcCharSet* characters = nullptr;
        FcChar8* file = nullptr;
        // The character set fontconfig recorded rules a font out before its file is loaded.
        if (FcPatternGetCharSet(font, FC_CHARSET, 0, &characters) != FcResultMatch ||
            !FcCharSetHasChar(characters, character) || FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch)
            continue;

        int index = 0;
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        // A failed load stays here as null, so that file and index are not tried again.
        const auto [entry, isNew] = m_faces.try_emplace({reinterpret_cast<const char*>(file), index});
        if (isNew)
            entry->second = Face::load(entry->first.first, index);
        // The face's own answer decides; without a glyph, the next rank is tried.
        if (entry->second && entry->second->glyphFor(character))
            return entry->second;
    }
    return nullptr;
}

} // namespace eko
