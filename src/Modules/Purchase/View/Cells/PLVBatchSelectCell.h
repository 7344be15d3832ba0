#pragma once

#include "Modules/Purchase/PLVMonthlyModel.h"

#include "Modules/Purchase/PLVBatchBuyModel.h"
#include "Modules/Purchase/View/Cells/PLVBuyBaseCell.h"

namespace pelio {

class Button;
class ImageView;
class Label;

// A row of the batch-size chooser: which chapters, the price, a discount mark, and a check on the chosen one. Lines
// separate the rows of a group; the first and last rows of a group get lines across the whole width.
class PLVBatchSelectCell : public PLVBuyBaseCell {
public:
    static constexpr double kCellHeight = 48;

    explicit PLVBatchSelectCell(DisplayModePtr displayMode);

    // Takes the offer at `index` and works out the flags; draws nothing.
    void configureWithIndex(qsizetype index, const QList<BatchItemPtr>& items, qint64 selectedIndex, bool hasMatched);
    // The same for a membership package; its group is the whole package list.
    void configureMonthlyWithIndex(qsizetype index, const QList<MonthlyItemPtr>& packages, qint64 selectedIndex);
    virtual void updateViewWithConfig();
    // The membership's form: the months, the price in yuan and the gift that comes with the package.
    void updateMonthlyViewWithConfig();
    void configureSeparateLine();
    virtual void adaptDisplayMode(const DisplayModePtr& mode);

    BatchItemPtr item;
    MonthlyItemPtr itemMonthly;
    bool isTop = false;
    bool isBottom = false;
    bool miguMode = false;
    bool isChosen = false;

    Label* chapterCountLabel() const { return m_chapterCountLabel; }
    Label* priceLabel() const { return m_priceLabel; }
    Button* discountButton() const { return m_discountButton; }
    ImageView* checkedImageView() const { return m_checkedImageView; }
    View* topLineView() const { return m_topLineView; }
    View* bottomLineView() const { return m_bottomLineView; }
    // The unit that the last filling wrote the price in.
    const QString& beanUnit() const { return m_beanUnit; }

protected:
    View* m_bgView;

private:
    // Puts the mark 5 points after the row's name; on a narrow screen the name gives way, so that the mark never
    // reaches the price.
    void placeMark(const QString& left);

    Label* m_chapterCountLabel;
    Label* m_priceLabel;
    Button* m_discountButton;
    ImageView* m_checkedImageView;
    View* m_topLineView;
    View* m_bottomLineView;
    QString m_beanUnit;
    QString m_yuanUnit;
};

// The chooser's first row when the server recommends a batch: a caption, the recommended offer, and the caption of
// the list below.
class PLVMatchedBatchSelectCell : public PLVBatchSelectCell {
public:
    static constexpr double kCellHeight = 123;

    explicit PLVMatchedBatchSelectCell(DisplayModePtr displayMode);
    void adaptDisplayMode(const DisplayModePtr& mode) override;

private:
    Label* m_titleLabel;
    Label* m_titleLabel2;
};

} // namespace pelio
