#pragma once

#include "engine/layout/Shaper.h"

#include <span>

namespace eko {

/// From the start of the first item to the end of the last.
float widthOf(std::span<const Item> line);

/// Takes `excess` pixels out of the empty halves of punctuation, the spaces and the gaps.
void squeeze(std::span<Item> line, float excess);

/// Shares `slack` pixels out among the spaces and the gaps beside square characters. A line that would fall apart
/// stays as it is.
void stretch(std::span<Item> line, float slack, float em);

} // namespace eko
