#pragma once

#include "Shared/Badges/PLVFloatNewMarkView.h"
#include "Shared/Pop/PLVPopSpringButton.h"
#include "Shared/TabBar/PLVTabbarItem.h"

namespace pelio {

// One tab: its icon above its title.
class PLVTabbarButton : public PLVPopSpringButton {
public:
    PLVTabbarButton(const QRectF& frame, const PLVTabbarItem& item, bool isSelected);

    const PLVTabbarItem& item() const { return m_item; }
    void setHighlightedAndSelected(bool selected);
    void showFloatNew(FloatNewMark mark); // None hides it

private:
    PLVTabbarItem m_item;
    double m_markLeft = 0;
};

} // namespace pelio
