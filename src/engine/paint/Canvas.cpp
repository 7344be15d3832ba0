/*
 * Lets Cairo and pixman draw into the same pixels: Cairo paints rectangles and pictures, pixman
 * the glyphs. The constructor wraps the bitmap once for each and sets the clip on both, since
 * neither knows of the other's. The pixels are not copied, so they must outlive the canvas.
 * Callers check isValid() before they draw.
 */
#include "engine/paint/Canvas.h"

namespace eko {
namespace {

double channel(uint32_t color, int shift) {
    return (color >> shift & 0xFF) / 255.0;
}

pixman_image_t* solidImage(uint32_t color) {
    const double alpha = channel(color, 24);
    const auto scaled = [](double value) { return static_cast<uint16_t>(value * 0xFFFF + 0.5); };
    // Pixman wants 16-bit channels already multiplied by alpha: 0x80FF0000 becomes a red and an
    // alpha of 32896 each.
    const pixman_color_t premultiplied{scaled(channel(color, 16) * alpha), scaled(channel(color, 8) * alpha),
                                       scaled(channel(color, 0) * alpha), scaled(alpha)};
    return pixman_image_create_solid_fill(&premultiplied);
}

} // namespace

Canvas::Canvas(const Bitmap& bitmap, const Rect& clip)
    : m_surface(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(bitmap.pixels),
                                                    CAIRO_FORMAT_ARGB32, bitmap.width, bitmap.height,
                                                    bitmap.bytesPerRow)),
      m_cairo(cairo_create(m_surface.get())),
      m_target(
          pixman_image_create_bits(PIXMAN_a8r8g8b8, bitmap.width, bitmap.height, bitmap.pixels, bitmap.bytesPerRow)) {
    if (!isValid())
        return;

    cairo_rectangle(m_cairo.get(), clip.left, clip.top, clip.width(), clip.height());
    cairo_clip(m_cairo.get());

    pixman_region32_t region;
    pixman_region32_init_rect(&region, static_cast<int>(clip.left), static_cast<int>(clip.top),
                              static_cast<unsigned>(clip.width()), static_cast<unsigned>(clip.height()));
    pixman_image_set_clip_region32(m_target.get(), &region);
    // The image keeps its own copy of the region, so this one can go.
    pixman_region32_fini(&region);
}

bool Canvas::isValid() const {
    // cairo_create() hands back an object even for a failed surface and carries the error in its
    // status, so this covers m_surface as well.
    return m_target && cairo_status(m_cairo.get()) == CAIRO_STATUS_SUCCESS;
}

void Canvas::fill(const Rect& rect, uint32_t color, float opacity) {
    cairo_t* cairo = m_cairo.get();
    cairo_set_source_rgba(cairo, channel(color, 16), channel(color, 8), channel(color, 0),
                          channel(color, 24) * opacity);
    cairo_rectangle(cairo, rect.left, rect.top, rect.width(), rect.height());
    cairo_fill(cairo);
}

void Canvas::drawImage(const Image& image, const Rect& rect) {
    auto* pixels = reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(image.pixels.data()));
    const Owned<cairo_surface_t, cairo_surface_destroy> source(cairo_image_surface_create_for_data(
        pixels, CAIRO_FORMAT_ARGB32, image.size.width, image.size.height, image.size.width * 4));

    cairo_t* cairo = m_cairo.get();
    cairo_save(cairo);
    cairo_rectangle(cairo, rect.left, rect.top, rect.width(), rect.height());
    // The path is already fixed in place when the scale changes, so only the picture is stretched,
    // to fill the rectangle.
    cairo_translate(cairo, rect.left, rect.top);
    cairo_scale(cairo, double{rect.width()} / image.size.width, double{rect.height()} / image.size.height);
    cairo_set_source_surface(cairo, source.get(), 0, 0);
    // Without padding, a scaled picture would blend with transparency along its edges.
    cairo_pattern_set_extend(cairo_get_source(cairo), CAIRO_EXTEND_PAD);
    cairo_fill(cairo);
    cairo_restore(cairo);
}

void Canvas::drawGlyph(const GlyphMask& mask, int x, int y, uint32_t color) {
    if (mask.words.empty())
        return;
    // The ink is kept until the colour changes. m_inkColor means nothing while m_ink is empty,
    // hence the double test.
    if (!m_ink || m_inkColor != color) {
        m_ink.reset(solidImage(color));
        m_inkColor = color;
    }
    const Owned<pixman_image_t, pixman_image_unref> coverage(pixman_image_create_bits(
        PIXMAN_a8, mask.width, mask.height, const_cast<uint32_t*>(mask.words.data()), mask.wordsPerRow * 4));
    if (m_ink && coverage) {
        pixman_image_composite32(PIXMAN_OP_OVER, m_ink.get(), coverage.get(), m_target.get(), 0, 0, 0, 0, x + mask.left,
                                 y - mask.top, mask.width, mask.height);
    }
}

} // namespace eko
