#pragma once

#include "CommonLibs/Models/BookTypes.h"
#include "Content/Download/PLVDownloadItem.h"
#include "Platform/Ui/BlurView.h"

namespace pelio {

class ImageView;
class ShapeView;

// The mark on the cover of a book that is being downloaded: a progress ring around what a tap would do.
class BookDownloadRing : public BlurView, public PLVDownloadItemDelegate {
public:
    explicit BookDownloadRing(QPointF origin);

    // Follows the item of the book from now on. Null hides the ring, and so does the item once the book no longer
    // downloads or the download list has let the item go: a stale state is never shown.
    void setItem(const DownloadItemPtr& item, const BookPtr& book);

private:
    // News may still be on its way from an item that was followed before, so both only look at the present one.
    void setStatus(PLVDownloadStatus) override;
    void updateProgress(double, qint64, qint64) override;

    bool isCurrent() const;
    void showItem();

    DownloadItemPtr m_item;
    std::weak_ptr<PLVBookModel> m_book;
    ShapeView* m_circle;
    ImageView* m_statusIcon;
};

} // namespace pelio
