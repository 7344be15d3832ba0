#pragma once

#include "engine/layout/Layout.h"
#include "engine/layout/Settings.h"

struct hb_buffer_t;

namespace eko {

/// A glyph or a picture on its way into a line.
struct Item {
    enum class Kind : uint8_t {
        Letter,
        Mark, ///< belongs to the item before it
        Space,
        Square,  ///< an ideograph, or anything else that fills a square
        Opening, ///< square punctuation whose left half is empty
        Closing, ///< square punctuation whose right half is empty
        Picture
    };
    enum class Break : uint8_t { None, Allowed, WithHyphen };

    uint32_t offset = 0;
    uint32_t look = 0;
    float advance = 0;
    float gap = 0;   ///< after it, unless the line ends there
    float blank = 0; ///< the part of the advance that can be given up
    float shift = 0; ///< of the glyph to the right, which moves nothing else
    float rise = 0;  ///< of an accent; for a picture, its height
    uint16_t glyph = 0;
    Kind kind = Kind::Letter;
    Break breakAfter = Break::None;

    bool isSquare() const { return kind == Kind::Square || kind == Kind::Opening || kind == Kind::Closing; }
};

/// Turns the text of a chapter's blocks into items: picks the faces, kerns, and finds where lines may break.
class Shaper {
public:
    /// `em` is the size of the body text. The looks that the items refer to are added to the layout.
    Shaper(Layout& layout, const LayoutSettings& settings, float em);
    Shaper(const Shaper&) = delete;
    Shaper& operator=(const Shaper&) = delete;
    ~Shaper();

    /// Pictures are made to fit into `width` by `height`.
    std::vector<Item> shape(const Block& block, float width, float height);

    /// Characters that are not in the text, such as a list's numbers, styled and placed like the item.
    std::vector<Item> shapeOrnament(std::u16string_view text, const Item& like);

private:
    struct Run;

    void shapeSpan(const Block& block, uint32_t start, uint32_t end, const TextStyle& style, bool isCjk);
    void shapeRun(const Run& run);
    void addPicture(uint32_t offset, uint32_t look, const Block& block);
    void markBreaks(const Block& block, bool isCjk);
    void tightenPunctuation();
    uint32_t lookFor(const FontSelector::Choice& choice, const TextStyle& style, float size);

    Layout& m_layout;
    const Document& m_document;
    const LayoutSettings& m_settings;
    float m_em;
    FontSelector m_fonts;
    hb_buffer_t* m_buffer;
    std::vector<Item> m_items;
    float m_roomWidth = 0;
    float m_roomHeight = 0;
};

} // namespace eko
