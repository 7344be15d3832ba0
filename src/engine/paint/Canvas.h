#pragma once

#include "engine/layout/Layout.h"
#include "engine/paint/Bitmap.h"
#include "engine/pictures/Image.h"
#include "engine/util/Owned.h"

#include <cairo.h>
#include <pixman.h>

namespace eko {

/// Draws over a bitmap, and never outside the clip. Colours are ARGB and not premultiplied.
class Canvas {
public:
    Canvas(const Bitmap& bitmap, const Rect& clip);

    bool isValid() const;

    void fill(const Rect& rect, uint32_t color, float opacity = 1);
    void drawImage(const Image& image, const Rect& rect);

    /// With its origin at (x, y).
    void drawGlyph(const GlyphMask& mask, int x, int y, uint32_t color);

private:
    Owned<cairo_surface_t, cairo_surface_destroy> m_surface;
    Owned<cairo_t, cairo_destroy> m_cairo;

    // Glyphs go straight to the compositor underneath Cairo: a surface for each would cost more than drawing it.
    Owned<pixman_image_t, pixman_image_unref> m_target;
    Owned<pixman_image_t, pixman_image_unref> m_ink;
    uint32_t m_inkColor = 0;
};

} // namespace eko
