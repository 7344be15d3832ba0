#pragma once

#include "Modules/Purchase/View/Cells/PLVBatchBuyBalanceInfoCell.h"
#include "Modules/Purchase/View/Cells/PLVBatchBuyChapterInfoCell.h"
#include "Modules/Purchase/View/Cells/PLVBatchSelectCell.h"
#include "Modules/Purchase/View/Cells/PLVBuyBottomView.h"

// The partner purchase panel's rows. They keep the look of the ordinary panel's rows and write amounts in the
// partner's points, to the hundredth.
namespace pelio {

// The total of the bar: "合计：0.12 书券", whatever kind of purchase the bar was last told of.
class PLVMiguBuyBottomView : public PLVBuyBottomView {
public:
    PLVMiguBuyBottomView(const QRectF& frame, DisplayModePtr displayMode);

    void configSumPriceLabel() override;
};

// The balance in partner points, in the warning colour when it does not pay the price.
class PLVMiguBuyBalanceInfoCell : public PLVBatchBuyBalanceInfoCell {
public:
    using PLVBatchBuyBalanceInfoCell::PLVBatchBuyBalanceInfoCell;

    void configCellWithBalance(double balance, double price) override;
};

// A row of the batch chooser that writes its price to the hundredth, in or out of partner mode, in the unit that the
// row's mode chose.
class PLVMiguBatchSelectCell : public PLVBatchSelectCell {
public:
    using PLVBatchSelectCell::PLVBatchSelectCell;

    void updateViewWithConfig() override;
};

// What is bought (this chapter, the next ten or twenty, the whole book), its price in partner points and a line that
// says the partner platform sells it.
class PLVMiguBatchBuyChapterInfoCell : public PLVBatchBuyChapterInfoCell {
public:
    using PLVBatchBuyChapterInfoCell::PLVBatchBuyChapterInfoCell;

    // The count only tells one chapter from many; the stored count and price are drawn.
    void updateChapterCountAndPrice(qint64 count, double price) override;
};

} // namespace pelio
