/*
 * Switches between three states: hidden, shown without its two subviews so that it only blocks
 * touches, and shown with the slide mask and the shadow line.
 */
#include "Shared/Base/PLVSlidePanelTransView.h"

#include "Platform/Ui/ImageView.h"

namespace pelio {

PLVSlidePanelTransView::PLVSlidePanelTransView(const QRectF& frame) : View(frame) {
    m_slideMaskView = add<View>();
    m_shadowLine = add<ImageView>(picture("catalog_bottom_shadow").transformed(QTransform().rotate(270)));
}

void PLVSlidePanelTransView::show(bool visible, bool withSubViews) {
    setHidden(!visible);
    m_slideMaskView->setHidden(!withSubViews);
    m_shadowLine->setHidden(!withSubViews);
}

} // namespace pelio
