#pragma once

#include "Modules/Purchase/PLVBatchBuyModel.h"
#include "Modules/Purchase/View/Cells/PLVBuyBaseCell.h"

namespace pelio {

class ImageView;
class Label;

// A row of the coupon chooser: a band with a mark on the chosen row and hairlines. The block of coupon rows has full
// lines above its first and under its last row, and inset lines between them.
class PLVBeanCouponSelectBaseCell : public PLVBuyBaseCell {
public:
    explicit PLVBeanCouponSelectBaseCell(DisplayModePtr displayMode, double bandHeight);

    virtual void adaptDisplayMode(const DisplayModePtr& mode);
    void updateSelectdIcon();
    void configureSeparateLine();

    bool isTop = false;
    bool isBottom = false;
    bool isChosen = false;

    ImageView* selectionMark() const { return m_selCpuponImageView; }
    View* topLineView() const { return m_topLineView; }
    View* bottomLineView() const { return m_bottomLineView; }

protected:
    View* m_bgView;
    ImageView* m_selCpuponImageView;
    View* m_topLineView;
    View* m_bottomLineView;
};

// The first row: no coupon for this purchase.
class PLVBeanCouponNoneSelectCell : public PLVBeanCouponSelectBaseCell {
public:
    static constexpr double kCellHeight = 64;

    explicit PLVBeanCouponNoneSelectCell(DisplayModePtr displayMode);
    void adaptDisplayMode(const DisplayModePtr& mode) override;

private:
    Label* m_mainTextLabel;
};

// A coupon: its value, where it applies and until when.
class PLVBeanCouponSelectCell : public PLVBeanCouponSelectBaseCell {
public:
    static constexpr double kCellHeight = 84;

    explicit PLVBeanCouponSelectCell(DisplayModePtr displayMode);
    void configureWithCouponModel(const BeanCouponPtr& coupon);
    void updateViewWithConfig();
    void adaptDisplayMode(const DisplayModePtr& mode) override;

    // The expiry's calendar day on this device, "yyyy-MM-dd".
    static QString expiryText(qint64 expiredTime);

    Label* unitLabel() const { return m_unitLabel; }
    Label* periodLabel() const { return m_periodLabel; }

private:
    QString m_rangeStr;
    QString m_beanVal = "0";
    Label* m_rangeLabel;
    Label* m_periodLabel;
    Label* m_unitLabel;
    ImageView* m_markImage;
};

} // namespace pelio
