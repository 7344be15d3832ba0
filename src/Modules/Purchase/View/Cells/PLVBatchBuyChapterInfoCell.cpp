/*
 * Draws two rows of the purchase panel: a tall one with what is bought and its price, and a thin
 * one that offers a batch of chapters and spins while it is being bought. The tall row is set up
 * either for chapters or for months; `cellType` keeps that choice, so that a change of display
 * mode knows which texts to draw again. Values are stored in the public fields first and the texts
 * are then made from those fields. The layout runs downwards: the count's height is settled before
 * the price is hung below it.
 */
#include "Modules/Purchase/View/Cells/PLVBatchBuyChapterInfoCell.h"

#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/Screen.h"
#include "Platform/Ui/Spinner.h"

namespace pelio {
namespace {

constexpr double kMargin = 15;
// Left side of the book's edge picture, and so also the line on which the cover's right edge is
// pinned.
constexpr double kBookEdgeX = 55;
// The purchase type whose single item is named as the current chapter. With another type, or with
// none set, a single item is named as the whole book.
constexpr qint64 kChapterPurchase = 3;
constexpr QColor kPlainCover(0xd9, 0xcf, 0xc1);

// A text of up to three parts, each in its own size, all in one colour.
void setParts(Label* label, const QColor& color, std::initializer_list<std::pair<QString, double>> parts) {
    QString text;
    QList<TextRun> runs;
    for (const auto& [part, size] : parts) {
        // The run is recorded before its part is added, so the length so far is where it starts:
        // parts of 2 and 3 characters give runs at 0 and 2. An empty part gives a run of length 0.
        runs.append({.start = text.size(), .length = part.size(), .font = appFont(size)});
        text += part;
    }
    label->setTextColor(color);
    label->setText(text, runs);
}

} // namespace

// Builds the views for both forms; `setupBookPageCover` or `configCell` picks one later. The
// labels are placed from the bottom of the one above, so their order matters: the price starts at
// 24 + 28 + 12 = 64 and is moved by the first text.
PLVBatchBuyChapterInfoCell::PLVBatchBuyChapterInfoCell(DisplayModePtr displayMode)
    : PLVBuyBaseCell(std::move(displayMode)) {
    const double width = screenWidth();
    setHeight(kCellHeight);
    setClipsToBounds(true);

    m_chapterCountLabel = contentView()->add<Label>(QRectF(0, 24, width, 28));
    m_chapterCountLabel->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    m_chapterCountLabel->setFont(appFont(32));
    m_chapterCountLabel->setName("purchase.chapterCount");

    m_priceLabel = contentView()->add<Label>(QRectF(0, m_chapterCountLabel->bottom() + 12, width, 12));
    m_priceLabel->setAlignment(Qt::AlignCenter);
    m_priceLabel->setFont(appFont(12));
    m_priceLabel->setTextColor(color("cellRightLabelColor"));
    m_priceLabel->setName("purchase.chapterPrice");

    m_chaptersArrow = contentView()->add<ImageView>(pictureFor("cellMoreArrow"));
    m_chaptersArrow->setOrigin(
        {width - kMargin - m_chaptersArrow->width(), (kCellHeight - m_chaptersArrow->height()) / 2});
    m_chaptersArrow->setName("purchase.chapterArrow");

    m_bookCoverPage = contentView()->add<ImageView>(pictureFor("bookcoverEdgeImageName"));
    m_bookCoverPage->setOrigin({kBookEdgeX, (kCellHeight - m_bookCoverPage->height()) / 2});

    m_chapterTipLabel = contentView()->add<Label>(QRectF(0, m_priceLabel->bottom() + 8, 200, 14));
    m_chapterTipLabel->setAlignment(Qt::AlignCenter);
    m_chapterTipLabel->setCornerRadius(3);
    m_chapterTipLabel->setClipsToBounds(true);
    m_chapterTipLabel->setFont(appFont(9));
    m_chapterTipLabel->setHidden(true);
    setChapterTipLabelColors();

    // Its size comes from its picture, but its place depends on a cover that has been scaled and
    // turned, so it stays hidden until there is one.
    m_bookPageCoverShadeImageView =
        contentView()->add<ImageView>(QRectF({0, 0}, pointSize(pictureFor("bookcoverEdgeShadeImage"))));
    m_bookPageCoverShadeImageView->setHidden(true);
}

// A null item gives price 0 and no count, which is then drawn as a single item. A null cover
// leaves the row without book and gloss, but the texts are still drawn.
void PLVBatchBuyChapterInfoCell::setupBookPageCover(const BatchItemPtr& item, ImageView* cover,
                                                    std::optional<qint64> type, std::optional<qint64> recommended,
                                                    bool hasMonthlyDis) {
    cellType = buyReleatedCellType::batchBuy;
    model = item;
    // The same view may be handed in again: it then stays in the row and is merely posed anew. A
    // different one has to leave first, or two books would lie on top of each other.
    if (m_bookPageCoverImageView && m_bookPageCoverImageView != cover)
        m_bookPageCoverImageView->removeFromSuperview();
    m_bookPageCoverImageView = nullptr;
    if (cover) {
        // Measured untransformed; the turn is about the right edge, which meets the book's edge picture.
        cover->setTransform({});
        // Until its picture has come, the book shows as a plain one.
        cover->setBackgroundColor(kPlainCover);
        // The order counts from here: the turn completes the transform that the scaling wrote, and
        // the gloss is placed last because it is measured in the content view's coordinates, which
        // needs the cover to be in the row.
        m_bookPageCoverImageView = scaleBookCover(cover);
        rotationBookCover(cover);
        contentView()->addSubview(cover);
        bookCoverShadeHandle();
        // A cover added just now lies above the gloss, which has been in the row since it was
        // built.
        contentView()->bringSubviewToFront(m_bookPageCoverShadeImageView);
    }
    m_bookPageCoverShadeImageView->setHidden(!cover);
    priceValue = item ? item->curPrice : 0;
    chapterCount = item ? std::optional(item->chapterCount) : std::nullopt;
    purchaseType = type;
    recommondCount = recommended;
    userHasMonthlyDis = hasMonthlyDis;
    // This also reads `purchaseType` and `userHasMonthlyDis`, so it has to follow the assignments
    // above.
    updateChapterCountAndPrice(chapterCount.value_or(1), priceValue);
}

ImageView* PLVBatchBuyChapterInfoCell::scaleBookCover(ImageView* cover) const {
    // A cover laid out at 100 by 130 gets 0.5 both ways; one at 100 by 100 gets 0.5 and 0.65, so
    // it is stretched to the book's shape and not cropped. Width and height must not be zero.
    cover->setTransform({.scaleX = kBookSize.width() / cover->width(),
                         .scaleY = kBookSize.height() / cover->height(),
                         .perspective = kBookPerspective});
    return cover;
}

void PLVBatchBuyChapterInfoCell::rotationBookCover(ImageView* cover) const {
    // With the anchor in the middle of the right edge, the position says where that edge goes: x
    // 55, where the edge picture begins, and y 50, half the row's height. The turn leaves this
    // edge where it is.
    cover->setAnchorPoint({1, 0.5});
    cover->setPosition({m_bookCoverPage->x(), kCellHeight * 0.5});
    // The transform is read back and added to, so that the scale and perspective from
    // `scaleBookCover` survive.
    Transform pose = cover->transform();
    pose.rotationY = kBookTurn;
    cover->setTransform(pose);
}

void PLVBatchBuyChapterInfoCell::bookCoverShadeHandle() {
    if (!m_bookPageCoverImageView)
        return;
    // The gloss keeps its own size and lies on the book's upper right corner, as the book is seen turned away.
    const QRectF book = m_bookPageCoverImageView->convertTo(m_bookPageCoverImageView->bounds(), contentView());
    m_bookPageCoverShadeImageView->setOrigin({book.right() - m_bookPageCoverShadeImageView->width(), book.top()});
}

// The price argument is not used: the text is made from `priceValue`, so a new price must be
// stored there before the call, as `updatePrice` does.
void PLVBatchBuyChapterInfoCell::updateChapterCountAndPrice(qint64 count, double) {
    const QColor ink = color("chapterCountColor");
    if (count == 1) {
        const QString name =
            localized(purchaseType == kChapterPurchase ? "StringPurchaseCurrentChapter" : "StringPurchaseTheWholeBook");
        m_chapterCountUnit.clear();
        setParts(m_chapterCountLabel, ink, {{name, 20}, {m_chapterCountUnit, 20}});
        // The height moves the price line too: 24 + 20 + 12 puts it at 56 under a name, and 24 +
        // 32 + 12 at 68 under a number.
        m_chapterCountLabel->setHeight(20);
    } else {
        m_chapterCountUnit = localized("StringPurchaseNextXChapterSuffix");
        setParts(m_chapterCountLabel, ink,
                 {{localized("StringPurchaseNextXChapterPrefix"), 12},
                  {QString::number(chapterCount.value_or(count)), 32},
                  {m_chapterCountUnit, 12}});
        m_chapterCountLabel->setHeight(32);
    }
    m_chapterCountLabel->setCenterX(screenWidth() / 2);

    QString price = QString::asprintf("%.1f ", priceValue) + localized("StringPurchaseUnitBookBean");
    // The discount text needs both a user who has the monthly discount and an app that supports
    // the membership. If the text is empty, the space after it is left out as well.
    if (userHasMonthlyDis && PLVAppInfoManager::sharedInstance().supportMonthly()) {
        const QString discount = localized("StringMonthlyBuyDiscount");
        price = discount.isEmpty() ? price : discount + " " + price;
    }
    placePriceLine(price);
    m_chapterTipLabel->setHidden(true);
}

// The count label must have its final height before this runs, since the price is placed 12 points
// below its bottom.
void PLVBatchBuyChapterInfoCell::placePriceLine(const QString& text) {
    m_priceLabel->setText(text);
    m_priceLabel->setY(m_chapterCountLabel->bottom() + 12);
}

void PLVBatchBuyChapterInfoCell::updatePrice(double price) {
    priceValue = price;
    updateChapterCountAndPrice(chapterCount.value_or(1), priceValue);
}

// The sum is not part of the texts drawn here. The redraw goes through the virtual
// `updateChapterCountAndPrice`, where a subclass can make use of it.
void PLVBatchBuyChapterInfoCell::configTipWithSumPrice(double sum) {
    sumPrice = sum;
    updateChapterCountAndPrice(chapterCount.value_or(1), priceValue);
}

// Here `chapterCount` holds months. The edge picture and the tip leave the row, and
// `setupBookPageCover` does not put them back, so a row set up for months should stay a monthly
// one.
void PLVBatchBuyChapterInfoCell::configCell(double price, double priceEx, qint64 monthCount) {
    cellType = buyReleatedCellType::monthBuy;
    chapterCount = monthCount;
    priceValue = price;
    priceExValue = priceEx;
    m_bookCoverPage->removeFromSuperview();
    m_chapterTipLabel->removeFromSuperview();
    monthUpdateBuyCountAndPrice();
}

void PLVBatchBuyChapterInfoCell::monthUpdateBuyCountAndPrice() {
    // The count is followed by one space; a unit that brings its own space loses it here.
    m_chapterCountUnit = localized("StringMonthlyOpenMonthCountTip").trimmed();
    // An unset count shows as 0 here, while the chapter form treats it as 1.
    setParts(m_chapterCountLabel, color("chapterCountColor"),
             {{QString::number(chapterCount.value_or(0)) + " ", 32}, {m_chapterCountUnit, 12}});
    m_chapterCountLabel->setCenterX(screenWidth() / 2);
    m_chapterCountLabel->setHeight(32);
    // The yuan first, then the same price in beans in brackets: full-width ones in Chinese.
    placePriceLine(QString::asprintf("%.1f ", priceValue) + localized("StringMonthlyUnitYuan") +
                   localized("StringMonthlyPriceInBeans")
                       .arg(QString::asprintf("%.1f ", priceExValue) + localized("StringPurchaseUnitBookBean")));
}

// Both branches set text, border and background, so nothing of the other mode is left behind: the
// filled tag of the day becomes an outlined one at night.
void PLVBatchBuyChapterInfoCell::setChapterTipLabelColors() {
    if (displayMode()->isNight()) {
        m_chapterTipLabel->setTextColor(color("chapterRecommendTitleColor", 0.5));
        m_chapterTipLabel->setBorder(markBorderWidth(), color("chapterRecommendBackGroundColor", 0.5));
        m_chapterTipLabel->setBackgroundColor(Qt::transparent);
        return;
    }
    m_chapterTipLabel->setTextColor(color("chapterRecommendTitleColor"));
    m_chapterTipLabel->setBackgroundColor(color("chapterRecommendBackGroundColor"));
    m_chapterTipLabel->setBorder(0, Qt::transparent);
}

void PLVBatchBuyChapterInfoCell::adaptDisplayMode() {
    setBackgroundColor(color("cellBackgroundColor"));
    if (cellType == buyReleatedCellType::batchBuy) {
        // A table without these pictures leaves the ones shown.
        if (const QImage edge = pictureFor("bookcoverEdgeImageName"); !edge.isNull())
            m_bookCoverPage->setImage(edge);
        if (const QImage shade = pictureFor("bookcoverEdgeShadeImage"); !shade.isNull())
            m_bookPageCoverShadeImageView->setImage(shade);
        updateChapterCountAndPrice(chapterCount.value_or(1), priceValue);
    } else if (cellType == buyReleatedCellType::monthBuy) {
        monthUpdateBuyCountAndPrice();
    }
    m_priceLabel->setTextColor(color("cellRightLabelColor"));
    setChapterTipLabelColors();
    // In the monthly form the picture has left the row but is still reached through this pointer,
    // which therefore has to stay valid.
    m_bookCoverPage->setAlpha(displayMode()->isNight() ? 0.5 : 1);
}

PLVRecommentBuyTipCell::PLVRecommentBuyTipCell(DisplayModePtr displayMode) : PLVBuyBaseCell(std::move(displayMode)) {
    setHeight(kCellHeight);
    configSubViews();
}

// Laid out from right to left, each part placed by the one before: on a screen 375 wide with an
// arrow 8 wide, the arrow stands at 352, the buy text runs from 280 to 340 and the spinner from
// 268 to 280.
void PLVRecommentBuyTipCell::configSubViews() {
    const double width = screenWidth();
    setSelectionColor(Qt::transparent);
    m_tipLabel = contentView()->add<Label>(QRectF(kMargin, 0, width, kCellHeight));
    m_tipLabel->setFont(appFont(12));
    m_tipLabel->setName("purchase.fastBuyTip");

    const QImage arrow = pictureFor("cellMoreArrowWhite");
    const QSizeF arrowSize = pointSize(arrow);
    // Without an arrow the texts keep their places, as if it were there.
    const double arrowX = width - kMargin - (arrow.isNull() ? 8 : arrowSize.width());
    m_arrow = contentView()->add<ImageView>(
        QRectF(arrowX, (kCellHeight - arrowSize.height()) * 0.5, arrowSize.width(), arrowSize.height()), arrow);

    m_buyLabel =
        contentView()->add<Label>(QRectF(arrowX - 12 - 60, 0, 60, kCellHeight), localized("StringPurchaseConfirmToBuy"),
                                  appFont(12), Qt::white, Qt::AlignRight);
    m_buyLabel->setName("purchase.fastBuy");

    // The spinner takes the look of the mode the row is built in, and keeps it.
    m_waitingTip = contentView()->add<Spinner>(displayMode()->isNight() ? Spinner::Style::Gray : Spinner::Style::White);
    m_waitingTip->setFrame(m_buyLabel->x() - 12, 0, 12, 12);
    m_waitingTip->setCenterY(m_buyLabel->center().y());
    applyColors();
}

void PLVRecommentBuyTipCell::applyColors() {
    const bool night = displayMode()->isNight();
    const QColor ink = color("chapterRecommendTitleColor", night ? 0.5 : 1);
    m_tipLabel->setTextColor(ink);
    m_buyLabel->setTextColor(ink);
    setBackgroundColor(night ? Qt::transparent : color("chapterRecommendBackGroundColor"));
}

void PLVRecommentBuyTipCell::configCellChapters(qint64 count) {
    m_tipLabel->setText(localized("StringPruchaseFastBuyTip").arg(count));
}

// Text and spinner change together. A call with true needs a later one with false, also when the
// purchase fails, or the row goes on spinning.
void PLVRecommentBuyTipCell::updateTipState(bool buying) {
    m_buyLabel->setText(localized(buying ? "StringPurchaseIsBuying" : "StringPurchaseConfirmToBuy"));
    if (buying)
        m_waitingTip->startAnimating();
    else
        m_waitingTip->stopAnimating();
}

void PLVRecommentBuyTipCell::adaptDisplayMode() {
    // The new picture goes into the frame worked out when the row was built; nothing is laid out
    // again.
    const QImage arrow = pictureFor("cellMoreArrowWhite");
    if (!arrow.isNull())
        m_arrow->setImage(arrow);
    applyColors();
}

} // namespace pelio
