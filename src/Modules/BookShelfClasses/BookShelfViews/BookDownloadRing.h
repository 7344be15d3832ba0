#pragma once

#include "Content/Download/PLVDownloadItem.h"
#include "Platform/Ui/BlurView.h"

namespace pelio {

class ImageView;
class ShapeView;

// The mark on the cover of a book that is being downloaded: a progress ring around what a tap would do.
class BookDownloadRing : public BlurView, public PLVDownloadItemDelegate {
public:
    explicit BookDownloadRing(QPointF origin);

    // Follows the item from now on. Null hides the ring.
    void setItem(const DownloadItemPtr& item);

private:
    // News may still be on its way from an item that was followed before, so both only look at the present one.
    void setStatus(PLVDownloadStatus) override;
    void updateProgress(double, qint64, qint64) override;

    void showItem();

    DownloadItemPtr m_item;
    ShapeView* m_circle;
    ImageView* m_statusIcon;
};

} // namespace pelio
