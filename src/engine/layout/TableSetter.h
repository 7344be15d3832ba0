#pragma once

#include "engine/layout/BlockSetter.h"

namespace eko {

/// Sets the rows of one table as a grid, with columns as wide as their content needs.
class TableSetter {
public:
    TableSetter(const Table& table, BlockSetter& blocks, const Column& page, float maxRowHeight);

    /// Nothing when the table is too wide or the row too high for a page. Its cells then follow each other.
    std::optional<Strip> setRow(const TableRow& row);

private:
    std::vector<float> columnWidths(float available);

    const Table& m_table;
    BlockSetter& m_blocks;
    float m_maxRowHeight;
    float m_padding;
    std::vector<float> m_edges; ///< of the columns; empty when they do not fit
};

} // namespace eko
