/*
 * Paints a page into a pixel buffer in runs of whole rows, and records in m_painted which rows are
 * done, so that within() adds only what is missing.
 */
#include "Reader/Turning/PagePicture.h"

#include "Platform/Ui/Screen.h"

#include <QPainter>

namespace pelio {

PagePicture::PagePicture(View* page, const QColor& veil)
    : m_page(page), m_veil(veil), m_size(page ? page->size() : QSizeF()) {}

void PagePicture::forget() {
    m_painted = {};
}

const QImage& PagePicture::within(const QRectF& needed) {
    if (!m_page)
        return m_texture;

    const double scale = screenScale();
    const QRect pixels(QPoint(), (m_size * scale).toSize().expandedTo({1, 1}));
    const QRect rows = QRectF(0, needed.top() * scale, pixels.width(), needed.height() * scale).toAlignedRect();
    // A picture that fills a brush repeats, so what is needed beyond one edge is found at the other.
    const QRegion wanted =
        QRegion(rows) | QRegion(rows.translated(0, pixels.height())) | QRegion(rows.translated(0, -pixels.height()));
    // With 1000 rows, a need for rows -10 to 20 becomes 0 to 20 and 990 to 1000.
    const QRegion missing = (wanted & pixels) - m_painted;
    for (const QRect& part : missing) {
        m_page->snapshotRows(m_pixels, part.top(), part.height());
        // The texture wraps the buffer of m_pixels without copying it, so later rows show up in it
        // only while they are painted into that same buffer.
        if (m_texture.isNull() && !m_pixels.isNull()) {
            m_texture = QImage(m_pixels.bits(), m_pixels.width(), m_pixels.height(), m_pixels.bytesPerLine(),
                               QImage::Format_RGB32);
        }
        // Only the new rows get the veil; older ones already have it.
        if (m_veil.alpha() > 0 && !m_texture.isNull())
            QPainter(&m_texture).fillRect(part, m_veil);
    }
    m_painted |= missing;
    return m_texture;
}

} // namespace pelio
