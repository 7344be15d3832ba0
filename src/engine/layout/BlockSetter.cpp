/*
 * Turns blocks of a document into strips, which are appended to the caller's list. set() narrows
 * the column and either draws a rule or calls setText(), which shapes the block into items, breaks
 * them into lines and lets setLine() justify, measure and place each line. Markers and shading are
 * added to strips that are already set. Items and glyphs name their look by its index in the
 * layout's list, which addMarker() lengthens. measure() shapes a block too, but places nothing.
 */
#include "engine/layout/BlockSetter.h"

#include "engine/layout/Justification.h"

#include <cmath>

namespace eko {
namespace {

using Kind = Item::Kind;

/// The middle of an ideograph lies this far above the baseline, and is put in the middle of its line.
constexpr float kMiddleAboveBaseline = 0.38f;
constexpr float kTightestLineHeight = 1.25f; // accents and descenders still stay inside their line
constexpr float kHeadingLineHeight = 1.4f;
constexpr float kPreformattedLineHeight = 1.45f;
constexpr float kPreformattedPadding = 0.4f;
constexpr float kMaxInsetShare = 0.45f;
constexpr float kPictureMargin = 0.3f;
constexpr float kInlinePictureDrop = 0.12f;
constexpr float kShadeOpacity = 0.07f;
constexpr float kRuleOpacity = 0.3f;

// The page limits the zoom: content 300 wide and 600 high allows min(150, 200) = 150 pixels at
// most. The lower bound of 1 keeps later divisions by a size away from zero on a tiny page.
float bodySize(const LayoutSettings& settings, const Rect& content) {
    constexpr float kMaxSize = 600;
    const float wanted = kPixelsPerEm * settings.zoom * settings.fontZoom;
    return std::max(1.f, std::min({wanted, kMaxSize, content.width() / 2, content.height() / 3}));
}

bool isHeading(const Block& block) {
    return block.kind == Block::Kind::Heading || block.kind == Block::Kind::ChapterTitle;
}

// Needs at least one item. Spaces between pictures are allowed, but the first item must be a
// picture, so a line of spaces alone does not count.
bool holdsOnlyPictures(std::span<const Item> items) {
    return items.front().kind == Kind::Picture && std::all_of(items.begin(), items.end(), [](const Item& item) {
               return item.kind == Kind::Picture || item.kind == Kind::Space;
           });
}

// The shift moves the ink but not the right edge: x + width is still pen + advance + gap. The rise
// is clamped because converting a float that int16_t cannot hold is undefined.
Glyph glyphAt(const Item& item, float pen) {
    return {item.offset,
            item.look,
            pen + item.shift,
            item.advance + item.gap - item.shift,
            static_cast<int16_t>(std::clamp(item.rise, -1e3f, 1e3f)),
            item.glyph,
            item.isSquare(),
            item.kind == Kind::Space};
}

} // namespace

// m_em has to be declared before m_shaper, which is built from it. The layout must hold a document
// already, and both it and the settings must outlive the setter, which keeps references.
BlockSetter::BlockSetter(Layout& layout, const LayoutSettings& settings)
    : m_layout(layout), m_document(*layout.document), m_settings(settings),
      m_em(bodySize(settings, layout.contentRect)), m_shaper(layout, settings, m_em) {}

Column BlockSetter::inset(const Column& column, float left, float right) const {
    // Insets are counted from the page's edge, so a nested block applies just what its column has
    // not applied yet.
    const float leftInset = std::max(0.f, left - column.insetTaken) * m_em;
    const float rightInset = std::max(0.f, right - column.rightInsetTaken) * m_em;
    // Scales both sides alike once they would take over 45% of the width. In a column of 400,
    // insets of 200 and 100 get the share 180 / 300 = 0.6 and become 120 and 60, which leaves 220.
    const float share = std::min(1.f, kMaxInsetShare * column.width / std::max(1.f, leftInset + rightInset));
    return {column.left + std::round(leftInset * share),
            column.width - std::round(leftInset * share) - std::round(rightInset * share), left, right};
}

// The cases exclude each other, and the first that fits wins: the space around a chapter title
// comes from the settings and replaces the block's own.
float BlockSetter::spaceBefore(size_t blockIndex) const {
    const Block& block = m_document.blocks[blockIndex];
    float space = block.spaceBefore;
    if (block.kind == Block::Kind::ChapterTitle)
        space = m_settings.title.spaceAbove;
    else if (blockIndex > 0 && m_document.blocks[blockIndex - 1].kind == Block::Kind::ChapterTitle)
        space = m_settings.title.spaceBelow;
    else if (block.hasParagraphGap && blockIndex > 0)
        space = std::max(space, m_settings.paragraphGap - (lineHeightOf(block) - 1));
    // A line height above 1 already parts the paragraphs, so that much is taken off the gap: a gap
    // of 1 em at line height 1.5 adds 0.5 em, unless the block asks for more.
    return std::round(space * m_em);
}

// A factor of the font size. With a setting of 1.8, headings get 1.4 and preformatted text 1.45;
// with 1.2, both get the lower bound of 1.25.
float BlockSetter::lineHeightOf(const Block& block) const {
    float factor = m_settings.lineHeight;
    if (block.kind == Block::Kind::ChapterTitle)
        factor = kHeadingLineHeight * m_settings.title.lineSpacing;
    else if (block.kind == Block::Kind::Heading)
        factor = std::min(factor, kHeadingLineHeight);
    else if (block.kind == Block::Kind::Preformatted)
        factor = std::min(factor, kPreformattedLineHeight);
    return std::max(factor, kTightestLineHeight);
}

Alignment BlockSetter::alignmentOf(const Block& block, const std::vector<Item>& items) const {
    if (block.kind == Block::Kind::ChapterTitle)
        return m_settings.title.alignment;
    // An explicit Justify is treated like no wish at all: the reader's setting decides, and just
    // for plain text.
    if (block.alignment != Alignment::Default && block.alignment != Alignment::Justify)
        return block.alignment;
    if (holdsOnlyPictures(items))
        return Alignment::Center;
    return block.kind == Block::Kind::Text && m_settings.justifies ? Alignment::Justify : Alignment::Left;
}

// Leaves `strips` untouched if the block yields no items. What belongs to the block as a whole
// goes to its first strip.
void BlockSetter::set(size_t blockIndex, const Column& column, std::vector<Strip>& strips) {
    const Block& block = m_document.blocks[blockIndex];
    const Column room = inset(column, block.left, block.right);
    const size_t first = strips.size();

    if (block.kind == Block::Kind::Rule) {
        Strip& strip = strips.emplace_back();
        strip.height = std::max(1.f, std::round(m_settings.zoom / 2));
        strip.content.fills.push_back({{room.left, 0, room.left + room.width, strip.height}, kRuleOpacity});
    } else {
        setText(blockIndex, room, strips);
    }
    if (strips.size() == first)
        return;

    strips[first].start = block.start;
    // Keeps the larger of the two, since a line of pictures brings a margin of its own.
    strips[first].spaceBefore = std::max(strips[first].spaceBefore, spaceBefore(blockIndex));
    strips[first].startsPage = block.startsPage;
    if (block.kind == Block::Kind::Preformatted)
        shade(blockIndex, room, std::span(strips).subspan(first));
}

void BlockSetter::setText(size_t blockIndex, Column room, std::vector<Strip>& strips) {
    const Block& block = m_document.blocks[blockIndex];
    // A fresh column forgets the insets taken so far; otherwise inset() would subtract them from
    // the padding. The caller's `room` stays wide, so the shade reaches beyond the text.
    if (block.kind == Block::Kind::Preformatted)
        room = inset({room.left, room.width}, kPreformattedPadding, kPreformattedPadding);

    std::vector<Item> items = m_shaper.shape(block, room.width, m_layout.contentRect.height());
    if (items.empty())
        return;

    const Alignment alignment = alignmentOf(block, items);
    const bool isJustified = alignment == Alignment::Justify;
    // Must come before the line breaking, which has to count with the widened gaps.
    const float gridGap = isJustified ? alignToGrid(items, room.width) : 0;
    const float size = m_layout.looks[items.front().look].size;
    const bool isSquare = items.front().isSquare();
    // A block's own indent is in ems of the body text, the one from the settings in ems of the
    // first item.
    float indent = block.indent ? *block.indent * m_em : m_settings.indent * size;
    // An indent that spans squares must span their gaps too: 40 pixels at size 20 cover two, so
    // with a gap of 0.5 it becomes 41.
    indent += isSquare ? std::round(indent / size) * gridGap : 0;
    // A hanging indent may reach left as far as the content's edge, and a positive one takes a
    // third of the width at most.
    indent = std::clamp(indent, std::min(0.f, m_layout.contentRect.left - room.left), room.width / 3);
    // A first item too wide for the indented line gets the whole width instead.
    if (holdsOnlyPictures(items) || items.front().advance > room.width - indent)
        indent = 0;

    LineBreaker::Options options;
    options.maySqueeze = block.kind != Block::Kind::Preformatted;
    options.prefersSpaces = isHeading(block);
    if (m_settings.hyphenates && m_document.suitsEnglishHyphens && block.kind == Block::Kind::Text &&
        alignment != Alignment::Center)
        options.hyphenator = m_settings.hyphenator.get();

    // Small print inside normal text then gets lines of normal height, while a block that is small
    // throughout keeps its own smaller lines.
    float largest = 0;
    for (const Item& item : items)
        largest = std::max(largest, m_layout.looks[item.look].size);

    const size_t first = strips.size();
    // The indent is cleared after the first round, so it applies to the first line alone.
    for (LineBreaker breaker(m_layout, items, options); !breaker.isDone(); indent = 0) {
        LineBox box{room.left + indent, room.width - indent, alignment, lineHeightOf(block), std::min(largest, m_em)};
        const LineBreaker::Result line = breaker.nextLine(box.width);
        // Asked after nextLine(), isDone() tells that this is the last line, which must not be
        // stretched.
        if (isJustified && breaker.isDone())
            box.alignment = Alignment::Left;
        strips.push_back(setLine(line, box));
        strips.back().staysWithNext = isHeading(block);
    }
    // The marker hangs from the first line, left of the room without the indent.
    if (!block.marker.empty())
        addMarker(block, items.front(), room.left, strips[first].content.lines.front());
}

/// Spreads what is left of the width over the squares of a full line, so that the characters of all lines, the short
/// last one too, stand in columns. Returns the gap that each square got.
float BlockSetter::alignToGrid(std::vector<Item>& items, float width) const {
    constexpr float kFewestColumns = 8;
    const auto square = std::find_if(items.begin(), items.end(), [](const Item& item) { return item.isSquare(); });
    if (square == items.end())
        return 0;

    const float size = m_layout.looks[square->look].size;
    const float pitch = size * (1 + m_settings.letterSpacing);
    // The last square needs no letter spacing behind it, hence `pitch - size` on top of the width.
    // At width 335, size 20 and no letter spacing, 16 columns fit, and the 15 pixels left over
    // make 15 gaps of 1.
    const float columns = std::floor((width + pitch - size) / pitch);
    if (columns < kFewestColumns)
        return 0;

    const float gap = (width + pitch - size - columns * pitch) / (columns - 1);
    for (Item& item : items)
        item.gap += item.isSquare() ? gap : 0;
    return gap;
}

// Works on a copy of the items, as the ends, gaps and advances are changed for this line alone.
// All changes to the width at the two ends come before the slack is computed.
Strip BlockSetter::setLine(const LineBreaker::Result& result, const LineBox& box) {
    std::vector<Item> items(result.items.begin(), result.items.end());
    if (result.needsHyphen)
        items.push_back(m_shaper.shapeOrnament(u"-", items.back()).front());
    // Nothing follows the last item, so its gap must not count as part of the line.
    items.back().gap = 0;

    // Ink that reaches beyond its advance, as of a j or a slanted f, must not reach into the margin.
    if (const Look& look = m_layout.looks[items.front().look]; items.front().kind == Kind::Letter && look.face) {
        const float overhang = std::max(0.f, -look.face->inkOf(items.front().glyph).left * look.size);
        items.front().shift += overhang;
        items.front().advance += overhang;
    }
    if (const Look& look = m_layout.looks[items.back().look]; look.style.italic && items.back().kind != Kind::Picture)
        items.back().advance += Face::kSlant * look.size / 2;

    float slack = box.width - widthOf(items);
    if (slack < 0)
        squeeze(items, -slack);
    else if (box.alignment == Alignment::Justify)
        stretch(items, slack, m_layout.looks[items.front().look].size);
    // What is left moves the pen for centred and right-aligned lines only; a justified line has
    // spent it in its gaps.
    slack = std::max(0.f, slack);

    Strip strip;
    strip.start = items.front().offset;
    // Adds the strip's one line, so it has to run before lines.front() is used.
    measureHeight(items, box, strip);
    Line& line = strip.content.lines.front();
    line.glyphs.reserve(items.size());

    float pen = box.left;
    pen += box.alignment == Alignment::Center ? slack / 2 : box.alignment == Alignment::Right ? slack : 0;
    for (const Item& item : items) {
        const Look& look = m_layout.looks[item.look];
        if (item.kind == Kind::Picture) {
            // Relies on the document's pictures being sorted by offset.
            const auto picture = std::lower_bound(m_document.pictures.begin(), m_document.pictures.end(), item.offset,
                                                  [](const Picture& p, uint32_t value) { return p.offset < value; });
            // The picture dips a little below the baseline but stays inside the strip. Alone on
            // its line and 100 high, it has its baseline at 100, so the bottom is held at 100 and
            // the top is 0.
            const float bottom =
                std::min(strip.height, line.baseline + std::round(kInlinePictureDrop * look.size) - look.rise);
            const float top = std::max(0.f, bottom - item.rise);
            strip.content.pictures.push_back({static_cast<uint32_t>(picture - m_document.pictures.begin()),
                                              look.style.link,
                                              {std::floor(pen), top, std::floor(pen) + item.advance, top + item.rise}});
        } else {
            line.glyphs.push_back(glyphAt(item, pen));
        }
        pen += item.advance + item.gap;
    }
    return strip;
}

// At size 20 and line height 1.5, half is 15, so above = 22.6 and below = 7.4. That makes 30
// pixels with the baseline at 23, and the middle of an ideograph, 7.6 above the baseline, falls on
// the middle of the line.
void BlockSetter::measureHeight(std::span<const Item> items, const LineBox& box, Strip& strip) const {
    const bool hasText = !holdsOnlyPictures(items);
    float above = 0;
    float below = 0;
    for (const Item& item : items) {
        const Look& look = m_layout.looks[item.look];
        if (item.kind == Kind::Picture) {
            // The rise of a picture item is its height. Spaces in a line of pictures add nothing.
            above = std::max(above, item.rise + (hasText ? look.rise : 0));
        } else if (hasText) {
            // A raised or lowered glyph needs room for itself only, or every footnote mark would push lines apart.
            const float size = look.rise == 0 ? std::max(look.size, box.leastSize) : look.size;
            const float half = size * (look.rise == 0 ? box.lineHeight : kTightestLineHeight) / 2;
            above = std::max(above, half + size * kMiddleAboveBaseline + look.rise);
            below = std::max(below, half - size * kMiddleAboveBaseline - look.rise);
        }
    }

    const float room = m_layout.contentRect.height();
    // A line higher than the page is cut to the page, and the baseline moves up by half the
    // excess, so that both sides lose alike.
    const float excess = std::max(0.f, above + below - room);
    strip.height = std::min(room, std::round(above + below));
    strip.content.lines.emplace_back().baseline = std::round(above - excess / 2);
    strip.spaceBefore = hasText ? 0 : std::round(kPictureMargin * m_em);
}

void BlockSetter::addMarker(const Block& block, const Item& first, float textLeft, Line& line) {
    constexpr float kMarkerGap = 0.4f;

    // It takes the item's size, but is no part of a link or an emphasis that the item begins with.
    Look plain = m_layout.looks[first.look];
    plain.style = {};
    // The list may move in memory here, so no reference to a look may be held across this line;
    // `plain` is a copy.
    m_layout.looks.push_back(plain);
    Item model = first;
    model.look = static_cast<uint32_t>(m_layout.looks.size() - 1);

    std::vector<Item> marker = m_shaper.shapeOrnament(block.marker, model);
    // A single glyph is trimmed to its ink, so that bullets stand equally far from the text
    // whatever their side bearings. Ink from 0.3 to 0.5 em at size 20 gives a shift of -6 and an
    // advance of 8.
    if (const Look& look = m_layout.looks[marker.front().look]; marker.size() == 1 && look.face) {
        const Face::Ink ink = look.face->inkOf(marker.front().glyph);
        marker.front().shift = -ink.left * look.size;
        marker.front().advance = (ink.right - ink.left + kMarkerGap / 2) * look.size;
    }

    float pen = textLeft - kMarkerGap * plain.size - widthOf(marker);
    pen = std::max(pen, m_layout.contentRect.left);
    // After the clamp to the page's edge the marker may run into the text; it is left out then.
    if (pen + widthOf(marker) > textLeft)
        return;
    for (const Item& item : marker) {
        line.marker.push_back(glyphAt(item, pen));
        pen += item.advance;
    }
}

// Preformatted blocks that follow each other without space share one band: the top padding goes to
// the first block and the bottom padding to the last.
void BlockSetter::shade(size_t blockIndex, const Column& room, std::span<Strip> strips) const {
    const auto continuesInto = [&](size_t index) {
        // The bounds are tested first because spaceBefore() indexes the blocks, and the caller
        // asks about blockIndex + 1 as well.
        return index > 0 && index < m_document.blocks.size() && spaceBefore(index) == 0 &&
               m_document.blocks[index].kind == m_document.blocks[index - 1].kind;
    };
    const float padding = std::round(kPreformattedPadding * m_em);
    if (!continuesInto(blockIndex)) {
        // The content has to move down to make room above it; at the bottom a greater height is
        // enough.
        Area content;
        content.take(std::move(strips.front().content), padding);
        strips.front().content = std::move(content);
        strips.front().height += padding;
    }
    if (!continuesInto(blockIndex + 1))
        strips.back().height += padding;

    // Comes last, when the heights are final, so that the fills of neighbouring strips meet
    // without a seam.
    for (Strip& strip : strips)
        strip.content.fills.push_back({{room.left, 0, room.left + room.width, strip.height}, kShadeOpacity});
}

BlockSetter::Widths BlockSetter::measure(size_t blockIndex, float maxWidth) {
    Widths widths;
    float word = 0;
    for (const Item& item : m_shaper.shape(m_document.blocks[blockIndex], maxWidth, m_layout.contentRect.height())) {
        widths.most += item.advance + item.gap;
        // A wide picture counts as 2 em at most, so it does not force its column to its full
        // width.
        word += item.kind == Kind::Picture ? std::min(item.advance, 2 * m_em) : item.advance + item.gap;
        // A space adds to the run but does not raise the minimum by itself, so spaces before a
        // break are not counted.
        if (item.kind != Kind::Space)
            widths.least = std::max(widths.least, word);
        if (item.breakAfter == Item::Break::Allowed)
            word = 0;
    }
    return widths;
}

} // namespace eko
