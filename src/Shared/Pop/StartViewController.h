#pragma once

#include "Shared/Base/PLVUIViewController.h"

#include <QRectF>

namespace pelio {

class View;

// Twinkling stars scattered around a rectangle. It holds nothing and its own view is never shown: make one, call it
// and let it go. The stars belong to the view they are added to and twinkle until they are removed.
//
//     StartViewController().addStarAndShow(blurView, around);
class StartViewController : public PLVUIViewController {
public:
    static constexpr int kStarCount = 22;

    // Adds the stars to `view`, placed from the rectangle's top left corner. Nothing for no view or a zero rectangle.
    void addStarAndShow(View* view, const QRectF& centerRect) const;
};

} // namespace pelio
