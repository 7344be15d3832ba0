#pragma once

#include "engine/document/Document.h"

namespace eko {

/// A chapter of a title, which may be empty, and one paragraph for each line that is not blank.
Document documentFromText(std::u16string_view title, std::u16string_view text);

/// The text of an online chapter without its markup: <p> and <br> become line ends, other tags go, entities are
/// decoded, and whatever only looks like markup stays.
std::u16string withoutMarkup(std::u16string_view text);

/// Joins the lines of Western text that was wrapped at a fixed width. Any other text comes back as it is.
std::u16string unwrapped(std::u16string_view text);

/// Takes the first line off the text, together with its LF, CR or CRLF.
std::u16string_view takeLine(std::u16string_view& text);

} // namespace eko
