/*
 * Opens blocks lazily and closes them with the flow they were written under. Characters pass
 * through append, which starts a block out of what addMargin, addPadding, breakPage and setMarker
 * have gathered in m_next and m_padding; endBlock then fills in alignment, indent and sides from
 * m_flow and hands the block to the document. Since setFlow ends the open block before it takes
 * the new flow, a flow has to be set before the text it governs.
 */
#include "engine/document/BlockWriter.h"

#include "engine/util/Unicode.h"

#include <algorithm>
#include <utility>

namespace eko {
namespace {

constexpr float kBlankLine = 1.2f;
constexpr float kMaxSpaceBefore = 10;
constexpr uint32_t kTabWidth = 4;

} // namespace

void BlockWriter::setFlow(const Flow& flow) {
    // A paragraph of nothing but fixed spaces is how many books ask for an empty line.
    if (!m_open && m_hasBlankLine)
        m_padding += kBlankLine;
    endBlock();
    m_flow = flow;
    m_followsLineBreak = false;
}

void BlockWriter::addText(std::u16string_view text, const TextStyle& style, bool keepsSpaces, bool keepsLineEnds) {
    for (const char16_t unit : text) {
        if (isControl(unit) || (unit == '\r' && keepsLineEnds))
            continue;

        if (unit == '\n' && keepsLineEnds) {
            // An empty line in preformatted text gets a space, as a text block must not be empty:
            // two line feeds after a word make one block for the word and one that holds a space.
            // Without keepsSpaces, breakLine adds padding instead.
            if (!m_open && m_followsLineBreak && keepsSpaces)
                append(u' ', style);
            if (m_open || m_followsLineBreak)
                breakLine();
        } else if (isAsciiBlank(unit) && keepsSpaces) {
            // append leaves a block open, so the condition can read its start. A tab after 5
            // characters writes 3 spaces, one after 8 writes 4.
            do
                append(u' ', style);
            while (unit == '\t' && (m_document.length() - m_open->start) % kTabWidth != 0);
        } else if (isAsciiBlank(unit)) {
            if (m_open && !m_space)
                m_space = style;
            m_spaceHasLineEnd |= unit == '\n' || unit == '\r';
        } else if (!m_open && isBlank(unit) && !keepsSpaces) {
            m_isIndentedByBlanks = m_hasBlankLine = true;
        } else {
            append(unit, style);
        }
    }
}

void BlockWriter::append(char16_t unit, const TextStyle& style) {
    if (m_open && m_document.isFull(*m_open, unit))
        breakLine();
    if (!m_open) {
        m_open = std::exchange(m_next, Block());
        m_open->start = m_document.length();
        // Padding adds to the collapsed margin: a margin of 1 and two blank lines give 3.4.
        m_open->spaceBefore = std::min(m_open->spaceBefore + std::exchange(m_padding, 0.f), kMaxSpaceBefore);
    }
    // A line end in the source is no space between two Chinese characters.
    if (m_space && !(m_spaceHasLineEnd && isWide(unit) && isWide(m_document.text.back()))) {
        m_document.setStyle(*m_space);
        m_document.text += u' ';
    }
    m_space.reset();
    m_spaceHasLineEnd = false;
    m_document.setStyle(style);
    m_document.text += unit;
}

void BlockWriter::addPicture(Picture picture, const TextStyle& style) {
    append(kPictureCharacter, style);
    // append may write a held-back space first, so the offset is known only now.
    picture.offset = m_document.length() - 1;
    m_document.pictures.push_back(std::move(picture));
}

void BlockWriter::addRule() {
    endBlock();
    Block rule = std::exchange(m_next, Block());
    rule.kind = Block::Kind::Rule;
    rule.start = m_document.length();
    rule.left = m_flow.left;
    rule.right = m_flow.right;
    m_document.addBlock(std::move(rule));
}

void BlockWriter::breakLine() {
    if (!m_open)
        m_padding += kBlankLine;
    endBlock();
    // Set after endBlock, which reads the old value to decide the indent of the block it closes.
    m_followsLineBreak = true;
}

void BlockWriter::endBlock() {
    if (m_open) {
        Block& block = *m_open;
        block.kind = m_flow.kind;
        block.alignment = m_flow.alignment;
        block.left = m_flow.left;
        block.right = m_flow.right;

        // Chinese prose is indented unless the book says otherwise, and so is whatever was indented with blanks.
        const bool isFlushLeft = block.alignment != Alignment::Center && block.alignment != Alignment::Right;
        const bool isChineseProse = m_flow.isProse && !m_flow.indent && !m_followsLineBreak &&
                                    hasWideText(std::u16string_view(m_document.text).substr(block.start));
        block.indent = m_followsLineBreak ? 0 : m_flow.indent.value_or(0);
        if (block.indent == 0 && block.kind == Block::Kind::Text && (isChineseProse || m_isIndentedByBlanks))
            block.indent = std::nullopt;
        if (!isFlushLeft)
            block.indent = 0.f;
        m_document.addBlock(std::move(block));
    }
    m_open.reset();
    m_space.reset();
    m_isIndentedByBlanks = m_hasBlankLine = false;
}

void BlockWriter::addAnchor(const std::string& name) {
    // A held-back space is counted as if it were already written. The first of two equal names
    // wins.
    if (!name.empty())
        m_document.anchors.emplace(name, m_document.length() + m_space.has_value());
}

void BlockWriter::addMargin(std::optional<float> margin) {
    m_next.hasParagraphGap |= !margin;
    // Margins collapse to the largest: 1 and 2 give 2.
    m_next.spaceBefore = std::max(m_next.spaceBefore, margin.value_or(0));
}

} // namespace eko
