#pragma once

#include "engine/document/Document.h"

namespace eko {

/// What the elements around a piece of text say about it.
struct Flow {
    Block::Kind kind = Block::Kind::Text;
    Alignment alignment = Alignment::Default;
    std::optional<float> indent; ///< nothing: the book does not say
    bool isProse = false;        ///< a paragraph of the running text, outside lists and tables
    float left = 0;
    float right = 0;
};

/// Turns a stream of text and block edges into a document's blocks: collapses blanks and margins, and starts a block
/// only when there is something to put into it.
class BlockWriter {
public:
    explicit BlockWriter(Document& document) : m_document(document) {}

    const Flow& flow() const { return m_flow; }

    /// Ends the current block.
    void setFlow(const Flow& flow);

    void addText(std::u16string_view text, const TextStyle& style, bool keepsSpaces, bool keepsLineEnds);
    void addPicture(Picture picture, const TextStyle& style);
    void addRule();
    void breakLine();

    /// The anchor leads to whatever is written next.
    void addAnchor(const std::string& name);

    /// These apply to the next block. No margin means the reader's paragraph gap.
    void addMargin(std::optional<float> margin);
    void addPadding(float padding) { m_padding += padding; }
    void breakPage() { m_next.startsPage = true; }
    void setMarker(std::u16string marker) { m_next.marker = std::move(marker); }

private:
    void append(char16_t unit, const TextStyle& style);
    void endBlock();

    Document& m_document;
    Flow m_flow;
    Block m_next;
    std::optional<Block> m_open;
    float m_padding = 0;
    bool m_followsLineBreak = false;
    bool m_isIndentedByBlanks = false;
    bool m_hasBlankLine = false;

    /// Blanks that only count when more text follows on the line.
    std::optional<TextStyle> m_space;
    bool m_spaceHasLineEnd = false;
};

} // namespace eko
