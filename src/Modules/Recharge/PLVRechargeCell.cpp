/*
 * Builds, colours, fills and lays out one tile. The views are made once and kept; a new product
 * only changes their texts, after which placeSubviews measures the labels and works out every
 * position again. Colours have to arrive before the product, because the beans line takes its
 * colours from the stored display mode while its text is being put together. Price and beans live
 * inside one view that the touch handlers scale, while the discount mark and its label hang on the
 * tile itself and so stay still.
 */
#include "Modules/Recharge/PLVRechargeCell.h"

#include "Platform/System/Resources.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/Pictures.h"
#include "Shared/Pop/PLVPopUitl.h"

#include <algorithm>
#include <numbers>

namespace pelio {
namespace {

constexpr double kMarkSide = 40;
constexpr QSizeF kMarkLabelSize{56, 26};
constexpr double kPriceSize = 20;
constexpr double kSmallSize = 12;
// Between the line of beans and the sides of its tile.
constexpr double kBeansMargin = 4;

// The runs count characters of this very text, so the two must always be set together.
void apply(Label* label, const StyledText& text) {
    label->setText(text.text, text.runs);
}

} // namespace

PLVRechargeCell::PLVRechargeCell(const QRectF& frame) : Cell(frame) {
    m_animationView = add<View>();

    m_discountMark = add<ImageView>();
    m_discountMark->setName("recharge.tile.mark");

    m_discountMarkLabel = add<Label>(QRectF(QPointF(), kMarkLabelSize), " ", systemFont(9), Qt::black, Qt::AlignCenter);
    m_discountMarkLabel->setName("recharge.tile.discount");
    m_discountMarkLabel->setRotation(std::numbers::pi / 4);

    m_rechargeShudouView = m_animationView->add<View>();
    m_rechargeShudouLabel =
        m_rechargeShudouView->add<Label>(QRectF(), " ", systemFont(kPriceSize), Qt::black, Qt::AlignCenter);
    m_rechargeShudouLabel->setName("recharge.tile.price");
    m_rechargeShudouLabel->setMinimumScale(0.5);
    m_shudouLabel = m_rechargeShudouView->add<Label>(QRectF(), "", systemFont(kSmallSize), Qt::black);

    m_rechagePriceLabel =
        m_animationView->add<Label>(QRectF(), " ", systemFont(kSmallSize), Qt::black, Qt::AlignCenter);
    m_rechagePriceLabel->setName("recharge.tile.beans");
    m_rechagePriceLabel->setMinimumScale(0.7);
    placeSubviews();
}

// The grid gives a tile its size when it places it, which may be after the tile was made.
void PLVRechargeCell::layoutSubviews() {
    Cell::layoutSubviews();
    // placeSubviews records the size it worked with, so a layout pass at an unchanged size costs
    // nothing.
    if (size() != m_placedSize)
        placeSubviews();
}

// The texts must be set before this runs, since sizeToFit measures them. Vertical positions build
// on each other: the upper half first, then the price, then the label after it, then the beans.
void PLVRechargeCell::placeSubviews() {
    m_placedSize = size();
    const double width = m_placedSize.width();
    const double height = m_placedSize.height();
    m_animationView->setFrame(0, 0, width, height);
    m_discountMark->setFrame(width - kMarkSide, 0, kMarkSide, kMarkSide);
    // The label starts just left of the corner and runs beyond the tile, so that the turned text sits on the band.
    m_discountMarkLabel->setRotation(0);
    // The frame is set while the label is unturned, so it means the plain 56 by 26 box. In a tile
    // 100 wide the mark starts at x 60 and the label at 58, ending at 114, which is 14 past the
    // edge.
    m_discountMarkLabel->setFrame(QRectF(QPointF(m_discountMark->x() - 2, m_discountMark->y() + 1), kMarkLabelSize));
    m_discountMarkLabel->setRotation(std::numbers::pi / 4);
    m_rechargeShudouView->setFrame(0, 0, width, height * 0.5);

    m_rechargeShudouLabel->sizeToFit();
    // The bottom of the price lands 2 below the upper half: with a half of 40 and a label of 24
    // the centre is 30 and the bottom 42.
    m_rechargeShudouLabel->setCenterY(m_rechargeShudouView->height() - m_rechargeShudouLabel->height() / 2 + 2);
    m_shudouLabel->sizeToFit();
    // Reads the bottom of the price, so it has to follow the line that places it.
    m_shudouLabel->setY(m_rechargeShudouLabel->bottom() - m_shudouLabel->height() - 2);
    m_rechagePriceLabel->sizeToFit();
    // A long line of beans and gift shrinks to the tile rather than run over its edges.
    m_rechagePriceLabel->setWidth(std::min(m_rechagePriceLabel->width(), width - 2 * kBeansMargin));
    // The top of the beans line lies 4 below the upper half, which leaves 2 between it and the
    // bottom of the price.
    m_rechagePriceLabel->setCenterY(m_rechargeShudouView->bottom() + 4 + m_rechagePriceLabel->height() / 2);

    // The price and the (empty) label after it are centred together across the tile.
    const double left = (width - (m_rechargeShudouLabel->width() + m_shudouLabel->width())) * 0.5;
    // With a tile of 100, a price 50 wide and nothing after it, this gives 25 on both sides.
    m_rechargeShudouLabel->setX(left);
    m_shudouLabel->setX(left + m_rechargeShudouLabel->width());
    m_rechagePriceLabel->setCenterX(m_rechargeShudouView->center().x());
}

// The price takes its colour straight from the label, as its runs name only fonts. The beans line
// has a colour in each run, so it follows the new mode at the next setDataForCell.
void PLVRechargeCell::setDisplayMode(const PLVBaseDisplayMode& mode) {
    m_displayMode = mode;
    setBackgroundColor(mode.getColor("cellBackgroundColor", 1));
    m_discountMarkLabel->setTextColor(mode.getColor("discountLabelTextColor", 1));
    m_rechargeShudouLabel->setTextColor(mode.getColor("shudouLabelTextColor", 1));
    m_shudouLabel->setTextColor(mode.getColor("shudouLabelTextColor", 1));
    if (const std::optional<QString> mark = mode.getImageName("discountMarkImage"))
        m_discountMark->setImage(picture(*mark));
}

// The product is stored first because hideDiscountMark reads it. The layout comes after the texts,
// whose widths it needs.
void PLVRechargeCell::setDataForCell(const PelioPayProductModel& product) {
    m_rechargeItem = product;
    apply(m_rechargeShudouLabel, assembleAttributeTextForPrice(product.price));
    m_discountMarkLabel->setText(product.rechargeDisCount);
    apply(m_rechagePriceLabel, assembleAttributeTextForShudou(product.rechargeCount + ' ', product.extraPriceMessage));
    placeSubviews();

    // Set for each product, shown or hidden, because a reused tile still carries the state of the
    // one before.
    m_discountMarkLabel->setHidden(hideDiscountMark());
    m_discountMark->setHidden(hideDiscountMark());
}

bool PLVRechargeCell::hideDiscountMark() const {
    return !m_rechargeItem || m_rechargeItem->rechargeDisCount.isEmpty();
}

// For a price of "30" the first run covers characters 0 and 1 in the large size, and the second
// starts at 2 and takes the space and the currency in the small one.
StyledText PLVRechargeCell::assembleAttributeTextForPrice(const QString& price) {
    StyledText text;
    text.text = price + ' ' + localized("StringRechargePageYuan");
    text.runs << TextRun{.start = 0, .length = price.size(), .font = appFont(kPriceSize)}
              << TextRun{.start = price.size(), .length = text.text.size() - price.size(), .font = appFont(kSmallSize)};
    return text;
}

StyledText PLVRechargeCell::assembleAttributeTextForShudou(const QString& beans,
                                                           const QString& extraPriceMessage) const {
    StyledText text;
    text.text = beans + extraPriceMessage;
    text.runs << TextRun{.start = 0,
                         .length = beans.size(),
                         .color = m_displayMode.getColor("priceLabelTextColor", 1),
                         .font = appFont(kSmallSize)};
    // Without a message the beans run already covers the whole text, and no empty run is added.
    if (!extraPriceMessage.isEmpty())
        text.runs << TextRun{.start = beans.size(),
                             .length = extraPriceMessage.size(),
                             .color = m_displayMode.getColor("shudouLabelTextColor", 1),
                             .font = appFont(kSmallSize)};
    return text;
}

// The running animation is removed first, so a quick press and release do not work on the scale at
// the same time.
void PLVRechargeCell::play(const Animation& animation) {
    m_animationView->removeAllAnimations();
    m_animationView->addAnimation(kAnimationKey, animation);
}

void PLVRechargeCell::touchBegan(const Touch& touch) {
    play(PLVPopUitl::PopAnimationScale94Animation());
    Cell::touchBegan(touch);
}

void PLVRechargeCell::touchCancelled(const Touch& touch) {
    play(PLVPopUitl::PopAnimationScaleDefaultAnimation());
    Cell::touchCancelled(touch);
}

void PLVRechargeCell::touchEnded(const Touch& touch) {
    play(PLVPopUitl::PopAnimationSpringOneAnimation());
    Cell::touchEnded(touch);
}

} // namespace pelio
