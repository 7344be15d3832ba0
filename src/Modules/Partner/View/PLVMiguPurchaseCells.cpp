/*
 * Writes the partner purchase panel's amounts: the total on the bottom bar, the balance, the batch
 * row's price and the chapter row. The total, batch and chapter rows read values that their base
 * class holds, so those must be set before the drawing method runs; the balance row gets its
 * values as arguments. The amounts are all formatted by hundredthsText, so the rows round alike.
 */
#include "Modules/Partner/View/PLVMiguPurchaseCells.h"

#include "Modules/Partner/View/PLVMiguBuyButton.h"
#include "Modules/Purchase/PurchaseMoney.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Fonts.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/Screen.h"

namespace pelio {
namespace {

constexpr auto kUnit = "StringMiguPurchaseUnitBookBean";
constexpr double kRowHeight = PLVBatchBuyChapterInfoCell::kCellHeight;
constexpr double kTipHeight = 14;
constexpr double kPriceHeight = 12;
constexpr double kLineGap = 12;
constexpr double kTipGap = 8;
constexpr double kTipPadding = 6;
constexpr qint64 kChapterPurchase = 3;

// PurchaseMoney::hundredths decides the rounding and the format only places the point: 12
// hundredths give 0.12, and 500 give 5.00.
QString hundredthsText(double amount) {
    return QString::asprintf("%.2f", static_cast<double>(PurchaseMoney::hundredths(amount)) / 100);
}

} // namespace

// A virtual call made inside the base constructor reaches the base's configSumPriceLabel, not this
// class's, so the total has to be drawn again once the base is complete.
PLVMiguBuyBottomView::PLVMiguBuyBottomView(const QRectF& frame, DisplayModePtr displayMode)
    : PLVBuyBottomView(frame, std::move(displayMode), [](const QRectF& frame) { return new PLVMiguBuyButton(frame); }) {
    // The base drew its own total while it was being built.
    configSumPriceLabel();
}

void PLVMiguBuyBottomView::configSumPriceLabel() {
    const QString head = localized("StringPurchaseTotalBeans");
    const QString amount = hundredthsText(sumPriceValue) + ' ' + localized(kUnit);
    sumPriceLabel()->setFont(appFont(14));
    sumPriceLabel()->setText(
        head + amount,
        {{.start = 0, .length = head.size(), .color = displayMode()->getColor("cellLeftLabelColor", 1)},
         {.start = head.size(), .length = amount.size(), .color = displayMode()->getColor("sumPriceColor", 1)}});
}

// One comparison decides both the flag handed to the base and the text colour, so the two cannot
// disagree. The width is measured with the same font that the label gets; change one without the
// other and the frame no longer fits the text.
void PLVMiguBuyBalanceInfoCell::configCellWithBalance(double balance, double price) {
    const bool isShort = !PurchaseMoney::canAfford(balance, price);
    setBalance(balance, isShort);
    const QString text = PurchaseMoney::amountText(hundredthsText(balance), localized(kUnit));
    const QFont font = appFont(12);
    m_balanceInfoLabel->setFont(font);
    m_balanceInfoLabel->setFrame(0, m_sepline3->y(), textSize(text, font).width(), height());
    m_balanceInfoLabel->setText(text);
    placeBalanceText();
    m_balanceInfoLabel->setTextColor(color(isShort ? "noBeanTipBorderBackgroundColor" : "cellRightLabelColor"));
}

// The base goes first, so that a price it writes is replaced here. Without an item its result
// stands.
void PLVMiguBatchSelectCell::updateViewWithConfig() {
    PLVBatchSelectCell::updateViewWithConfig();
    if (item)
        priceLabel()->setText(PurchaseMoney::amountText(hundredthsText(item->curPrice), beanUnit()));
}

void PLVMiguBatchBuyChapterInfoCell::updateChapterCountAndPrice(qint64 count, double) {
    const double width = screenWidth();
    const QColor ink = color("chapterCountColor");
    const auto run = [](qsizetype start, const QString& part, double size) {
        return TextRun{.start = start, .length = part.size(), .font = appFont(size)};
    };
    double lineHeight = 0;
    // A count of 1 stands for a single chapter or for a whole book, and purchaseType tells which.
    if (count != 1) {
        const QString prefix = localized("StringPurchaseNextXChapterPrefix");
        const QString number = QString::number(chapterCount.value_or(count));
        const QString unit = localized("StringPurchaseNextXChapterSuffix");
        // Each run starts where the one before it ends: after a prefix of one character, the
        // number 10 starts at 1 and the unit at 3.
        m_chapterCountLabel->setText(prefix + number + unit, {run(0, prefix, 12), run(prefix.size(), number, 32),
                                                              run(prefix.size() + number.size(), unit, 12)});
        lineHeight = 32;
    } else {
        const QString name =
            localized(purchaseType == kChapterPurchase ? "StringPurchaseCurrentChapter" : "StringPurchaseTheWholeBook");
        m_chapterCountLabel->setText(name, {run(0, name, 20)});
        lineHeight = 20;
    }
    m_chapterCountLabel->setTextColor(ink);
    m_chapterCountLabel->setHeight(lineHeight);
    m_chapterCountLabel->setCenterX(width / 2);

    m_priceLabel->setText(hundredthsText(priceValue) + ' ' + localized(kUnit));
    m_priceLabel->setHeight(kPriceHeight);

    const QString tip = localized("StringMiguReaderBuyTip");
    m_chapterTipLabel->setText(tip);
    // The width follows the text in the label's own font, and has to be set before the label is
    // centred.
    m_chapterTipLabel->setWidth(textSize(tip, m_chapterTipLabel->font()).width() + kTipPadding);
    m_chapterTipLabel->setHeight(kTipHeight);
    m_chapterTipLabel->setCenterX(width / 2);
    m_chapterTipLabel->setHidden(false);

    // The three lines sit in the middle of the row.
    m_chapterCountLabel->setY((kRowHeight - lineHeight - kTipHeight - kLineGap - kTipGap - kPriceHeight) / 2);
    // Each line hangs from the bottom of the one above, so the heights set earlier and this order
    // both matter.
    m_priceLabel->setY(m_chapterCountLabel->bottom() + kLineGap);
    m_chapterTipLabel->setY(m_priceLabel->bottom() + kTipGap);
}

} // namespace pelio
