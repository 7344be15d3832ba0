#pragma once

#include "CommonLibs/Models/BookTypes.h"
#include "Platform/Ui/View.h"

namespace pelio {

class BookDownloadRing;
class ImageView;
class Label;
class PLVDownloadItem;
class PLVSimpleBadgeView;

// A shelf book's cover, 3 by 4, and the marks that are drawn over it. It loads the picture itself, and writes the
// book's name on a default cover until it has one.
class BookCoverView : public View {
    Q_OBJECT

public:
    explicit BookCoverView(double width);

    void showBook(const BookPtr& book);
    // Null removes the ring. It follows the item while the book downloads and the download list still holds it.
    void showDownload(const std::shared_ptr<PLVDownloadItem>& item, const BookPtr& book);
    void showBadge(int number);
    void showSelectionMark(bool shown);
    void showSelected(bool selected);

signals:
    void pictureChanged(const QImage& pictureAtViewSize);

private:
    void showPicture(const QImage& image, bool isStandIn);
    void loadPicture();

    BookPtr m_book;
    qint64 m_pictureKey = 0;
    ImageView* m_imageView;
    Label* m_nameLabel;
    Label* m_fileTypeLabel;
    ImageView* m_onlineMark;
    View* m_selectionVeil;
    ImageView* m_selectionMark;
    BookDownloadRing* m_downloadRing = nullptr;
    PLVSimpleBadgeView* m_badge = nullptr;
};

} // namespace pelio
