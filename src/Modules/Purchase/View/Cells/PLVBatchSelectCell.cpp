/*
 * Shows one choice in a list of chapter batches or of membership packages: a check mark, a name, a
 * small mark and the price. A row is first configured, which just stores its item and its place in
 * the list, then updated by the method of the same kind, which writes the texts, and coloured by
 * `adaptDisplayMode`, which also draws the separators from the stored place. Both kinds share
 * `placeMark`, which fits the mark between name and price. A second, taller row wraps the same
 * content between two headings.
 */
#include "Modules/Purchase/View/Cells/PLVBatchSelectCell.h"

#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "Modules/Purchase/PurchaseMoney.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/Pictures.h"
#include "Platform/Ui/Screen.h"
#include "Platform/Ui/StyledText.h"

#include <algorithm>
#include <cmath>

namespace pelio {
namespace {

constexpr double kMargin = 15;
// The check mark ends at 15 + 16 = 31, and the texts begin 15 points after it.
constexpr double kTextX = 46;
constexpr double kMarkHeight = 14;
constexpr double kMarkGap = 5;
// What the mark keeps clear of the price's text.
constexpr double kPriceGap = 8;

// Measured in the font the mark is drawn with, plus 6 points so that the text does not touch the
// rounded ends. The two sizes must change together.
double markWidth(const QString& text) {
    return textSize(text, appFont(9)).width() + 6;
}

} // namespace

PLVBatchSelectCell::PLVBatchSelectCell(DisplayModePtr displayMode)
    : PLVBuyBaseCell(std::move(displayMode)), m_beanUnit(localized("StringPurchaseUnitBookBean")),
      m_yuanUnit(localized("StringMonthlyUnitYuan")) {
    const double width = screenWidth();
    setHeight(kCellHeight);
    m_bgView = contentView()->add<View>(QRectF(0, 0, width, kCellHeight));

    m_checkedImageView = m_bgView->add<ImageView>(QRectF(kMargin, 16, 16, 16), picture("batch_selected"));
    m_priceLabel = m_bgView->add<Label>(QRectF(kMargin, 18, width - 2 * kMargin, 12));
    m_priceLabel->setAlignment(Qt::AlignRight);
    m_priceLabel->setFont(appFont(12));
    m_chapterCountLabel = m_bgView->add<Label>(QRectF(kTextX, 17, width - 2 * kMargin, 14));
    m_chapterCountLabel->setFont(appFont(12));

    const QString mark = localized("StringPurchaseBatchCellDisCount");
    m_discountButton = m_bgView->add<Button>(QRectF(106, 17, markWidth(mark), kMarkHeight));
    m_discountButton->setTitle(mark);
    m_discountButton->setFont(appFont(9));
    // The button serves as a label with a background; it must not take taps meant for the row.
    m_discountButton->setUserInteractionEnabled(false);
    m_discountButton->setCornerRadius(3);
    m_discountButton->setClipsToBounds(true);

    m_topLineView = m_bgView->add<View>(QRectF(kTextX, 0, width - kTextX, sepLineWidth()));
    m_bottomLineView =
        m_bgView->add<View>(QRectF(kTextX, kCellHeight - sepLineWidth(), width - kTextX, sepLineWidth()));
    // No item is set yet, so this hides the texts, the mark and the check until the row is
    // configured.
    updateViewWithConfig();
}

// Stores the row's state and draws nothing; `updateViewWithConfig` and `adaptDisplayMode` have to
// follow.
void PLVBatchSelectCell::configureWithIndex(qsizetype index, const QList<BatchItemPtr>& items, qint64 selectedIndex,
                                            bool hasMatched) {
    setWidth(screenWidth());
    // `value` gives a null item for an index outside the list, and the row then shows up empty.
    item = items.value(index);
    // The choice is compared with the item's own index, not with its place in the list.
    isChosen = item && item->index == selectedIndex;
    // A matched item in row 0 stands apart from the list, so it is both top and bottom, and the
    // list proper begins at row 1. With four items and a match, rows 0 and 1 are tops and rows 0
    // and 3 are bottoms.
    isTop = index == 0 || (hasMatched && index == 1);
    isBottom = index + 1 == items.size() || (hasMatched && index == 0);
}

void PLVBatchSelectCell::configureMonthlyWithIndex(qsizetype index, const QList<MonthlyItemPtr>& packages,
                                                   qint64 selectedIndex) {
    setWidth(screenWidth());
    itemMonthly = packages.value(index);
    isChosen = itemMonthly && itemMonthly->index == selectedIndex;
    isTop = index == 0;
    isBottom = index + 1 == packages.size();
}

void PLVBatchSelectCell::updateViewWithConfig() {
    // Read again on each update, because `miguMode` may have changed since the row was built.
    m_beanUnit = localized(miguMode ? "StringMiguPurchaseUnitBookBean" : "StringPurchaseUnitBookBean");
    if (!item) {
        for (View* part :
             std::initializer_list<View*>{m_chapterCountLabel, m_discountButton, m_priceLabel, m_checkedImageView})
            part->setHidden(true);
        return;
    }
    m_checkedImageView->setHidden(!isChosen);
    m_chapterCountLabel->setHidden(false);
    m_priceLabel->setHidden(false);

    QString left;
    // Asked before the type, so a single chapter that is also all that remains is still named as
    // the current chapter.
    if (item->index == BatchIndex::kSingleChapter)
        left = localized("StringPurchaseCurrentChapter");
    else if (item->type == PLVBatchItemModel::kTypeAllRemaining)
        left = localized("StringPurchaseBatchCellLastAll");
    else
        left = localized("StringPurchaseNextXChapterPrefix") + QString::number(item->chapterCount) +
               localized("StringPurchaseNextXChapterSuffix");
    m_chapterCountLabel->setText(left);
    // A price of 12.5 is written as 12.50 in `miguMode` and as 12.5 otherwise.
    m_priceLabel->setText(
        PurchaseMoney::amountText(QString::asprintf(miguMode ? "%.2f" : "%.1f", item->curPrice), m_beanUnit));

    // The discount is a percentage of the price still to be paid, shown in tenths: 85 is passed on
    // as 8.5. Values outside 1 to 99 mean no mark.
    if (item->discount < 1 || item->discount >= 100) {
        m_discountButton->setHidden(true);
    } else {
        QString mark = PurchaseMoney::discountMark(static_cast<double>(item->discount) * 0.1);
        // The item does not keep its offer alive. Once the offer is gone, the mark shows the plain
        // discount.
        const auto offer = item->refModel.lock();
        if (offer && offer->hasMonthlyDis() && PLVAppInfoManager::sharedInstance().supportMonthly())
            mark += localized("StringMonthlyBuyDiscountBrac");
        m_discountButton->setTitle(mark);
        m_discountButton->setHidden(false);
        m_discountButton->setWidth(markWidth(mark));
    }
    placeMark(left);
}

void PLVBatchSelectCell::updateMonthlyViewWithConfig() {
    if (!itemMonthly) {
        for (View* part :
             std::initializer_list<View*>{m_chapterCountLabel, m_discountButton, m_priceLabel, m_checkedImageView})
            part->setHidden(true);
        return;
    }
    m_checkedImageView->setHidden(!isChosen);
    m_chapterCountLabel->setHidden(false);
    m_priceLabel->setHidden(false);
    const QString left =
        PurchaseMoney::amountText(QString::number(itemMonthly->month), localized("StringMonthlyOpenMonthCountTip"));
    m_chapterCountLabel->setText(left);
    // The price as the package states it, never rounded: 19.99 stays 19.99.
    m_priceLabel->setText(PurchaseMoney::shortestDecimal(itemMonthly->money) + ' ' + m_yuanUnit);

    QString gift;
    if (itemMonthly->hasGift()) {
        // A given type that is neither days nor beans is worded as a coupon.
        const char* unit = itemMonthly->givenType == MonthlyGift::kDays    ? "StringMonthlyGivenDayCount"
                           : itemMonthly->givenType == MonthlyGift::kBeans ? "StringPurchaseUnitBookBean"
                                                                           : "StringMoreTabBeanCoupon";
        gift = localized("StringMonthlyGiftPrefix") +
               PurchaseMoney::amountText(QString::number(itemMonthly->givenAmount), localized(unit));
    }
    m_discountButton->setHidden(gift.isEmpty());
    if (!gift.isEmpty()) {
        m_discountButton->setTitle(gift);
        m_discountButton->setWidth(markWidth(gift));
    }
    placeMark(left);
}

// Expects the price text and the mark's title, width and visibility to be final, since it measures
// them all. Call it last in an update.
void PLVBatchSelectCell::placeMark(const QString& left) {
    const QFont font = appFont(12);
    const double full = screenWidth() - 2 * kMargin;
    double nameWidth = textSize(left, font).width();
    if (!m_discountButton->isHidden()) {
        const double priceLeft = kMargin + full - textSize(m_priceLabel->text(), font).width();
        // On a screen 375 wide with a price text of 60, the price begins at 300; a mark of 30
        // leaves 300 - 8 - 30 - 5 - 46 = 211 for the name. A longer name is cut to that, and the
        // mark then runs from 262 to 292.
        const double room = priceLeft - kPriceGap - m_discountButton->width() - kMarkGap - kTextX;
        // Where price and mark leave no room at all, the name's width stops at 0 and does not go
        // negative.
        nameWidth = std::max(0.0, std::min(nameWidth, room));
    }
    // Without a mark the name may run up to the price; with one it ends where the mark begins.
    m_chapterCountLabel->setWidth(m_discountButton->isHidden() ? full : std::ceil(nameWidth));
    m_discountButton->setX(kTextX + std::ceil(nameWidth) + kMarkGap);
}

// Each row draws its own bottom line, which also divides it from the next, so a top line is needed
// just where a group begins. Lines at the ends of a group span the screen; those between rows
// start at the text.
void PLVBatchSelectCell::configureSeparateLine() {
    const double line = sepLineWidth();
    const double width = screenWidth();
    m_topLineView->setHidden(!isTop);
    if (isTop) {
        m_topLineView->setFrame(0, 0, width, line);
        m_topLineView->setBackgroundColor(color("batchCellTopBottomSepratorLine"));
    }
    m_bottomLineView->setHidden(false);
    if (isBottom) {
        m_bottomLineView->setFrame(0, kCellHeight - line, width, line);
        m_bottomLineView->setBackgroundColor(color("batchCellTopBottomSepratorLine"));
    } else {
        m_bottomLineView->setFrame(kTextX, kCellHeight - line, width - kTextX, line);
        m_bottomLineView->setBackgroundColor(color("batchCellSepratorLine"));
    }
}

void PLVBatchSelectCell::adaptDisplayMode(const DisplayModePtr& mode) {
    // The mode has to be set first: the night check below asks for it, and the separators are
    // coloured under it too.
    setDisplayMode(mode);
    m_chapterCountLabel->setTextColor(color("batchCellChapterCountText"));
    m_priceLabel->setTextColor(color("batchCellPriceText"));
    setBackgroundColor(color("batchViewBackground"));
    m_bgView->setBackgroundColor(color("batchCellBackground"));
    configureSeparateLine();
    if (displayMode()->isNight()) {
        m_discountButton->setTitleColor(color("batchCellDiscountText", 0.5));
        // Background and border are set in both modes, since a row that changes mode must lose the
        // fill or the outline it had before.
        m_discountButton->setBackgroundColor(Qt::transparent);
        m_discountButton->setBorder(markBorderWidth(), color("batchCellDiscountMark", 0.5));
    } else {
        m_discountButton->setTitleColor(color("batchCellDiscountText"));
        m_discountButton->setBackgroundColor(color("batchCellDiscountMark"));
        m_discountButton->setBorder(0, Qt::transparent);
    }
}

// The base constructor has already built the whole row at its own height; this one raises the
// height and puts a heading above and below the content.
PLVMatchedBatchSelectCell::PLVMatchedBatchSelectCell(DisplayModePtr displayMode)
    : PLVBatchSelectCell(std::move(displayMode)) {
    const double width = screenWidth();
    setHeight(kCellHeight);
    m_titleLabel = contentView()->add<Label>(
        QRectF(kMargin, 0, width, 12), localized("StringPurchaseSelectBatchItemRecommend"), appFont(12), Qt::black);
    m_titleLabel2 = contentView()->add<Label>(QRectF(kMargin, 103, width, 12),
                                              localized("StringPurchaseSelectBatchItemList"), appFont(12), Qt::black);
    // Check mark, texts and separators are children of this view, so they move down with it and
    // keep their own coordinates. The qualified name keeps it at the plain row's height.
    m_bgView->setFrame(0, 20, width, PLVBatchSelectCell::kCellHeight);
}

// The headings are black until this has run; the base call comes first because it sets the mode.
void PLVMatchedBatchSelectCell::adaptDisplayMode(const DisplayModePtr& mode) {
    PLVBatchSelectCell::adaptDisplayMode(mode);
    m_titleLabel->setTextColor(color("batchNoticeText"));
    m_titleLabel2->setTextColor(color("batchNoticeText"));
}

} // namespace pelio
