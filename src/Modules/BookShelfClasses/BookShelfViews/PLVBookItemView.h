#pragma once

#include "Content/Download/PLVDownloadItem.h"
#include "Modules/BookShelfClasses/BookShelfViews/BookCoverView.h"
#include "Platform/Ui/Cell.h"

namespace pelio {

// One book of the shelf: its cover with its title, state and reading progress.
class PLVBookItemView : public Cell {
public:
    enum class Mode {
        Grid = 0,
        Recent = 1,    // the frame is the cover's; the texts lie to its right, outside the bounds
        Recommend = 2, // the entry that stands for the recommended books
    };

    static QSizeF cellSize();
    static QSizeF cellCoverSize();

    PLVBookItemView(const QRectF& frame, Mode mode);

    // The shelf hands the cell what it shows, in this order; the cell looks nothing up about the book itself.
    void updateBookInfo(const BookPtr& book);
    void updateDownloadInfo(const DownloadItemPtr& item);     // the ring shows only while the book downloads
    void updateBookReadingInfo(const ReadingInfoPtr& record); // null: never read
    void setEditStatus(bool editing);                         // leaving edit mode also clears the selection
    void setSelectionStatus(bool selected) { m_cover->showSelected(selected); }
    void updateBadgeNumber(int number) { m_cover->showBadge(number); }

    const BookPtr& bookDataSource() const { return m_book; }
    const ReadingInfoPtr& bookReadingInfo() const { return m_record; }
    const DownloadItemPtr& downloadDataSource() const { return m_downloadItem; }

    // While a copy of the cover flies to or from the reader.
    void setHideCoverContentView(bool hidden) { m_cover->setHidden(hidden); }
    // The answer to a tap, under the key the shelf gives it. It first stops a bounce still running.
    void bounce(const QString& key = {});

    BookCoverView* getBookCoverContentView() const { return m_cover; }
    QImage getCoverSnapshotImage() const;
    QRectF getCoverFrameToView(const View* view) const;

private:
    void addGridLabels();
    void addRecentLabels();
    void addRecommendTag();

    Mode m_mode;
    BookPtr m_book;
    ReadingInfoPtr m_record;
    DownloadItemPtr m_downloadItem;
    BookCoverView* m_cover;
    QString m_bounceKey;
    Label* m_titleLabel = nullptr;
    Label* m_statusLabel = nullptr;
    Label* m_historyLabel = nullptr;
    Label* m_chapterLabel = nullptr;
};

} // namespace pelio
