/*
 * Stores a cell's highlighted and selected flags and reports a change through cellStateChanged
 * only when the value differs.
 */
#include "Platform/Ui/Cell.h"

namespace pelio {

void Cell::setHighlighted(bool highlighted) {
    if (std::exchange(m_highlighted, highlighted) != highlighted)
        cellStateChanged(false);
}

void Cell::setSelected(bool selected, bool animated) {
    if (std::exchange(m_selected, selected) != selected)
        cellStateChanged(animated);
}

} // namespace pelio
