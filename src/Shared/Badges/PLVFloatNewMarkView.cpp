/*
 * Hangs a mark picture on a view and finds it again by searching the view's direct subviews, so
 * callers need not keep a pointer to it. Hiding leaves the mark in place, and the next showing
 * reuses it with the new type and origin.
 */
#include "Shared/Badges/PLVFloatNewMarkView.h"

namespace pelio {

PLVFloatNewMarkView::PLVFloatNewMarkView(FloatNewMark type, QPointF origin) {
    setName("newMark");
    setType(type, origin);
}

void PLVFloatNewMarkView::setType(FloatNewMark type, QPointF origin) {
    if (type != m_type) {
        m_type = type;
        if (type == FloatNewMark::Dot)
            setImage(picture("more_reddot_icon"));
        else if (type == FloatNewMark::NewTag)
            setImage(picture("reddot_tip_new"));
    }
    // Outside the check, so showing the same type again still moves the mark.
    setFrame({origin, pointSize(image())});
}

PLVFloatNewMarkView* floatNewMarkOf(const View* view) {
    for (View* subview : view->subviews()) {
        if (auto* mark = dynamic_cast<PLVFloatNewMarkView*>(subview))
            return mark;
    }
    return nullptr;
}

void showFloatNewMark(View* view, FloatNewMark type, QPointF origin) {
    if (PLVFloatNewMarkView* mark = floatNewMarkOf(view)) {
        mark->setType(type, origin);
        mark->setHidden(false);
    } else {
        view->add<PLVFloatNewMarkView>(type, origin);
    }
}

void hideFloatNewMark(View* view) {
    if (PLVFloatNewMarkView* mark = floatNewMarkOf(view))
        mark->setHidden(true);
}

} // namespace pelio
