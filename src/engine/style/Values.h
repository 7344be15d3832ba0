#pragma once

#include "engine/document/Document.h"

namespace eko {

/// A CSS length in body ems, where `fontSize` is the size of one `em`. A bare number counts as pixels.
std::optional<Length> parseLength(std::string_view value, float fontSize);

/// Opaque ARGB. Nothing for a colour that would leave text invisible.
std::optional<uint32_t> parseColor(std::string_view value);

} // namespace eko
