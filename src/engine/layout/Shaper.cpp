/*
 * Turns a block of text into a row of items, with glyphs, advances and permitted breaks, for lines
 * to be made of. shape goes through the block's style spans. shapeSpan picks a face for the
 * characters, sets square ones and pictures directly and gathers the rest into runs, which
 * shapeRun hands to HarfBuzz. Once all items are there, markBreaks and tightenPunctuation adjust
 * them by their neighbours. Items name their look by its index in the layout, where lookFor adds
 * it. The item list and the HarfBuzz buffer are reused between calls, so one Shaper serves one
 * thread at a time.
 */
#include "engine/layout/Shaper.h"

#include "engine/util/Unicode.h"

#include <cmath>
#include <hb.h>
#include <linebreak.h>
#include <utility>

namespace eko {
namespace {

using Kind = Item::Kind;

constexpr float kScriptGap = 0.2f;    // between an ideograph and a Western letter or digit
constexpr float kSpaceShrink = 0.15f; // of a space's own width
constexpr float kHeadingSpace = 0.5f; // between the phrases of a Chinese heading
// In ems. A mark at least this wide counts as square.
constexpr float kFullWidth = 0.8f;
constexpr float kMissingPictureSize = 2;

/// Shaping a heap of accents takes time by the square of its size. A run ends at a space where it can.
constexpr uint32_t kMaxRunLength = 256;

/// Narrow in Western text and square in Chinese.
bool isSharedPunctuation(char32_t c) {
    return c == u'“' || c == u'”' || c == u'‘' || c == u'’' || c == u'·';
}

// These are shaped as runs of their own in Chinese text, unlike the square characters, which skip
// the shaper.
bool isDash(char32_t c) {
    return c == u'—' || c == u'…' || c == u'―';
}

/// Marks and joiners that have no face of their own.
bool isDependent(char32_t c) {
    return (c >= 0x300 && c <= 0x36F) || (c >= 0x200B && c <= 0x200F) || (c >= 0xFE00 && c <= 0xFE0F) ||
           c == kSoftHyphen || c == 0x2060;
}

Kind squareKind(char32_t c) {
    // Kana and ideographs leave early. The marks looked up below lie outside this range.
    if (c >= 0x3040 && c < 0xFF00)
        return Kind::Square;
    if (std::u32string_view(U"，。、；：！？．）］｝〉》」』】〕〗”’").find(c) != std::u32string_view::npos)
        return Kind::Closing;
    const bool opens = std::u32string_view(U"（［｛〈《「『【〔〖“‘").find(c) != std::u32string_view::npos;
    return opens ? Kind::Opening : Kind::Square;
}

/// Some fonts have narrow quotes only. In Chinese text those get the empty half that they lack.
void fitPunctuation(Item& item, float size) {
    // At 20 pixels a quote 8 wide is short of 12. It grows to 20, an opening one moves 12 to the
    // right, and 10 of its width may be squeezed out again. A mark that is 20 wide already keeps
    // its width and also has 10 to give.
    const float missing = item.advance < kFullWidth * size ? size - item.advance : 0;
    item.advance += missing;
    item.shift = item.kind == Kind::Opening ? missing : 0;
    item.blank = missing > 0 ? std::min(missing, size / 2) : item.advance / 2;
}

bool standsInWesternText(std::u16string_view text, size_t index) {
    constexpr char16_t kFirstSymbol = 0x2000;
    // Both neighbours must be there and lie below the symbols, as in "don’t". A quote at either
    // edge of the block is therefore square in Chinese text.
    return index > 0 && index + 1 < text.size() && text[index - 1] < kFirstSymbol && text[index + 1] < kFirstSymbol;
}

float resolved(const Length& length, float room, float em) {
    return length.value * (length.isShare ? room : em);
}

} // namespace

/// Characters of one look that are shaped together.
struct Shaper::Run {
    // A run with start equal to end is empty, and shapeRun passes over it.
    uint32_t start = 0;
    uint32_t end = 0;
    uint32_t look = 0;
    bool isCjk = false;
};

Shaper::Shaper(Layout& layout, const LayoutSettings& settings, float em)
    : m_layout(layout), m_document(*layout.document), m_settings(settings), m_em(em), m_fonts(layout.fonts),
      m_buffer(hb_buffer_create()) {
    // The line breaking library needs its tables set up once before use, whichever thread makes
    // the first Shaper.
    static std::once_flag initialized;
    std::call_once(initialized, init_linebreak);
}

Shaper::~Shaper() {
    hb_buffer_destroy(m_buffer);
}

std::vector<Item> Shaper::shape(const Block& block, float width, float height) {
    // Kept for the pictures and for the limit on the size of letters.
    m_roomWidth = width;
    m_roomHeight = height;
    m_items.clear();
    m_items.reserve(block.end - block.start);

    // Decided for the whole block, so that quotes and dashes look alike in all its spans.
    const bool isCjk = hasWideText(m_document.textOf(block));
    const std::vector<Span>& spans = m_document.spans;
    // Finds the first span that starts after the block does; the one before it holds the block's
    // first character. Spans must be sorted by start, and one has to start at or before the block.
    auto next = std::upper_bound(spans.begin(), spans.end(), block.start,
                                 [](uint32_t offset, const Span& span) { return offset < span.start; });
    for (uint32_t start = block.start; start < block.end; ++next) {
        const uint32_t end = next == spans.end() ? block.end : std::min(block.end, next->start);
        shapeSpan(block, start, end, std::prev(next)->style, isCjk);
        start = end;
        // Leaves before the loop would step past the end of the spans.
        if (next == spans.end())
            break;
    }
    // Both passes compare neighbours, also across spans, so they have to wait for the last span.
    markBreaks(block, isCjk);
    tightenPunctuation();
    // m_items is left in an unspecified state, which the clear() at the next call puts right.
    return std::move(m_items);
}

void Shaper::shapeSpan(const Block& block, uint32_t start, uint32_t end, const TextStyle& style, bool isCjk) {
    const bool isTitle = block.kind == Block::Kind::ChapterTitle;
    // Letters may take up half the shorter side of the room at most, but the basic size is allowed
    // in any case.
    const float largest = std::max(m_em, std::min(m_roomWidth, m_roomHeight) / 2);
    const float size = std::clamp(m_em * (isTitle ? m_settings.title.size : style.size), 1.f, largest);
    // Cut at the end only, so that an index into it is also an offset in the document.
    const std::u16string_view text = std::u16string_view(m_document.text).substr(0, end);

    Run run;
    FontSelector::Choice previous;
    std::optional<uint32_t> look;
    for (size_t index = start; index < end;) {
        const auto offset = static_cast<uint32_t>(index);
        const char32_t c = nextCodePoint(text, index);
        // From half the limit on, a space is enough to end the run, so that a word is seldom torn.
        // The run is then empty, and the next character that is not a mark begins a new one.
        if (run.end - run.start >= (c == ' ' ? kMaxRunLength / 2 : kMaxRunLength))
            shapeRun(std::exchange(run, {}));
        if (isDependent(c) && look) {
            // A mark keeps the look of the character before it, or it could be shaped apart from
            // its base. If the run doesn't end at this offset it is empty, so nothing is lost by
            // replacing it.
            run = {run.end == offset ? run.start : offset, static_cast<uint32_t>(index), *look, run.isCjk};
            continue;
        }

        const bool isSquare = isWide(c) || (isCjk && isSharedPunctuation(c) &&
                                            !standsInWesternText(m_document.textOf(block), offset - block.start));
        const bool isCjkDash = isCjk && isDash(c);
        const FontSelector::Choice choice =
            m_fonts.choose(c == kPictureCharacter ? U' ' : c, isSquare || isCjkDash, style.bold, style.monospace);
        // Size and style are the same throughout the span, so only another face or emboldening
        // calls for a new look.
        if (!look || choice.face != previous.face || choice.embolden != previous.embolden)
            look = lookFor(choice, style, size);
        previous = choice;

        const bool standsAlone = isSquare || c == kPictureCharacter || !choice.face;
        if (standsAlone || run.look != *look || run.isCjk != isCjkDash || run.end != offset) {
            // The run so far must be shaped before a square character or a picture adds its own
            // item, or the items would be out of order.
            shapeRun(run);
            run = {offset, offset, *look, isCjkDash};
        }
        if (!standsAlone) {
            run.end = static_cast<uint32_t>(index);
        } else if (c == kPictureCharacter) {
            addPicture(offset, *look, block);
        } else {
            // Square characters neither kern nor join, which spares nearly all of a Chinese book the shaper.
            Item& item = m_items.emplace_back();
            item.offset = offset;
            item.look = *look;
            item.glyph = choice.glyph;
            // Without a face the character still takes up a full em.
            item.advance = choice.face ? choice.face->advanceOf(choice.glyph) * size : size;
            item.gap = m_settings.letterSpacing * size;
            item.kind = squareKind(c);
            if (item.kind != Kind::Square)
                fitPunctuation(item, size);
        }
    }
    shapeRun(run);
}

void Shaper::shapeRun(const Run& run) {
    const Look look = run.start < run.end ? m_layout.looks[run.look] : Look();
    if (!look.face)
        return;

    // Without ligatures a line can break between any two letters. Western text asks CJK fonts for narrow quotes.
    constexpr hb_feature_t kFeatures[] = {{HB_TAG('l', 'i', 'g', 'a'), 0, 0, HB_FEATURE_GLOBAL_END},
                                          {HB_TAG('p', 'w', 'i', 'd'), 1, 0, HB_FEATURE_GLOBAL_END}};
    static const hb_language_t chinese = hb_language_from_string("zh-cn", -1);
    static const hb_language_t english = hb_language_from_string("en", -1);

    const int length = static_cast<int>(run.end - run.start);
    hb_buffer_clear_contents(m_buffer);
    // The text is passed from the start of the run, so the clusters that come back count UTF-16
    // units from there.
    hb_buffer_add_utf16(m_buffer, reinterpret_cast<const uint16_t*>(&m_document.text[run.start]), length, 0, length);
    hb_buffer_set_direction(m_buffer, HB_DIRECTION_LTR);
    hb_buffer_set_script(m_buffer, run.isCjk ? HB_SCRIPT_HAN : HB_SCRIPT_LATIN);
    hb_buffer_set_language(m_buffer, run.isCjk ? chinese : english);
    // Chinese runs get only the first feature, the one that turns ligatures off.
    hb_shape(look.face->shapingFont(), m_buffer, kFeatures, run.isCjk ? 1 : 2);

    unsigned count = 0;
    const hb_glyph_info_t* glyphs = hb_buffer_get_glyph_infos(m_buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(m_buffer, nullptr);
    const float scale = look.size * look.face->emsPerUnit();
    for (unsigned index = 0; index < count; ++index) {
        Item& item = m_items.emplace_back();
        item.offset = run.start + glyphs[index].cluster;
        item.look = run.look;
        item.glyph = static_cast<uint16_t>(glyphs[index].codepoint);
        item.advance = static_cast<float>(positions[index].x_advance) * scale;
        item.shift = static_cast<float>(positions[index].x_offset) * scale;
        item.rise = static_cast<float>(positions[index].y_offset) * scale;
        item.gap = m_settings.letterSpacing * look.size;

        const char16_t c = m_document.text[item.offset];
        // Further glyphs of one cluster are marks, which keeps a line from breaking before them.
        if (index > 0 && glyphs[index].cluster == glyphs[index - 1].cluster) {
            item.kind = Kind::Mark;
        } else if (c == ' ') {
            item.kind = Kind::Space;
            // Spaces in monospaced text don't shrink, or columns would no longer line up.
            item.blank = look.style.monospace ? 0 : item.advance * kSpaceShrink;
        } else if (isSharedPunctuation(c) && item.advance >= kFullWidth * look.size) {
            // The font has square quotes only, which would tear "don't" apart.
            constexpr float kBearing = 0.06f;
            const Face::Ink ink = look.face->inkOf(item.glyph);
            // Cuts the square down to the ink with a little room on both sides. At 20 pixels, ink
            // from 0.1 to 0.3 em gives a shift of -0.8 and an advance of 6.4.
            item.shift = (kBearing - ink.left) * look.size;
            item.advance = (ink.right - ink.left + 2 * kBearing) * look.size;
        }
    }
}

void Shaper::addPicture(uint32_t offset, uint32_t look, const Block& block) {
    // Pictures must be sorted by offset, and this character must have its entry, as the result is
    // used without a check.
    const Picture& picture = *std::lower_bound(m_document.pictures.begin(), m_document.pictures.end(), offset,
                                               [](const Picture& p, uint32_t value) { return p.offset < value; });
    // A width of 0 stands for a picture that can't be shown; it gets a square box, which also
    // avoids a division by zero below.
    const bool isShown = picture.width > 0;
    const float aspect = isShown ? static_cast<float>(picture.width) / static_cast<float>(picture.height) : 1;
    float width = isShown ? static_cast<float>(picture.width) * m_settings.zoom : kMissingPictureSize * m_em;
    // A wanted width goes before a wanted height. The height always follows from the width, so the
    // proportions hold.
    if (picture.wantedWidth && picture.wantedWidth->value > 0)
        width = resolved(*picture.wantedWidth, m_roomWidth, m_em);
    else if (picture.wantedHeight && picture.wantedHeight->value > 0)
        width = resolved(*picture.wantedHeight, m_roomHeight, m_em) * aspect;
    if (picture.maxWidth && picture.maxWidth->value > 0)
        width = std::min(width, resolved(*picture.maxWidth, m_roomWidth, m_em));

    // A picture among text leaves room for the descenders of its line.
    const float roomHeight = block.end - block.start == 1 ? m_roomHeight : m_roomHeight - 2 * m_em;
    // A picture of 800 by 400 in a room of 300 by 500 has an aspect of 2, so its width is the
    // least of 800, 300 and 1000, and its height is 150.
    width = std::min({width, m_roomWidth, roomHeight * aspect});

    Item& item = m_items.emplace_back();
    item.offset = offset;
    item.look = look;
    item.kind = Kind::Picture;
    item.advance = std::max(1.f, std::floor(width));
    // For a picture, rise holds its height. Neither side falls below a pixel.
    item.rise = std::max(1.f, std::floor(width / aspect));
}

void Shaper::markBreaks(const Block& block, bool isCjk) {
    const std::u16string_view text = m_document.textOf(block);
    // The entry for a character tells whether a line may break after it.
    std::string breaks(text.size(), LINEBREAK_NOBREAK);
    set_linebreaks_utf16(reinterpret_cast<const utf16_t*>(text.data()), text.size(), isCjk ? "zh" : "en",
                         breaks.data());

    for (size_t index = 0; index + 1 < m_items.size(); ++index) {
        Item& item = m_items[index];
        const Item& next = m_items[index + 1];
        // A mark stays with its base. The second test keeps at - 1 below from going under 0.
        if (next.kind == Kind::Mark || next.offset == block.start)
            continue;

        const size_t at = next.offset - block.start;
        // The character just before the next item, which need not be the item's first, as an item
        // can stand for several.
        const char16_t before = text[at - 1];
        const char16_t after = text[at];
        const bool isApostrophe = before == u'’' && !item.isSquare();
        // A line may break on both sides of a picture whatever the library says, but not before a
        // closing mark or after an opening one.
        const bool touchesPicture = (item.kind == Kind::Picture && next.kind != Kind::Closing) ||
                                    (next.kind == Kind::Picture && item.kind != Kind::Opening);
        const bool mayNotStartLine = after == u'·' || after == u'～' || (after == u'—' && item.isSquare());
        // The comparison also takes in the breaks that the library calls mandatory; within a block
        // they are merely allowed.
        if ((breaks[at - 1] <= LINEBREAK_ALLOWBREAK && !isApostrophe && !mayNotStartLine) || touchesPicture)
            item.breakAfter = before == kSoftHyphen ? Item::Break::WithHyphen : Item::Break::Allowed;

        const bool changesScript = (item.kind == Kind::Square && (isAsciiLetter(after) || isAsciiDigit(after))) ||
                                   (next.kind == Kind::Square && (isAsciiLetter(before) || isAsciiDigit(before)));
        // At 20 pixels this adds 4 between 中 and A. Preformatted text goes without, as it would
        // upset its columns.
        if (changesScript && block.kind != Block::Kind::Preformatted)
            item.gap += kScriptGap * m_layout.looks[item.look].size;

        const bool isHeading = block.kind == Block::Kind::ChapterTitle || block.kind == Block::Kind::Heading;
        // Replaces the width that the font gives the space, which is often too narrow to set
        // phrases apart.
        if (isHeading && item.kind == Kind::Space && next.isSquare())
            item.advance = kHeadingSpace * m_layout.looks[item.look].size;
    }
}

/// Two marks in a row, as in ：“ or 。”, share one empty half rather than leave a hole.
void Shaper::tightenPunctuation() {
    for (size_t index = 0; index + 1 < m_items.size(); ++index) {
        Item& item = m_items[index];
        Item& next = m_items[index + 1];
        if (item.kind == Kind::Closing && (next.kind == Kind::Closing || next.kind == Kind::Opening)) {
            // Of 。” at 20 pixels, the first shrinks to 10 and the second keeps its 20. Setting
            // blank to 0 stops the line breaker from squeezing out the same half twice.
            item.advance -= std::exchange(item.blank, 0.f);
        } else if (item.kind == Kind::Opening && next.kind == Kind::Opening) {
            // An opening mark has its empty half on the left, so the glyph has to move along with
            // the cut. This comes first because the next line clears blank.
            next.shift -= next.blank;
            next.advance -= std::exchange(next.blank, 0.f);
        }
    }
}

std::vector<Item> Shaper::shapeOrnament(std::u16string_view text, const Item& like) {
    // A copy, since lookFor may add to the looks and move them in memory.
    const Look model = m_layout.looks[like.look];
    std::vector<Item> items;
    for (const char16_t c : text) {
        const FontSelector::Choice choice = m_fonts.choose(c, false, model.style.bold, model.style.monospace);
        Item& item = items.emplace_back();
        // All items share the offset of the model, so the ornament takes up no text of its own.
        item.offset = like.offset;
        item.look = lookFor(choice, model.style, model.size);
        item.glyph = choice.glyph;
        item.advance = choice.face ? choice.face->advanceOf(choice.glyph) * model.size : 0;
    }
    return items;
}

uint32_t Shaper::lookFor(const FontSelector::Choice& choice, const TextStyle& style, float size) {
    constexpr size_t kRecentLooks = 16;
    const Look look{choice.face, size, std::round(style.rise * m_em), choice.embolden, style};
    std::vector<Look>& looks = m_layout.looks;
    // Searches only the latest looks, which keeps this quick in a long book. An older equal look
    // may be added again, so different indices don't prove different looks.
    const auto found = std::find(looks.end() - std::min(looks.size(), kRecentLooks), looks.end(), look);
    if (found != looks.end())
        return static_cast<uint32_t>(found - looks.begin());
    looks.push_back(look);
    return static_cast<uint32_t>(looks.size() - 1);
}

} // namespace eko
