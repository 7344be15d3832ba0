/*
 * Paints one page of a finished layout from back to front: fills, then pictures, then the markers
 * and glyphs of the lines. paintPage() clips the canvas to the layout's content area and makes a
 * new painter for the call, so the picture budget starts afresh with each page. Text colours come
 * from the palette, glyph masks from the faces, and picture bytes from the container.
 */
#include "engine/paint/PagePainter.h"

#include "engine/paint/Canvas.h"

#include <cmath>

namespace eko {
namespace {

/// How many pixels and file bytes the pictures of one page may cost together. The rest show as placeholders.
constexpr int64_t kPictureBudget = 120'000'000;
constexpr float kPlaceholderOpacity = 0.1f;

/// Drawings on a transparent ground are made for paper, and would vanish on a dark page.
constexpr uint32_t kPaper = 0xFFC8C8C8;

class PagePainter {
public:
    PagePainter(const Layout& layout, const Palette& palette, const Container* container, Canvas& canvas)
        : m_layout(layout), m_palette(palette), m_container(container), m_canvas(canvas) {}

    void paint(const Page& page) {
        for (const Fill& fill : page.fills)
            m_canvas.fill(fill.rect, m_palette.text(), fill.opacity);
        for (const PlacedPicture& picture : page.pictures)
            paintPicture(m_layout.document->pictures[picture.picture], picture.rect);
        for (const Line& line : page.lines) {
            paintGlyphs(line.marker, line.baseline);
            paintGlyphs(line.glyphs, line.baseline);
        }
    }

private:
    void paintGlyphs(const std::vector<Glyph>& glyphs, float baseline) {
        // Neighbouring glyphs with the same look form a run, which shares one colour and gets one
        // unbroken underline. Its ends are taken before the inner loop moves `first` on.
        for (auto first = glyphs.begin(); first != glyphs.end();) {
            const auto end = std::find_if(first, glyphs.end(), [&](const Glyph& g) { return g.look != first->look; });
            const Look& look = m_layout.looks[first->look];
            const uint32_t color = m_palette.colorFor(look.style.color, look.style.heading);
            const float y = baseline - look.rise;
            const float left = std::round(first->x);
            const float right = std::round(std::prev(end)->x + std::prev(end)->width);

            for (; first != end; ++first)
                paintGlyph(*first, look, y, color);

            const auto drawLine = [&](float ems) {
                const float top = std::round(y + ems * look.size);
                // At least one pixel thick: a size of 16 gives 1, a size of 40 gives 2.
                m_canvas.fill({left, top, right, top + std::max(1.f, std::round(look.size / 20))}, color);
            };
            if (look.style.underline)
                drawLine(0.16f);
            if (look.style.strike)
                drawLine(-0.33f);
        }
    }

    void paintGlyph(const Glyph& glyph, const Look& look, float baseline, uint32_t color) {
        constexpr int kPhases = GlyphRequest::kPhases;
        if (glyph.isBlank || !look.face)
            return;

        // Positions are counted in fractions of a pixel, but square glyphs keep to whole ones.
        // With four phases, an x of 10.3 gives 41 steps, which is pixel 10 and phase 1. The bit
        // mask needs kPhases to be a power of two. It also keeps the phase positive left of zero:
        // -1 is pixel -1 and phase 3.
        const long quarters = glyph.isSquare ? std::lround(glyph.x) * kPhases : std::lround(glyph.x * kPhases);
        const int phase = static_cast<int>(quarters & (kPhases - 1));
        const auto mask = look.face->mask({glyph.id, look.size, phase, look.embolden, look.style.italic});
        m_canvas.drawGlyph(*mask, static_cast<int>((quarters - phase) / kPhases),
                           static_cast<int>(baseline) - glyph.raise, color);
    }

    void paintPicture(const Picture& picture, const Rect& rect) {
        const std::optional<Image> image = decode(picture, rect);
        if (!image)
            return m_canvas.fill(rect, m_palette.text(), kPlaceholderOpacity);
        // This lies under the picture, so it shows only where that is transparent.
        if (m_palette.isDark())
            m_canvas.fill(rect, kPaper);
        m_canvas.drawImage(*image, rect);
    }

    std::optional<Image> decode(const Picture& picture, const Rect& rect) {
        if (!m_container || picture.width == 0)
            return std::nullopt;
        // The cost is charged before anything is read, and the budget only shrinks. After a
        // picture that costs 80 million and one that costs 50 million, even a tiny third one
        // becomes a placeholder.
        m_budget -= int64_t{picture.width} * picture.height + m_container->sizeOf(picture.path).value_or(0);
        const std::optional<std::string> bytes = m_budget < 0 ? std::nullopt : m_container->read(picture.path);
        if (!bytes)
            return std::nullopt;
        return decodeImage(*bytes, {static_cast<int>(rect.width()), static_cast<int>(rect.height())});
    }

    const Layout& m_layout;
    const Palette& m_palette;
    const Container* m_container;
    Canvas& m_canvas;
    int64_t m_budget = kPictureBudget;
};

} // namespace

bool paintPage(const Layout& layout, int page, const Palette& palette, const Container* container,
               const Bitmap& bitmap) {
    Canvas canvas(bitmap, layout.contentRect);
    if (!canvas.isValid())
        return false;
    // `page` must be an index into the layout's pages.
    PagePainter(layout, palette, container, canvas).paint(layout.pages[page]);
    return true;
}

} // namespace eko
