#pragma once

#include "Platform/Ui/View.h"

#include <QRegion>

namespace pelio {

// A picture of a page for a sheet to be drawn from. It is painted from the page's views only where the sheet shows it,
// the first time that it does, so that a turn need not wait for a picture of the whole page.
class PagePicture {
public:
    // `veil` is laid over the picture.
    explicit PagePicture(View* page = nullptr, const QColor& veil = Qt::transparent);
    PagePicture(PagePicture&&) = default;
    PagePicture& operator=(PagePicture&&) = default;

    // The page looks different now: what has been painted is painted again as it is needed.
    void forget();

    // The picture, painted at least over `needed` (in points). Pages are opaque, so it is a picture without alpha,
    // at a pixel ratio of 1. It stays valid until the next call.
    const QImage& within(const QRectF& needed);
    const QImage& whole() { return within(QRectF(QPointF(), m_size)); }

private:
    QPointer<View> m_page;
    QColor m_veil;
    QSizeF m_size;
    QImage m_pixels;
    QImage m_texture;  // the same pixels
    QRegion m_painted; // whole rows
};

} // namespace pelio
