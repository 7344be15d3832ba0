#pragma once

#include "engine/containers/File.h"
#include "engine/formats/Charset.h"
#include "engine/formats/HeadingMatcher.h"

#include <functional>
#include <memory>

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

/// Calls `visit` with each line from `from` on, and its place in the file, until it returns false. An endless line
/// comes in pieces. Going on from the end of the last line visited gives the lines that a single walk would have given.
void forEachLine(const File& file, const Decoder& decoder,
                 const std::function<bool(uint64_t offset, std::string_view bytes)>& visit, uint64_t from = 0);

/// Cuts a file at its headings, and at paragraph ends where those lie too far apart, a part at a time: the chapters
/// come out the same however the reading is divided. Only short lines are decoded, and the file is never in memory as
/// a whole. For one thread at a time.
class TextSplitter {
public:
    TextSplitter(const File& file, Charset charset, const std::string& patternFile);
    ~TextSplitter();

    /// Reads on until `count` more chapters are complete, or to the end of the file, and gives them. A chapter is
    /// complete once the next one has begun.
    std::vector<TextChapter> split(size_t count);
    bool isDone() const;
    /// Where the chapter after those given begins; the end of the file once all are given.
    uint64_t nextStart() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace eko
