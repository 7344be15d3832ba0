/*
 * Draws the coupon row of the purchase panels: a small tag about the reader's coupons, a text on
 * the right with the deduction, and an arrow. The panel configures the row for a chapter purchase
 * or a monthly one; both ways store the coupon, then set a state that decides the tag's text and
 * visibility, then write the text on the right. That order counts, because the later steps read
 * the stored coupon and state instead of taking them as arguments. The tag's colours and width are
 * worked out apart from its text.
 */
#include "Modules/Purchase/View/Cells/PLVBatchBuyBeanCouponInfoCell.h"

#include "Platform/System/Resources.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/ListView.h"
#include "Platform/Ui/Pictures.h"
#include "Platform/Ui/Screen.h"

namespace pelio {
namespace {

constexpr double kMargin = 15;
// Distance of the info text's right edge from the screen's edge, which leaves the arrow its place:
// on a screen 375 wide the text ends at 340.
constexpr double kInfoRightInset = 35;
constexpr double kTagHeight = 14;
constexpr int kChapterPurchase = 3;

} // namespace

PLVBatchBuyBeanCouponInfoCell::PLVBatchBuyBeanCouponInfoCell(DisplayModePtr displayMode)
    : PLVBuyBaseCell(std::move(displayMode)) {
    const double width = screenWidth();
    setHeight(kCellHeight);

    m_sepline2 = contentView()->add<View>(QRectF(kMargin, 0, width - kMargin, 0.5));
    m_sepline2->setBackgroundColor(color("seperatorLineColor"));

    const QString title = localized("StringPurchaseCoupon");
    m_beanCouponLabel = contentView()->add<Label>(QRectF(kMargin, 0, textSize(title, appFont(14)).width(), kCellHeight),
                                                  title, appFont(14), color("cellLeftLabelColor"));

    // Starts with no width and hidden. setBeanAllowStateLabelColors gives it a width, and a
    // configured state other than Applies shows it.
    m_beanAllowStateLabel = contentView()->add<Label>(
        QRectF(m_beanCouponLabel->right() + 5, (kCellHeight - kTagHeight) / 2, 0, kTagHeight));
    m_beanAllowStateLabel->setFont(appFont(9));
    m_beanAllowStateLabel->setAlignment(Qt::AlignCenter);
    m_beanAllowStateLabel->setCornerRadius(3);
    m_beanAllowStateLabel->setClipsToBounds(true);
    m_beanAllowStateLabel->setName("purchase.couponTag");
    m_beanAllowStateLabel->setHidden(true);
    setBeanAllowStateLabelColors();

    const QImage arrow = pictureFor("cellMoreArrow");
    const QSizeF arrowSize = pointSize(arrow);
    m_beanSelectArrow = add<Button>(QRectF(width - kMargin - arrowSize.width(), (kCellHeight - arrowSize.height()) / 2,
                                           arrowSize.width(), arrowSize.height()));
    m_beanSelectArrow->setImage(arrow);
    m_beanSelectArrow->setName("purchase.couponArrow");
    m_beanSelectArrow->onClick([this] { beanCouponSelectMethod(); });

    m_beanCouponInfoLabel = add<Label>(QRectF(kMargin, 0, 80, kCellHeight), localized("StringPurchaseNotUsingCoupon"),
                                       appFont(12), color("cellRightLabelColor"), Qt::AlignRight);
    m_beanCouponInfoLabel->setName("purchase.couponInfo");
    adjustBeanCouponLabelRight();
}

void PLVBatchBuyBeanCouponInfoCell::beanCouponSelectMethod() {
    // The arrow takes its own touches, but what it points to is the row's business: a tap on it is the row's tap.
    for (View* above = superview(); above; above = above->superview()) {
        // The nearest list above the row takes the tap. Outside a list the loop runs out and the
        // tap does nothing.
        if (auto* list = dynamic_cast<ListView*>(above))
            return list->tapEntryOf(this);
    }
}

// Has to follow each change of the label's frame or width, since the text grows to the left from a
// fixed right edge.
void PLVBatchBuyBeanCouponInfoCell::adjustBeanCouponLabelRight() {
    m_beanCouponInfoLabel->setRight(screenWidth() - kInfoRightInset);
}

// Reads the stored count, so configCellWithModel saves the new one before anything asks for this
// text.
QString PLVBatchBuyBeanCouponInfoCell::countText() const {
    return localized("StringPurchaseTooMuchUsingCoupon").arg(m_beanCouponCount);
}

// Picks width and colours by m_isShowBeanCouponCount, not by the text in the tag, so the flag must
// be set before the call. By day the tag is a filled patch without a border, by night an outline
// without a fill.
void PLVBatchBuyBeanCouponInfoCell::setBeanAllowStateLabelColors() {
    const QString measured = m_isShowBeanCouponCount ? countText() : localized("StringPurchaseNoCouponToBeUsed");
    // Measured at size 10 while the tag draws at size 9, which leaves a little room at both ends
    // of the text.
    m_beanAllowStateLabel->setWidth(textSize(measured, appFont(10)).width());
    const bool night = displayMode()->isNight();
    const QString tint = m_isShowBeanCouponCount ? "buyBtnBackGroundColor" : "noBeanTipBorderBackgroundColor";
    if (!night) {
        m_beanAllowStateLabel->setTextColor(color("noBeanTipColor"));
        m_beanAllowStateLabel->setBackgroundColor(color(tint));
        // Each mode also undoes what the other has set: day removes the night's border, and night
        // clears the day's fill.
        m_beanAllowStateLabel->setBorder(0, Qt::transparent);
        return;
    }
    m_beanAllowStateLabel->setTextColor(
        color(m_isShowBeanCouponCount ? "buyBtnBackGroundColor" : "noBeanTipColor", 0.5));
    m_beanAllowStateLabel->setBackgroundColor(Qt::transparent);
    m_beanAllowStateLabel->setBorder(markBorderWidth(), color(tint, 0.5));
}

void PLVBatchBuyBeanCouponInfoCell::adaptDisplayMode() {
    setBackgroundColor(color("cellBackgroundColor"));
    m_sepline2->setBackgroundColor(color("seperatorLineColor"));
    m_beanCouponLabel->setTextColor(color("cellLeftLabelColor"));
    m_beanCouponInfoLabel->setTextColor(color("cellRightLabelColor"));
    m_beanSelectArrow->setImage(pictureFor("cellMoreArrow"));
    // The tag too, so that it does not keep the day's fill by night.
    setBeanAllowStateLabelColors();
}

void PLVBatchBuyBeanCouponInfoCell::showNotUsing(const QString& key) {
    m_beanCouponInfoLabel->setText(localized(key));
    adjustBeanCouponLabelRight();
}

// Shows the coupon's own value and the beans it takes off, both with one decimal: a coupon of 5
// that saves 3.2 puts "5.0" and "3.2" into the text. Without a stored state, with a state in which
// no coupon can pay, or with a missing or placeholder coupon, it says that none is used.
void PLVBatchBuyBeanCouponInfoCell::updateInfoValueWithLowPrice(double deduction) {
    const bool applies = m_cellClickState && (*m_cellClickState == BeanCellCouponState::Applies ||
                                              *m_cellClickState == BeanCellCouponState::NotApplied);
    if (applies && m_couponModel && m_couponModel->beanId != CouponId::kNone) {
        const QString text =
            localized("StringPurchaseCouponDeduction")
                .arg(QString::asprintf("%.1f", m_couponModel->beanPrice), QString::asprintf("%.1f", deduction));
        m_beanCouponInfoLabel->setFrame(0, 0, textSize(text, appFont(12)).width(), kCellHeight);
        m_beanCouponInfoLabel->setText(text);
    } else {
        m_beanCouponInfoLabel->setText(localized("StringPurchaseNotUsingCoupon"));
    }
    adjustBeanCouponLabelRight();
}

// A coupon whose id is kNone is a placeholder for using none. For a single chapter outside a batch
// it brings up the tag with the coupon count; for ten chapters the tag stays hidden and only the
// text says that none is used. A real coupon hides the tag and shows its deduction. A null coupon
// is no placeholder, but updateInfoValueWithLowPrice still writes the text for none.
void PLVBatchBuyBeanCouponInfoCell::configCellWithModel(const BeanCouponPtr& coupon, qint64 chapterCount,
                                                        bool hasCoupon, bool isBatchBuy, int purType,
                                                        int beanCouponCount, double price) {
    m_couponModel = coupon;
    m_beanCouponCount = beanCouponCount;
    // Cleared on each call, or a row that showed the count before would keep that tag's tint and
    // width.
    m_isShowBeanCouponCount = false;
    if (!hasCoupon) {
        configAllowCouponLabelWithState(BeanCellCouponState::NoCoupon);
        setBeanAllowStateLabelColors();
        return showNotUsing();
    }
    const bool placeholder = coupon && coupon->beanId == CouponId::kNone;
    if (placeholder && purType == kChapterPurchase && chapterCount == 1 && !isBatchBuy) {
        m_isShowBeanCouponCount = true;
        configAllowCouponLabelWithState(BeanCellCouponState::NotApplied);
        updateInfoValueWithLowPrice(price);
        setBeanAllowStateLabelColors();
        return showNotUsing();
    }
    configAllowCouponLabelWithState(BeanCellCouponState::Applies);
    updateInfoValueWithLowPrice(price);
    setBeanAllowStateLabelColors();
    if (placeholder)
        showNotUsing();
}

// Stores the state even when the tag is hidden, because updateInfoValueWithLowPrice decides by it.
// Only the tag's text and visibility change here.
void PLVBatchBuyBeanCouponInfoCell::configAllowCouponLabelWithState(BeanCellCouponState state) {
    m_cellClickState = state;
    switch (state) {
    case BeanCellCouponState::NoCoupon:
        m_beanAllowStateLabel->setText(localized("StringPurchaseNoCouponToBeUsed"));
        break;
    case BeanCellCouponState::CannotBeUsed:
        m_beanAllowStateLabel->setText(localized("StringPurchaseCouponCannotBeUsed"));
        break;
    case BeanCellCouponState::NotApplied:
        m_beanAllowStateLabel->setText(countText());
        break;
    case BeanCellCouponState::Applies:
        m_beanAllowStateLabel->setHidden(true);
        // Returns early to skip the last line, which shows the tag for the other states. The old
        // text stays in the hidden tag.
        return;
    }
    m_beanAllowStateLabel->setHidden(false);
}

void PLVBatchBuyBeanCouponInfoCell::monthlyConfigCell(const BeanCouponPtr& coupon, bool hasCoupon) {
    m_couponModel = coupon;
    if (hasCoupon) {
        configAllowCouponLabelWithState(BeanCellCouponState::Applies);
        // A monthly purchase counts the coupon's full value as the deduction, so a coupon of 3
        // shows 3.0 twice. With a null coupon the 0 is never shown, as the text then says that
        // none is used.
        updateInfoValueWithLowPrice(coupon ? coupon->beanPrice : 0);
        return;
    }
    configAllowCouponLabelWithState(BeanCellCouponState::NoCoupon);
    showNotUsing();
}

// Leaves the stored coupon alone but changes the state, so updateInfoValueWithLowPrice shows no
// deduction until the row is configured again.
void PLVBatchBuyBeanCouponInfoCell::monthlyMoneyBuy() {
    configAllowCouponLabelWithState(BeanCellCouponState::CannotBeUsed);
    showNotUsing("StringMonthlyCanNotUsingCoupon");
}

} // namespace pelio
