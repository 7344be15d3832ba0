/*
 * Fixes the column edges of a table once, in the constructor, and then lays out one row at a time
 * against them. columnWidths() weighs the least and most widths of the cells' blocks against the
 * room on the page. When the columns do not fit, the edges stay empty and setRow() declines each
 * row. Otherwise setRow() stacks the strips of each cell, merges them into one strip and adds the
 * grid lines as thin fills.
 */
#include "engine/layout/TableSetter.h"

#include <cmath>
#include <numeric>
#include <utility>

namespace eko {
namespace {

// In ems.
constexpr float kCellPadding = 0.3f;
constexpr float kNarrowestColumn = 1.2f;
constexpr float kLongestUnbrokenWord = 7;
constexpr float kLongestUnbrokenCell = 3;
constexpr float kLongestCountedLine = 25;

/// Words get broken in columns this much narrower than they are; beyond that, a grid is no help to the reader.
constexpr float kMaxOverflow = 1.25f;
constexpr float kGridOpacity = 0.25f;

float sum(const std::vector<float>& values) {
    return std::accumulate(values.begin(), values.end(), 0.f);
}

} // namespace

TableSetter::TableSetter(const Table& table, BlockSetter& blocks, const Column& page, float maxRowHeight)
    : m_table(table), m_blocks(blocks), m_maxRowHeight(maxRowHeight), m_padding(std::ceil(kCellPadding * blocks.em())) {
    const Column room = blocks.inset(page, table.left, table.right);
    const std::vector<float> widths = columnWidths(room.width - 2 * m_padding * static_cast<float>(table.columnCount));
    if (widths.empty())
        return;

    float edge = room.left;
    m_edges.push_back(edge);
    for (const float width : widths) {
        // The running sum stays unrounded and only the stored edge is rounded, so the errors do
        // not add up across the table. There is one edge more than there are columns.
        edge += width + 2 * m_padding;
        m_edges.push_back(std::round(edge));
    }
}

std::vector<float> TableSetter::columnWidths(float available) {
    const float em = m_blocks.em();
    std::vector<float> least(m_table.columnCount, kNarrowestColumn * em);
    std::vector<float> most = least;
    if (sum(least) > available)
        return {};

    for (const TableRow& row : m_table.rows) {
        for (const TableCell& cell : row.cells) {
            const auto span = static_cast<float>(cell.columnSpan);
            for (size_t block = cell.firstBlock; block < cell.endBlock; ++block) {
                BlockSetter::Widths widths = m_blocks.measure(block, available);

                // Chinese can break anywhere, but a name should not stand one character to the line.
                widths.least = std::max(widths.least, std::min(widths.most, kLongestUnbrokenCell * em));
                // A cell that spans columns asks an equal share of each: 90 pixels over 3 columns
                // make 32 apiece, with the 2 extra.
                for (int column = cell.column; column < cell.column + cell.columnSpan; ++column) {
                    // The extra pixels are for the rounding of the edges.
                    least[column] =
                        std::max(least[column], std::min(widths.least / span + 2, kLongestUnbrokenWord * em));
                    most[column] = std::max(most[column], std::min(widths.most / span + 2, kLongestCountedLine * em));
                }
            }
        }
    }

    const float leastSum = sum(least);
    const float mostSum = sum(most);
    if (leastSum > available * kMaxOverflow)
        return {};

    std::vector<float> widths;
    for (size_t column = 0; column < least.size(); ++column) {
        // The columns get squeezed below their least widths here, by a fifth at worst, since a
        // larger excess has returned above.
        if (leastSum >= available)
            widths.push_back(least[column] * available / leastSum);
        else if (mostSum <= available)
            widths.push_back(most[column] * available / mostSum);
        else
            widths.push_back(std::lerp(least[column], most[column], (available - leastSum) / (mostSum - leastSum)));
    }
    // With least widths of 40 and 60, most widths of 100 and 200 and a room of 200, the last case
    // has a factor of 0.5 and gives 70 and 130.
    return widths;
}

std::optional<Strip> TableSetter::setRow(const TableRow& row) {
    if (m_edges.empty())
        return std::nullopt;

    Strip result;
    bool isFirstLine = true;
    for (const TableCell& cell : row.cells) {
        const float left = m_edges[cell.column] + m_padding;
        const Column room{left, m_edges[cell.column + cell.columnSpan] - m_padding - left, m_table.left, m_table.right};
        std::vector<Strip> strips;
        for (size_t block = cell.firstBlock; block < cell.endBlock; ++block)
            m_blocks.set(block, room, strips);

        float y = m_padding;
        for (Strip& strip : strips) {
            if (std::exchange(isFirstLine, false))
                result.start = strip.start;
            // The space before a cell's first strip is dropped, so that the cells of a row start
            // at the same height.
            y += &strip == &strips.front() ? 0 : strip.spaceBefore;
            result.content.take(std::move(strip.content), y);
            y += strip.height;
        }
        result.height = std::max(result.height, y + m_padding);
    }
    // A row without a single strip is declined too, as it has no start to give.
    if (isFirstLine || result.height > m_maxRowHeight)
        return std::nullopt;

    const float left = m_edges.front();
    const float right = m_edges.back();
    // The first row is known by its address, so the caller must pass the table's own element and
    // not a copy.
    const bool isFirstRow = &row == &m_table.rows.front();
    result.spaceBefore = isFirstRow ? m_blocks.spaceBefore(row.firstBlock) : 0;
    if (isFirstRow)
        result.content.fills.push_back({{left, 0, right, 1}, 2 * kGridOpacity});
    result.content.fills.push_back({{left, result.height - 1, right, result.height}, kGridOpacity});
    return result;
}

} // namespace eko
