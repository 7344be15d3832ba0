#pragma once

#include "Modules/Payment/PLVRechargeItemManager.h"
#include "Modules/Recharge/PLVRechargeDisplayMode.h"
#include "Platform/Ui/Cell.h"

#include <optional>

namespace pelio {

class ImageView;
class Label;

// One product of the recharge grid: its price in yuan, the beans it gives with its extra message, and a corner mark
// for a product that carries a discount text.
class PLVRechargeCell : public Cell {
public:
    explicit PLVRechargeCell(const QRectF& frame = {});

    void setDisplayMode(const PLVRechargeDisplayMode& mode);
    void setDataForCell(const PelioPayProductModel& product);
    const std::optional<PelioPayProductModel>& rechargeItem() const { return m_rechargeItem; }
    bool hideDiscountMark() const { return !m_rechargeItem || m_rechargeItem->rechargeDisCount.isEmpty(); }

protected:
    void layoutSubviews() override;

private:
    void applyColors();

    PLVRechargeDisplayMode m_displayMode;
    std::optional<PelioPayProductModel> m_rechargeItem;
    ImageView* m_discountMark;
    Label* m_discountMarkLabel;
    Label* m_priceLabel;
    Label* m_shudouLabel;
};

} // namespace pelio
