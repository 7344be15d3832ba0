/*
 * Turns the phases of a touch into scale animations on the background view, and hands each touch
 * on to the base cell whether or not the row pops.
 */
#include "Shared/Cells/PLVTableViewCommonCell.h"

#include "Shared/Pop/PLVPopUitl.h"

namespace pelio {

View* PLVTableViewCommonCell::bgView() {
    if (!m_bgView) {
        m_bgView = new View(bounds());
        // The cell owns the view from the start, so it is deleted with the cell even if it is
        // never added to the content view.
        m_bgView->setParent(this);
    }
    return m_bgView;
}

void PLVTableViewCommonCell::play(const Animation& animation) {
    if (!m_shouldPop)
        return;
    // The running animation goes first, so that a quick release does not leave two of them driving
    // the same scale.
    bgView()->removeAllAnimations();
    bgView()->addAnimation("scaleAnim", animation);
}

void PLVTableViewCommonCell::touchBegan(const Touch& touch) {
    play(PLVPopUitl::PopAnimationScale94Animation());
    TableViewCell::touchBegan(touch);
}

void PLVTableViewCommonCell::touchEnded(const Touch& touch) {
    play({.property = Property::Scale,
          .from = 0.94,
          .to = 1,
          .spring = Spring::withFeel({.bounciness = 2, .friction = 12})});
    TableViewCell::touchEnded(touch);
}

void PLVTableViewCommonCell::touchCancelled(const Touch& touch) {
    play(PLVPopUitl::PopAnimationScaleDefaultAnimation());
    TableViewCell::touchCancelled(touch);
}

} // namespace pelio
