#include "Modules/MoreTabClasses/PLVStretchHeaderCover.h"

#include "Platform/Ui/TableView.h"

namespace pelio {

PLVStretchHeaderCover::PLVStretchHeaderCover(TableView& table, View& header)
    : ImageView(QRectF(0, 0, table.width(), header.height())), m_table(table), m_header(header) {
    setContentMode(ContentMode::AspectFill);
    setClipsToBounds(true);
    connect(&m_table, &TableView::scrolled, this, [this] { follow(); });
}

void PLVStretchHeaderCover::setCover(const QImage& image, bool isDefaultArtwork) {
    m_isDefaultArtwork = isDefaultArtwork;
    setImage(image);
}

void PLVStretchHeaderCover::follow() {
    const double offset = m_table.contentOffset().y();
    const double coverHeight = m_header.height();
    const QPointF tableOrigin = m_table.origin();
    if (offset < 0) {
        setFrame(tableOrigin.x(), tableOrigin.y(), m_table.width(), coverHeight - offset);
        m_header.setAlpha(1);
    } else {
        setFrame(tableOrigin.x(), tableOrigin.y() - offset, m_table.width(), coverHeight);
        m_header.setAlpha(std::max(0.0, 1 - 2 * offset / coverHeight));
    }
}

} // namespace pelio
