#pragma once

#include <QRectF>

namespace pelio {

class View;

// Twinkling stars scattered around a rectangle. The stars belong to the view they are added to and twinkle until they
// are removed; nothing else keeps them.
class StartViewController {
public:
    static constexpr int kStarCount = 22;

    // Adds the stars to `view`, placed from the rectangle's top left corner. Nothing for no view or a zero rectangle.
    static void addStarAndShow(View* view, const QRectF& centerRect);
};

} // namespace pelio
