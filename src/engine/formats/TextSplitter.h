#pragma once

#include "engine/containers/File.h"
#include "engine/formats/Charset.h"
#include "engine/formats/HeadingMatcher.h"

#include <functional>

namespace eko {

/// A chapter of a text file, in bytes.
struct TextChapter {
    uint64_t start = 0;
    uint64_t bodyStart = 0; ///< behind the heading
    uint64_t end = 0;
    HeadingKind heading = HeadingKind::None;
    bool continuesPrevious = false; ///< the rest of a chapter that was too long
    std::string title;              ///< the heading, else the first words
};

/// Calls `visit` with each line and its place in the file until it returns false. An endless line comes in pieces.
void forEachLine(const File& file, const Decoder& decoder,
                 const std::function<bool(uint64_t offset, std::string_view bytes)>& visit);

/// Cuts the file at its headings, and at paragraph ends where those lie too far apart. Only short lines are decoded,
/// and the file is never in memory as a whole.
std::vector<TextChapter> splitText(const File& file, Charset charset, const HeadingMatcher& matcher);

} // namespace eko
