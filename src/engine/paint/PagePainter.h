#pragma once

#include "engine/containers/Container.h"
#include "engine/layout/Layout.h"
#include "engine/paint/Bitmap.h"
#include "engine/paint/Palette.h"

namespace eko {

/// Draws the text and pictures of a page, and no background. The pictures come from `container`, which may be null.
/// False when the bitmap cannot be drawn into.
bool paintPage(const Layout& layout, int page, const Palette& palette, const Container* container,
               const Bitmap& bitmap);

} // namespace eko
