#pragma once

#include "Modules/Payment/PLVRechargeItemManager.h"
#include "Platform/Ui/Cell.h"
#include "Platform/Ui/StyledText.h"
#include "Shared/Theme/PLVBaseDisplayMode.h"

#include <optional>

namespace pelio {

class ImageView;
class Label;

// One tile of the recharge grid: the price in large type across the upper half, the beans and the product's extra
// message below it, and a turned discount mark in the top right corner for products that carry a discount. The
// price and beans shrink a little under the finger and spring back on release; the mark keeps its size.
//
// The grid gives a reused tile its colours first and then its product:
//
//     cell->setDisplayMode(m_displayMode);
//     cell->setDataForCell(products[row]);
class PLVRechargeCell : public Cell {
public:
    static constexpr const char* kReuseIdentifier = "rechargeCell";
    static constexpr const char* kAnimationKey = "rechargeCellScaleAnim";

    explicit PLVRechargeCell(const QRectF& frame = {});

    // Reads "cellBackgroundColor", "discountLabelTextColor", "shudouLabelTextColor", "priceLabelTextColor" and the
    // picture named by "discountMarkImage"; without that name the mark keeps its picture.
    void setDisplayMode(const PLVBaseDisplayMode& mode);
    void setDataForCell(const PelioPayProductModel& product);

    const std::optional<PelioPayProductModel>& rechargeItem() const { return m_rechargeItem; }
    // Only keeps the product: what the tile shows changes with setDataForCell.
    void setRechargeItem(const std::optional<PelioPayProductModel>& item) { m_rechargeItem = item; }
    bool hideDiscountMark() const;

    // The price in the interface font, with the currency in a smaller size after it.
    static StyledText assembleAttributeTextForPrice(const QString& price);
    // The beans in the grey of the table and, after them, the extra message in the green.
    StyledText assembleAttributeTextForShudou(const QString& beans, const QString& extraPriceMessage) const;

    ImageView* discountMark() const { return m_discountMark; }
    Label* discountMarkLabel() const { return m_discountMarkLabel; }
    Label* priceLabel() const { return m_rechargeShudouLabel; }
    Label* beansLabel() const { return m_rechagePriceLabel; }
    View* animationView() const { return m_animationView; }

protected:
    void layoutSubviews() override;
    void touchBegan(const Touch& touch) override;
    void touchEnded(const Touch& touch) override;
    void touchCancelled(const Touch& touch) override;

private:
    void placeSubviews();
    void play(const Animation& animation);

    ImageView* m_discountMark = nullptr;
    Label* m_discountMarkLabel = nullptr;
    View* m_rechargeShudouView = nullptr;
    Label* m_rechargeShudouLabel = nullptr;
    Label* m_shudouLabel = nullptr;
    Label* m_rechagePriceLabel = nullptr;
    View* m_animationView = nullptr;
    PLVBaseDisplayMode m_displayMode;
    std::optional<PelioPayProductModel> m_rechargeItem;
    QSizeF m_placedSize;
};

} // namespace pelio
