#pragma once

#include "engine/layout/LineBreaker.h"

namespace eko {

/// A slice of a chapter that no page break divides: a line, a rule or a table row. Its content hangs from y = 0.
struct Strip {
    Area content;
    uint32_t start = 0;
    float height = 0;
    float spaceBefore = 0;
    bool staysWithNext = false;
    bool startsPage = false;
};

/// The horizontal room for a block.
struct Column {
    float left = 0;
    float width = 0;
    float insetTaken = 0; ///< how many ems of the block's left inset the column has applied already
    float rightInsetTaken = 0;
};

/// Sets the blocks of one chapter in lines.
class BlockSetter {
public:
    struct Widths {
        float least = 0; ///< of the longest word
        float most = 0;  ///< on a single line
    };

    BlockSetter(Layout& layout, const LayoutSettings& settings);

    /// The size of the body text.
    float em() const { return m_em; }

    void set(size_t blockIndex, const Column& column, std::vector<Strip>& strips);
    Widths measure(size_t blockIndex, float maxWidth);
    float spaceBefore(size_t blockIndex) const;

    /// What is left of the column between two insets in ems. Deep nesting never takes all of it.
    Column inset(const Column& column, float left, float right) const;

private:
    struct LineBox {
        float left = 0;
        float width = 0;
        Alignment alignment = Alignment::Left;
        float lineHeight = 1;
        float leastSize = 0; ///< a line of small print is as high as its neighbours
    };

    void setText(size_t blockIndex, Column room, std::vector<Strip>& strips);
    Strip setLine(const LineBreaker::Result& line, const LineBox& box);
    void measureHeight(std::span<const Item> items, const LineBox& box, Strip& strip) const;
    void addMarker(const Block& block, const Item& first, float textLeft, Line& line);
    void shade(size_t blockIndex, const Column& room, std::span<Strip> strips) const;
    float alignToGrid(std::vector<Item>& items, float width) const;
    float lineHeightOf(const Block& block) const;
    Alignment alignmentOf(const Block& block, const std::vector<Item>& items) const;

    Layout& m_layout;
    const Document& m_document;
    const LayoutSettings& m_settings;
    float m_em;
    Shaper m_shaper;
};

} // namespace eko
