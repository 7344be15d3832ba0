/*
 * Turns a document into pages in two passes. setStrips first sets the blocks and table rows as a
 * list of horizontal strips, whose heights and spacing are then known. paginate goes through that
 * list, asks pageEnd how many strips fit, lets keepWithHeadings shrink a picture where that saves
 * a heading from standing alone, and moves the strips' content to its place on the page. The
 * layout's fonts and contentRect have to be set before the first pass, which measures by them.
 */
#include "engine/layout/Paginator.h"

#include "engine/layout/TableSetter.h"

#include <algorithm>
#include <cmath>

namespace eko {
namespace {

Rect contentRectOf(const LayoutSettings& settings) {
    const auto width = static_cast<float>(settings.pageWidth);
    const auto height = static_cast<float>(settings.pageHeight);

    // Margins that would leave no room for text give way.
    const auto margin = [&](int side, float extent) {
        // The cap leaves at least about a fifth of the page: two side margins of 200 on a width of
        // 375 become 150 each, and 75 pixels remain for text.
        return std::round(std::min(static_cast<float>(settings.margins[side]) * settings.zoom, 0.4f * extent));
    };
    return {margin(3, width), margin(0, height), width - margin(1, width), height - margin(2, height)};
}

std::vector<Strip> setStrips(Layout& layout, const LayoutSettings& settings) {
    const Document& document = *layout.document;
    const Column page{layout.contentRect.left, layout.contentRect.width()};
    BlockSetter blocks(layout, settings);
    std::vector<Strip> strips;

    // Shared by the loops below, so that blocks are set once and in order. This relies on tables
    // and rows coming in the order of their blocks.
    size_t next = 0;
    const auto setBlocksUpTo = [&](size_t end) {
        for (; next < end; ++next)
            blocks.set(next, page, strips);
    };
    for (const Table& table : document.tables) {
        TableSetter grid(table, blocks, page, layout.contentRect.height());
        for (const TableRow& row : table.rows) {
            setBlocksUpTo(row.firstBlock);
            if (std::optional<Strip> strip = grid.setRow(row)) {
                strips.push_back(std::move(*strip));
                // The grid has set the blocks of this row, so they are skipped here.
                next = row.endBlock;
                continue;
            }
            // Without the grid, only a gap tells one row from the next.
            const size_t first = strips.size();
            setBlocksUpTo(row.endBlock);
            if (strips.size() > first)
                strips[first].spaceBefore = std::max(strips[first].spaceBefore, std::round(blocks.em()));
        }
    }
    setBlocksUpTo(document.blocks.size());
    return strips;
}

/// One past the last strip of the page that begins with `first`.
size_t pageEnd(const std::vector<Strip>& strips, size_t first, float room) {
    // The first strip is taken even if it is taller than the room, so a page is never empty and
    // paginate moves on.
    size_t end = first + 1;
    // The space before the first strip isn't counted, because the caller has taken what survives
    // of it from the room.
    for (room -= strips[first].height; end < strips.size(); ++end) {
        if (strips[end].startsPage)
            return end;
        room -= strips[end].spaceBefore + strips[end].height;
        if (room < 0)
            break;
    }
    if (end == strips.size())
        return end;

    // A heading goes to the next page with its text, unless there is nothing else on this one.
    size_t kept = end;
    // With a room of 600 and strips of 500, 50 for a heading and 100, the third doesn't fit, so
    // end is 2 and the heading makes it 1.
    while (kept > first && strips[kept - 1].staysWithNext)
        --kept;
    return kept > first ? kept : end;
}

bool holdsOnePicture(const Strip& strip) {
    const Area& content = strip.content;
    return content.pictures.size() == 1 && content.fills.empty() &&
           std::all_of(content.lines.begin(), content.lines.end(),
                       [](const Line& line) { return line.glyphs.empty(); });
}

/// A picture that would leave the headings above it alone on their page shrinks a little to stay with them.
void keepWithHeadings(std::vector<Strip>& strips, size_t first, size_t end, float room) {
    constexpr float kLeastScale = 0.75f;
    if (end >= strips.size() || strips[end].startsPage || !holdsOnePicture(strips[end]))
        return;
    for (size_t index = first; index < end; ++index) {
        if (!strips[index].staysWithNext)
            return;
        room -= (index == first ? 0 : strips[index].spaceBefore) + strips[index].height;
    }
    Strip& picture = strips[end];
    // Rounded down so that the picture surely fits when pageEnd runs again.
    const float height = std::floor(room - picture.spaceBefore);
    const float scale = height / picture.height;
    // A picture of 600 in a space of 480 shrinks to 0.8. In a space of 420 it would need 0.7 and
    // keeps its size. No room at all gives a scale of 0 or less, which ends here too.
    if (scale < kLeastScale || scale >= 1)
        return;

    // Sideways it shrinks towards its middle; downwards its edges are scaled from the top of the
    // strip.
    PlacedPicture& placed = picture.content.pictures.front();
    const float middle = (placed.rect.left + placed.rect.right) / 2;
    const float half = std::round(placed.rect.width() * scale / 2);
    placed.rect = {middle - half, std::round(placed.rect.top * scale), middle + half,
                   std::round(placed.rect.bottom * scale)};
    for (Line& line : picture.content.lines)
        line.baseline = std::round(line.baseline * scale);
    picture.height = height;
}

} // namespace

Layout paginate(std::shared_ptr<const Document> document, const LayoutSettings& settings) {
    Layout layout;
    layout.document = std::move(document);
    layout.fonts = settings.fonts;
    layout.contentRect = contentRectOf(settings);

    std::vector<Strip> strips = setStrips(layout, settings);
    const float height = layout.contentRect.height();
    for (size_t first = 0; first < strips.size();) {
        // Only the space above a chapter's beginning survives at the top of a page. A cover stands in the middle.
        const float free = std::max(0.f, height - strips[first].height);
        const bool isCover = strips.size() == 1 && layout.document->pictures.size() == 1 &&
                             strips[0].content.lines.size() == 1 && strips[0].content.lines[0].glyphs.empty();
        const float top = isCover ? std::floor(free / 2) : first == 0 ? std::min(strips[0].spaceBefore, free) : 0;
        size_t end = pageEnd(strips, first, height - top);
        // pageEnd leaves a heading last only if the page holds nothing but headings or the next
        // strip must start a page; keepWithHeadings tells the two apart.
        if (end < strips.size() && strips[end - 1].staysWithNext) {
            keepWithHeadings(strips, first, end, height - top);
            end = pageEnd(strips, first, height - top);
        }

        Page& page = layout.pages.emplace_back();
        page.start = first == 0 ? 0 : strips[first].start;
        // The loop adds the first strip's space again, so it is taken off here. With the content
        // at 40, no top and a space of 24, y goes from 16 back to 40.
        float y = layout.contentRect.top + top - strips[first].spaceBefore;
        for (; first < end; ++first) {
            y += strips[first].spaceBefore;
            page.take(std::move(strips[first].content), y);
            y += strips[first].height;
        }
    }
    return layout;
}

} // namespace eko
