#pragma once

#include "Modules/Purchase/PLVBatchBuyModel.h"
#include "Modules/Purchase/View/Cells/PLVBuyBaseCell.h"

#include <QPointer>

namespace pelio {

class ImageView;
class Label;
class Spinner;

// The top row of the purchase panels. For chapters and books: a small book turned away on the left, a large text
// naming what is bought and the price under it, and an arrow towards the other batch sizes. For the membership: the
// months and the price in yuan with its beans in brackets.
class PLVBatchBuyChapterInfoCell : public PLVBuyBaseCell {
public:
    static constexpr double kCellHeight = 100;
    // The book: the cover scaled to this size, turned about its right edge as a reader would see it from 100 points.
    static constexpr QSizeF kBookSize{50, 65};
    static constexpr double kBookTurn = -0.3490658503988659; // -20 degrees
    static constexpr double kBookPerspective = -0.01;

    explicit PLVBatchBuyChapterInfoCell(DisplayModePtr displayMode);

    // The chapter, batch or book form. The cover view is taken over and shown as the book; it may be null.
    void setupBookPageCover(const BatchItemPtr& item, ImageView* cover, std::optional<qint64> purchaseType,
                            std::optional<qint64> recommondCount, bool userHasMonthlyDis);
    // The book's size and perspective, from the view's size as it now is; gives the view back.
    ImageView* scaleBookCover(ImageView* cover) const;
    // Its pose: turned away about its right edge, which meets the book's edge picture, centred in the row.
    void rotationBookCover(ImageView* cover) const;
    // Draws the texts from `chapterCount` and `priceValue`; the count only tells one chapter from many.
    virtual void updateChapterCountAndPrice(qint64 count, double price);
    void updatePrice(double price);
    void configTipWithSumPrice(double sumPrice);

    // The monthly form.
    void configCell(double price, double priceEx, qint64 monthCount);
    void monthUpdateBuyCountAndPrice();

    void adaptDisplayMode();

    BatchItemPtr model;
    double priceValue = 0;
    double priceExValue = 0;
    double sumPrice = 0;
    std::optional<qint64> chapterCount;
    std::optional<qint64> purchaseType;
    std::optional<qint64> recommondCount;
    bool userHasMonthlyDis = false;

    Label* chapterCountLabel() const { return m_chapterCountLabel; }
    Label* priceLabel() const { return m_priceLabel; }
    ImageView* chaptersArrow() const { return m_chaptersArrow; }
    ImageView* bookCoverPage() const { return m_bookCoverPage; }
    ImageView* bookPageCoverImageView() const { return m_bookPageCoverImageView; }
    ImageView* bookPageCoverShadeImageView() const { return m_bookPageCoverShadeImageView; }
    Label* chapterTipLabel() const { return m_chapterTipLabel; }

protected:
    void setChapterTipLabelColors();
    void bookCoverShadeHandle();

    Label* m_chapterCountLabel;
    Label* m_priceLabel;
    Label* m_chapterTipLabel;

private:
    void placePriceLine(const QString& text);

    ImageView* m_chaptersArrow;
    ImageView* m_bookCoverPage;
    ImageView* m_bookPageCoverShadeImageView;
    QPointer<ImageView> m_bookPageCoverImageView;
    QString m_chapterCountUnit;
};

// The row over the chapter panel that offers the recommended batch when the balance does not pay the chapter.
class PLVRecommentBuyTipCell : public PLVBuyBaseCell {
public:
    static constexpr double kCellHeight = 32;

    explicit PLVRecommentBuyTipCell(DisplayModePtr displayMode);

    void configCellChapters(qint64 count);
    // True while the recommended purchase runs.
    void updateTipState(bool buying);
    void adaptDisplayMode();

    Label* tipLabel() const { return m_tipLabel; }
    Label* buyLabel() const { return m_buyLabel; }
    ImageView* arrow() const { return m_arrow; }
    Spinner* waitingTip() const { return m_waitingTip; }

private:
    void configSubViews();
    void applyColors();

    Label* m_tipLabel;
    Label* m_buyLabel;
    ImageView* m_arrow;
    Spinner* m_waitingTip;
};

} // namespace pelio
