#include "Modules/Recharge/PLVRechargeCell.h"

#include "Platform/System/Resources.h"
#include "Platform/Ui/Fonts.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/Pictures.h"

#include <numbers>

namespace pelio {

namespace {

constexpr double kMarkSide = 40;

} // namespace

PLVRechargeCell::PLVRechargeCell(const QRectF& frame) : Cell(frame) {
    m_priceLabel = add<Label>();
    m_priceLabel->setName("recharge.tile.price");
    m_priceLabel->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    m_priceLabel->setMinimumScale(0.6);
    m_shudouLabel = add<Label>();
    m_shudouLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_shudouLabel->setMinimumScale(0.7);
    m_discountMark = add<ImageView>();
    m_discountMarkLabel = add<Label>();
    m_discountMarkLabel->setFont(systemFont(9));
    m_discountMarkLabel->setAlignment(Qt::AlignCenter);
    m_discountMarkLabel->setRotation(std::numbers::pi / 4);
    applyColors();
}

void PLVRechargeCell::setDisplayMode(const PLVRechargeDisplayMode& mode) {
    m_displayMode = mode;
    applyColors();
}

void PLVRechargeCell::setDataForCell(const PelioPayProductModel& product) {
    m_rechargeItem = product;
    applyColors();
    setNeedsLayout();
}

void PLVRechargeCell::applyColors() {
    setBackgroundColor(m_displayMode.getColor("cellBackgroundColor", 1));
    m_discountMark->setImage(
        picture(m_displayMode.getImageName("discountMarkImage").value_or("recharge_icon_discount")));
    m_discountMarkLabel->setTextColor(m_displayMode.getColor("discountLabelTextColor", 1));
    m_discountMark->setHidden(hideDiscountMark());
    m_discountMarkLabel->setHidden(hideDiscountMark());
    if (!m_rechargeItem)
        return;

    const QColor green = m_displayMode.getColor("shudouLabelTextColor", 1);
    // The price large, its unit small, both in the accent.
    const QString price = m_rechargeItem->price;
    const QString yuan = localized("StringRechargeTileYuan");
    m_priceLabel->setText(price + yuan, {TextRun{0, price.size(), green, appFont(20)},
                                         TextRun{price.size(), yuan.size(), green, appFont(12)}});
    // The beans in grey, the extra message after them in the accent.
    const QString beans = m_rechargeItem->rechargeCount;
    const QString extra =
        m_rechargeItem->extraPriceMessage.isEmpty() ? QString() : " " + m_rechargeItem->extraPriceMessage;
    m_shudouLabel->setText(beans + extra,
                           {TextRun{0, beans.size(), m_displayMode.getColor("priceLabelTextColor", 1), appFont(12)},
                            TextRun{beans.size(), extra.size(), green, appFont(12)}});
    m_shudouLabel->setFont(appFont(12));
    m_discountMarkLabel->setText(m_rechargeItem->rechargeDisCount);
}

void PLVRechargeCell::layoutSubviews() {
    Cell::layoutSubviews();
    const double w = width();
    const double h = height();
    m_priceLabel->setFrame(8, 0, w - 16, h * 0.5 + 2);
    m_shudouLabel->setFrame(8, h * 0.5 + 6, w - 16, 16);
    m_discountMark->setFrame(w - kMarkSide, 0, kMarkSide, kMarkSide);
    // Along the diagonal of the corner.
    m_discountMarkLabel->setFrame(w - 33, 7, 40, 12);
}

} // namespace pelio
