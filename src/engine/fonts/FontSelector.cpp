/*
 * Settles on a face and glyph by falling back in order: a system monospace face for non-CJK code,
 * the configured fonts, then whatever installed font has the character. Boldness comes last and is
 * looked for only through the face already chosen, so it cannot move text to another family.
 */
#include "engine/fonts/FontSelector.h"

namespace eko {

FontSelector::Choice FontSelector::choose(char32_t character, bool isCjk, bool bold, bool monospace) {
    Choice choice = chooseRegular(character, isCjk, monospace);
    if (bold && choice.face) {
        const Face* boldFace = choice.face->bold().get();
        if (const uint16_t glyph = boldFace ? boldFace->glyphFor(character) : 0)
            return {boldFace, glyph, false};
        choice.embolden = true;
    }
    return choice;
}

FontSelector::Choice FontSelector::chooseRegular(char32_t character, bool isCjk, bool monospace) {
    // Code keeps a fixed pitch even under a replacement font: its columns mean something.
    if (const Face* face = monospace && !isCjk ? systemFace(character, true) : nullptr)
        return {face, face->glyphFor(character), false};

    const FontPair& replacement = m_fonts.replacement;
    const FontPair& standard = m_fonts.standard;
    const Face* preferred = nullptr;
    // Script outranks replacement: a CJK character tries replacement.cjk, standard.cjk,
    // replacement.western, then standard.western.
    for (const Face* face :
         {(isCjk ? replacement.cjk : replacement.western).get(), (isCjk ? standard.cjk : standard.western).get(),
          (isCjk ? replacement.western : replacement.cjk).get(), (isCjk ? standard.western : standard.cjk).get()}) {
        if (const uint16_t glyph = face ? face->glyphFor(character) : 0)
            return {face, glyph, false};
        // If nothing has the character, the first face that exists is returned with glyph 0.
        if (!preferred)
            preferred = face;
    }
    if (const Face* face = systemFace(character, false))
        return {face, face->glyphFor(character), false};
    return {preferred ? preferred : systemFace(U'?', false), 0, false};
}

const Face* FontSelector::systemFace(char32_t character, bool monospace) {
    // A null answer is stored too, so a character no font has is searched for once per pitch.
    const auto [entry, isNew] = m_systemFaces[monospace].try_emplace(character);
    if (isNew)
        entry->second = m_fonts.system->faceFor(monospace ? "monospace" : "sans-serif", character).get();
    return entry->second;
}

} // namespace eko
