#pragma once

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

    // Shows all there is to know: the book, its download, its reading record, and its badge or selection.
    void showBook(const BookPtr& book, bool isEditing);
    const BookPtr& bookDataSource() const { return m_book; }

    void setSelectionStatus(bool selected) { m_cover->showSelected(selected); }
    // The answer to a tap, under the key the shelf gives it. It first stops a bounce still running.
    void bounce(const QString& key = {});

    BookCoverView* getBookCoverContentView() const { return m_cover; }
    QImage getCoverSnapshotImage() const;
    QRectF getCoverFrameToView(const View* view) const;

private:
    void addGridLabels();
    void addRecentLabels();
    void addRecommendTag();

    void updateBookInfo();
    void updateBookReadingInfo(const ReadingInfoPtr& record);

    Mode m_mode;
    BookPtr m_book;
    BookCoverView* m_cover;
    QString m_bounceKey;
    Label* m_titleLabel = nullptr;
    Label* m_statusLabel = nullptr;
    Label* m_historyLabel = nullptr;
    Label* m_chapterLabel = nullptr;
};

} // namespace pelio
