#pragma once

#include "Modules/Purchase/PLVBatchBuyModel.h"
#include "Modules/Purchase/View/Cells/PLVBuyBaseCell.h"

namespace pelio {

class Button;
class Label;

// What the coupon row's tag says.
enum class BeanCellCouponState {
    Applies = 0,      // a coupon applies or may be chosen: no tag
    NoCoupon = 1,     // the offer has no coupon that can be used
    CannotBeUsed = 2, // coupons cannot be used for this purchase
    NotApplied = 3,   // coupons are held, but none is applied to this one chapter
};

// The panel's coupon row: the title, a small tag, and on the right the coupon in use and what it takes off, or why no
// coupon applies, with an arrow. A tap, on the arrow too, is the table's business.
class PLVBatchBuyBeanCouponInfoCell : public PLVBuyBaseCell {
public:
    static constexpr double kCellHeight = 48;

    explicit PLVBatchBuyBeanCouponInfoCell(DisplayModePtr displayMode);

    // For the chapter purchase panel. The price is the deduction until the panel writes the smaller of price and
    // coupon with `updateInfoValueWithLowPrice`.
    void configCellWithModel(const BeanCouponPtr& coupon, qint64 chapterCount, bool hasCoupon, bool isBatchBuy,
                             int purType, int beanCouponCount, double price);
    void updateInfoValueWithLowPrice(double deduction);
    void configAllowCouponLabelWithState(BeanCellCouponState state);
    // For the monthly panel.
    void monthlyConfigCell(const BeanCouponPtr& coupon, bool hasCoupon);
    void monthlyMoneyBuy();

    void adaptDisplayMode();
    void setBeanAllowStateLabelColors();
    // The arrow's action: passes the tap on to the row, as though the row itself had been tapped.
    void beanCouponSelectMethod();

    const BeanCouponPtr& couponModel() const { return m_couponModel; }
    std::optional<BeanCellCouponState> cellClickState() const { return m_cellClickState; }
    Button* beanSelectArrow() const { return m_beanSelectArrow; }
    Label* beanCouponInfoLabel() const { return m_beanCouponInfoLabel; }
    Label* beanAllowStateLabel() const { return m_beanAllowStateLabel; }

private:
    void showNotUsing(const QString& key = "StringPurchaseNotUsingCoupon");
    void adjustBeanCouponLabelRight();
    QString countText() const;

    View* m_sepline2;
    Label* m_beanCouponLabel;
    Button* m_beanSelectArrow;
    Label* m_beanCouponInfoLabel;
    Label* m_beanAllowStateLabel;
    BeanCouponPtr m_couponModel;
    std::optional<BeanCellCouponState> m_cellClickState;
    int m_beanCouponCount = 0;
    bool m_isShowBeanCouponCount = false;
};

} // namespace pelio
