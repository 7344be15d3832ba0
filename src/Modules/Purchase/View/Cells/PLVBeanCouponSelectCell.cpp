/*
 * Builds the rows of the coupon chooser and paints them from the colour table. The base
 * constructor lays a band with a selection mark and two hairlines, and the two row kinds add their
 * texts to that band. The flags for first, last and chosen row are plain fields that draw nothing
 * when set; adaptDisplayMode turns them into visible lines and mark, so set them before calling
 * it. A coupon's texts travel separately: configuring stores formatted strings, and
 * updateViewWithConfig writes them to the labels.
 */
#include "Modules/Purchase/View/Cells/PLVBeanCouponSelectCell.h"

#include "Platform/System/Resources.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/Pictures.h"
#include "Platform/Ui/Screen.h"

#include <QDateTime>

namespace pelio {
namespace {

constexpr double kMargin = 15;
// Measured from the band's right edge to the mark's left edge: with a mark 16 wide, 31 - 16 = 15
// points stay free, the same as kMargin.
constexpr double kMarkRight = 31;
constexpr double kMarkSize = 16;
constexpr double kNoneBandTop = 8;
constexpr double kNoneBandHeight = 48;

} // namespace

PLVBeanCouponSelectBaseCell::PLVBeanCouponSelectBaseCell(DisplayModePtr displayMode, double bandHeight)
    : PLVBuyBaseCell(std::move(displayMode)) {
    const double width = screenWidth();
    setWidth(width);
    m_bgView = contentView()->add<View>(QRectF(0, 0, width, bandHeight));
    // Centred on the band, not on the row: a band of 84 puts the mark at (84 - 16) / 2 = 34.
    m_selCpuponImageView = m_bgView->add<ImageView>(
        QRectF(width - kMarkRight, (bandHeight - kMarkSize) / 2, kMarkSize, kMarkSize), picture("batch_selected"));
    m_selCpuponImageView->setUserInteractionEnabled(false);
    m_topLineView = m_bgView->add<View>(QRectF(0, 0, width, sepLineWidth()));
    m_bottomLineView = m_bgView->add<View>(QRectF(0, bandHeight - sepLineWidth(), width, sepLineWidth()));
}

void PLVBeanCouponSelectBaseCell::updateSelectdIcon() {
    m_selCpuponImageView->setHidden(!isChosen);
}

void PLVBeanCouponSelectBaseCell::configureSeparateLine() {
    const double line = sepLineWidth();
    const double width = screenWidth();
    // The lines are children of the band, so this is an offset inside the band and holds wherever
    // the band sits in the row.
    const double foot = m_bgView->height() - line;
    // Only the first row shows a top line, while the bottom line is always shown; two neighbouring
    // rows therefore share one line, drawn by the upper row.
    m_topLineView->setHidden(!isTop);
    m_topLineView->setFrame(0, 0, width, line);
    m_topLineView->setBackgroundColor(color("couponCellTopBottomSepratorLine"));
    m_bottomLineView->setHidden(false);
    if (isBottom) {
        m_bottomLineView->setFrame(0, foot, width, line);
        m_bottomLineView->setBackgroundColor(color("couponCellTopBottomSepratorLine"));
    } else {
        // Inset on the left only: starting at 15 and 15 narrower, the line still ends at the right
        // edge.
        m_bottomLineView->setFrame(kMargin, foot, width - kMargin, line);
        m_bottomLineView->setBackgroundColor(color("couponCellSepratorLine"));
    }
}

void PLVBeanCouponSelectBaseCell::adaptDisplayMode(const DisplayModePtr& mode) {
    // Must come first, because color() and pictureFor() read the stored table.
    setDisplayMode(mode);
    setBackgroundColor(color("couponViewBackground"));
    m_bgView->setBackgroundColor(color("couponCellBackground"));
    // When no picture is found for the key, the mark keeps the one it has.
    if (const QImage mark = pictureFor("couponCellSelectedImage"); !mark.isNull())
        m_selCpuponImageView->setImage(mark);
    configureSeparateLine();
    updateSelectdIcon();
}

PLVBeanCouponNoneSelectCell::PLVBeanCouponNoneSelectCell(DisplayModePtr displayMode)
    : PLVBeanCouponSelectBaseCell(std::move(displayMode), kNoneBandHeight) {
    // The row is taller than its band: 8 above, 48 of band and 8 below make 64. It stands as a
    // block of its own, hence both flags.
    setHeight(kCellHeight);
    isTop = true;
    isBottom = true;
    m_bgView->setY(kNoneBandTop);
    m_mainTextLabel = m_bgView->add<Label>(QRectF(kMargin, 17, screenWidth() - 2 * kMargin, 14),
                                           localized("StringPurchaseNotUseCoupon"), appFont(14), Qt::black);
}

void PLVBeanCouponNoneSelectCell::adaptDisplayMode(const DisplayModePtr& mode) {
    PLVBeanCouponSelectBaseCell::adaptDisplayMode(mode);
    m_mainTextLabel->setTextColor(color("couponCellUnitText"));
}

PLVBeanCouponSelectCell::PLVBeanCouponSelectCell(DisplayModePtr displayMode)
    : PLVBeanCouponSelectBaseCell(std::move(displayMode), kCellHeight) {
    const double width = screenWidth();
    setHeight(kCellHeight);
    // The mark ends at 15 + 40 = 55, which leaves 8 points before the value text at 63.
    m_markImage = m_bgView->add<ImageView>(QRectF(kMargin, 17, 40, 14), picture("coupon_mark"));
    m_markImage->setUserInteractionEnabled(false);
    m_unitLabel = m_bgView->add<Label>(QRectF(63, 17, width - 2 * kMargin, 14));
    m_unitLabel->setFont(appFont(14));
    m_rangeLabel = m_bgView->add<Label>(QRectF(kMargin, 37, width - 2 * kMargin, 12),
                                        localized("StringPurchaseCouponCellRange"), appFont(12), Qt::gray);
    m_periodLabel = m_bgView->add<Label>(QRectF(kMargin, 55, width - 2 * kMargin, 12));
    m_periodLabel->setFont(appFont(12));
    updateViewWithConfig();
}

// Takes seconds since the epoch. The day depends on the device's time zone: an expiry at 23:00 UTC
// reads as the next day at UTC+8.
QString PLVBeanCouponSelectCell::expiryText(qint64 expiredTime) {
    return QDateTime::fromSecsSinceEpoch(expiredTime).toLocalTime().toString("yyyy-MM-dd");
}

// A null coupon is allowed and resets the row to "0.0" with no date. The value keeps one decimal,
// so 12 becomes "12.0". The string m_rangeStr holds the expiry day and ends up in m_periodLabel;
// the text of m_rangeLabel is fixed at construction.
void PLVBeanCouponSelectCell::configureWithCouponModel(const BeanCouponPtr& coupon) {
    m_rangeStr = coupon ? expiryText(coupon->beanExpiredTime) : QString();
    m_beanVal = QString::asprintf("%.1f", coupon ? coupon->beanPrice : 0.0);
    updateViewWithConfig();
}

void PLVBeanCouponSelectCell::updateViewWithConfig() {
    m_unitLabel->setText(m_beanVal + ' ' + localized("StringPurchaseUnitBookBean"));
    m_periodLabel->setText(localized("StringPurchaseCouponCellPeriod") + m_rangeStr);
}

void PLVBeanCouponSelectCell::adaptDisplayMode(const DisplayModePtr& mode) {
    // The base call stores the new mode, so the colours below come from it.
    PLVBeanCouponSelectBaseCell::adaptDisplayMode(mode);
    m_unitLabel->setTextColor(color("couponCellUnitText"));
    m_rangeLabel->setTextColor(color("couponCellInfoText"));
    m_periodLabel->setTextColor(color("couponCellInfoText"));
    if (const QImage mark = pictureFor("couponCellMarkImage"); !mark.isNull())
        m_markImage->setImage(mark);
}

} // namespace pelio
