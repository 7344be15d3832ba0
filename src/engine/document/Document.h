#pragma once

#include "engine/util/Unicode.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace eko {

// A chapter as its author wrote it, before any screen or font is known. Lengths are in ems of the body text.

/// CSS pixels to the em.
constexpr float kPixelsPerEm = 16;

struct TextStyle {
    float size = 1;
    float rise = 0;     ///< of the baseline
    uint32_t color = 0; ///< opaque ARGB; 0 is the theme's
    int link = -1;      ///< into Document::links
    bool bold = false;
    bool italic = false;
    bool monospace = false;
    bool underline = false;
    bool strike = false;
    bool heading = false;

    bool operator==(const TextStyle&) const = default;
};

/// Its style holds up to the start of the next span.
struct Span {
    uint32_t start = 0;
    TextStyle style;
};

struct Length {
    float value = 0;
    bool isShare = false; ///< of the room there is; otherwise in ems
};

struct Picture {
    uint32_t offset = 0;
    std::string path;
    std::string altText;
    int width = 0; ///< in pixels of the file; 0 when it cannot be shown
    int height = 0;
    std::optional<Length> wantedWidth;
    std::optional<Length> wantedHeight;
    std::optional<Length> maxWidth;
};

enum class Alignment : uint8_t { Default, Left, Center, Right, Justify };

/// A paragraph, or what stands between two forced line breaks of one. Never empty, unless it is a rule.
struct Block {
    enum class Kind : uint8_t { Text, Heading, ChapterTitle, Preformatted, Rule };

    Kind kind = Kind::Text;
    Alignment alignment = Alignment::Default;
    bool hasParagraphGap = false; ///< the reader's gap stands before it, if that is more than spaceBefore
    bool startsPage = false;
    uint32_t start = 0;
    uint32_t end = 0;
    std::optional<float> indent = 0.f; ///< nothing: the reader's
    float spaceBefore = 0;
    float left = 0;
    float right = 0;
    std::u16string marker; ///< a list item's bullet or number, which is not part of the text
};

struct TableCell {
    size_t firstBlock = 0;
    size_t endBlock = 0;
    int column = 0;
    int columnSpan = 1;
};

struct TableRow {
    size_t firstBlock = 0;
    size_t endBlock = 0;
    std::vector<TableCell> cells;
};

/// Only an arrangement of blocks: without it they still read in order. It has rows, and each of them has blocks.
struct Table {
    int columnCount = 0;
    float left = 0;
    float right = 0;
    std::vector<TableRow> rows;
};

struct Heading {
    std::string title;
    std::string anchor;
    int level = 0;
};

struct Document {
    // Far beyond any real chapter. They bound what a hostile book can cost in time and memory.
    static constexpr size_t kMaxLength = 8'000'000;
    static constexpr size_t kMaxBlocks = 250'000;
    static constexpr size_t kMaxBlockLength = 32'000;

    std::u16string text; ///< every block, each followed by a line feed
    std::vector<Block> blocks;
    std::vector<Span> spans{Span{}};
    std::vector<Picture> pictures;
    std::vector<Table> tables;
    std::vector<std::string> links;
    std::vector<Heading> headings;
    std::unordered_map<std::string, uint32_t> anchors;
    bool suitsEnglishHyphens = true;

    uint32_t length() const { return static_cast<uint32_t>(text.size()); }

    std::u16string_view textOf(const Block& block) const {
        return std::u16string_view(text).substr(block.start, block.end - block.start);
    }

    /// For the text that is appended from now on.
    void setStyle(const TextStyle& style) {
        if (spans.back().start == length())
            spans.back().style = style;
        else if (spans.back().style != style)
            spans.push_back({length(), style});
    }

    /// Whether the block that is being written must be ended, and another begun, before `next` is appended.
    bool isFull(const Block& block, char16_t next) const {
        return length() - block.start >= kMaxBlockLength && !isLowSurrogate(next);
    }

    /// Ends the block at the end of the text. Throws std::length_error when the document has grown too large.
    void addBlock(Block block) {
        if (text.size() > kMaxLength || blocks.size() > kMaxBlocks)
            throw std::length_error("chapter too large");
        block.end = length();
        blocks.push_back(std::move(block));
        text += u'\n';
    }
};

} // namespace eko
