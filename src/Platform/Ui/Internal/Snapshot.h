#pragma once

#include <QImage>

namespace pelio {

class View;

// Paints views without the scene graph, so it works at once and on views that are not on the screen.

QImage snapshotOf(const View* view);
// Paints those rows of what `snapshotOf` gives into `picture`, and no other row of it. A null picture is made first, of
// that size, its other rows unset.
void paintSnapshotRowsOf(const View* view, QImage& picture, int top, int count);
// What the screen shows behind a view, over the view's bounds, at `scale` pixels a point.
QImage backdropOf(const View* view, double scale);

} // namespace pelio
