#pragma once

#include <QImage>

namespace pelio {

class View;

// Paints views without the scene graph, so it works at once and on views that are not on the screen.

QImage snapshotOf(const View* view);
// What the screen shows behind a view, over the view's bounds, at `scale` pixels a point.
QImage backdropOf(const View* view, double scale);

} // namespace pelio
