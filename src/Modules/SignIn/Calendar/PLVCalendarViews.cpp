/*
 * Builds the small views that stand around the month grid. Each constructor lays out its labels
 * and pictures from the frame it gets and leaves texts that depend on data empty; configView,
 * setDataForDate or configPrize fills those in later. The gift bag card has fixed texts and needs
 * no such call.
 */
#include "Modules/SignIn/Calendar/PLVCalendarViews.h"

#include "Platform/System/Resources.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/Pictures.h"

namespace pelio {
namespace {

constexpr qint64 kMostDays = 31;

QFont displayFont(double size) {
    return namedFont("FZMiaoWuS-R-GB", size);
}

} // namespace

PLVWaterDaysView::PLVWaterDaysView(const QRectF& frame) : View(frame) {
    const double w = frame.width();
    const double h = frame.height();
    // The number ends 5 points left of the middle and the unit starts 5 points right of it, so one
    // digit or two stand equally close to the unit.
    m_daysLabel = add<Label>(QRectF(0, h / 2 - 50, w / 2 - 5, 50), QString(), displayFont(60), Qt::white,
                             Qt::AlignRight | Qt::AlignVCenter);
    m_unitLabel = add<Label>(QRectF(w / 2 + 5, h / 2 - 50, w / 2, 50), localized("StringSigninDayUnit"), systemFont(23),
                             Qt::white, Qt::AlignLeft | Qt::AlignVCenter);
    m_hasWaterdLabel =
        add<Label>(QRectF(0, h / 2, w, 40), QString(), systemFont(14), colorWithHex(0xb5b1b0), Qt::AlignCenter);
}

// An empty optional shows as a blank too and, as it never equals 1, takes the plural unit. Orange
// is set here but white only in the constructor, so one instance keeps to one kind of count.
void PLVWaterDaysView::configView(std::optional<qint64> days, bool hasWaterd) {
    m_daysLabel->setText(days && *days >= 0 && *days <= kMostDays ? QString::number(*days) : QString(" "));
    // English says "1 day"; Chinese has one word for any count.
    m_unitLabel->setText(localized(days == 1 ? "StringSigninDayUnitOne" : "StringSigninDayUnit"));
    if (hasWaterd) {
        m_hasWaterdLabel->setText(localized("StringSigninCalendarWatered"));
    } else {
        m_hasWaterdLabel->setText(localized("StringSigninCalendarMissed"));
        m_daysLabel->setTextColor(colorWithHex(0xfd8a3d));
        m_unitLabel->setTextColor(colorWithHex(0xfd8a3d));
    }
}

PLVYearMonthView::PLVYearMonthView(const QRectF& frame) : View(frame) {
    add<ImageView>(bounds(), picture("calendar_year_month"));
    m_label = add<Label>(bounds(), QString(), appFont(12), Qt::white, Qt::AlignCenter);
    m_label->setName("signIn.calendar.yearMonth");
}

void PLVYearMonthView::setDataForDate(const QDateTime& date) {
    // The month is that of the device's time zone: 20:00 UTC on 31 January reads as February at
    // UTC+8.
    const QDate local = date.toLocalTime().date();
    m_label->setText(localized("StringSigninYearMonth").arg(local.year()).arg(local.month()));
}

PLVSignGiftBagView::PLVSignGiftBagView(const QRectF& frame) : View(frame) {
    const double w = frame.width();
    const double top = frame.height() / 2 - 27.5;
    auto* icon = add<ImageView>(QRectF(w / 2 - 70 - 50, top, 70, 55), picture("calendar_sign_giftbag_icon"));
    icon->setContentMode(ContentMode::AspectFit);
    const double x = icon->right() + 4;
    auto* title =
        add<Label>(QRectF(x, top + 14, w - x, 30), localized("StringSigninAllGiftBag"), appFont(15), Qt::white);
    // Fitted to its text first, because the description hangs 5 points under the title's bottom.
    title->sizeToFit();
    auto* desc = add<Label>(QRectF(x, title->bottom() + 5, w - x - 10, 30), localized("StringSigninAllGiftBagGetDesc"),
                            appFont(12), colorWithHex(0xaba6a5));
    desc->setMinimumScale(0.8);
    desc->setHeight(desc->sizeThatFits(QSizeF(w - x - 10, 30)).height());
}

PLVGiftBubble::PLVGiftBubble(const QRectF& frame) : View(frame) {
    setName("signIn.calendar.bubble");
    m_background = add<ImageView>(bounds());
    m_icon = add<ImageView>(QRectF(5, 5, 25, 25));
    m_icon->setContentMode(ContentMode::AspectFit);
    const double x = m_icon->right() + 5;
    m_label = add<Label>(QRectF(x, (frame.height() - 20) / 2, frame.width() - x, 20), QString(), displayFont(14),
                         colorWithHex(0x472e1e), Qt::AlignCenter);
}

void PLVGiftBubble::configPrize(const PrizeEntityPtr& prize, GiftBubbleMode mode) {
    m_prize = prize;
    m_background->setImage(
        picture(mode == GiftBubbleMode::Right ? "calendar_gift_bubble_right" : "calendar_gift_bubble_left"));
    m_icon->setImage(picture(prize ? prize->getPrizeImageName() : QString("calendar_prize_popup_default_giftbag")));
    // A prize without an address keeps the bundled picture.
    if (prize && !prize->imgUrl.isEmpty())
        m_icon->setImageUrl(prize->imgUrl, m_icon->image());
    m_label->setText(prize ? prize->comment : QString());
    // Widths follow the text in this order: label, background, then the bubble itself. With the
    // label at 35 and its text 60 wide, the bubble becomes 35 + 60 + 10 = 105 wide.
    m_label->sizeToFit();
    m_label->setCenterY(height() / 2);
    m_background->setWidth(m_label->right() + 10);
    setWidth(m_background->width());
}

} // namespace pelio
