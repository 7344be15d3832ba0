/*
 * Draws the pieces of the sign-in month: weekday names, blanks, days and the legend. A day cell is
 * built once with its views in place and then dressed by setDataForCalendarModel, which boils the
 * day's state and prize down to one show type and sets picture, number colour and today's mark
 * from it. That type and the kept model are also what isGift and prizeModel answer from, so the
 * cell has to be dressed before a tap on it can lead to a prize.
 */
#include "Modules/SignIn/Calendar/PLVCalendarCells.h"

#include "Platform/System/Log.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Animation.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/Pictures.h"
#include "Shared/Pop/PLVPopUitl.h"

namespace pelio {
namespace {

constexpr const char* kTag = "SignIn/Calendar";
constexpr const char* kPressKey = "rechargeCellScaleAnim";
constexpr double kGiftIconSide = 35;
constexpr double kWaterIconHeight = 10;
constexpr double kWeekdayHeight = 10;
// How far today's mark moves down on a day that shows a water icon at its foot.
constexpr double kTodayDrop = 5;
const QColor kLegendColor(0xa9a4a3);

bool isGiftType(CalendarCellShowType type) {
    return type == CalendarCellShowType::GiftDate || type == CalendarCellShowType::GiftDatePicked ||
           type == CalendarCellShowType::GiftAddUp || type == CalendarCellShowType::GiftAddUpPicked;
}

// The default stands for GiftAddUpPicked, but types that are no prize would land there too. Ask
// isGift first, as setDataForCalendarModel does.
QString giftPictureOf(CalendarCellShowType type) {
    switch (type) {
    case CalendarCellShowType::GiftDate:
        return "calendar_gift_date_icon";
    case CalendarCellShowType::GiftDatePicked:
        return "calendar_gift_date_picked_icon";
    case CalendarCellShowType::GiftAddUp:
        return "calendar_gift_addup_icon";
    default:
        return "calendar_gift_addup_picked_icon";
    }
}

// Other states give an empty image, so dressing a cell again also takes off an icon it had before.
QImage waterPictureOf(int dayState) {
    if (dayState == PLVCalendarDayModel::Watered || dayState == PLVCalendarDayModel::WateredToo)
        return picture("calendar_waterd_icon");
    if (dayState == PLVCalendarDayModel::Missed)
        return picture("calendar_lose_waterd_icon");
    return {};
}

} // namespace

// One source for the colour: the calendar's gradients fade to and from it and would show an edge
// if the cells used another.
QColor calendarCardColor() {
    return colorWithHex(0x6d6461);
}

PLVCalendarWeekHeaderCell::PLVCalendarWeekHeaderCell(const QRectF& frame) : View(frame) {
    setBackgroundColor(calendarCardColor());
    // The names sit low in the header cell; the month view's negative top inset hides the space above them.
    m_weekHeaderImageView = add<ImageView>(QRectF(0, frame.height() - kWeekdayHeight, frame.width(), kWeekdayHeight));
    m_weekHeaderImageView->setContentMode(ContentMode::Center);
}

void PLVCalendarWeekHeaderCell::setDataForWeekDay(int weekDay) {
    m_weekDay = weekDay;
    m_weekHeaderImageView->setImage(picture(QString("calendar_weekday_%1").arg(weekDay)));
}

PLVCalendarBlankCell::PLVCalendarBlankCell(const QRectF& frame) : View(frame) {
    setBackgroundColor(calendarCardColor());
}

// The order of the add calls is the stacking order, with today's mark at the back and the prize in
// front. For a cell of 50 by 60, the mark is 55 square around (25, 30), the number fills y 5 to
// 55, the water icon y 50 to 60, and the prize is 35 square at (7.5, 12.5).
PLVCalendarCell::PLVCalendarCell(const QRectF& frame) : Control(frame) {
    const double w = frame.width();
    const double h = frame.height();
    setBackgroundColor(calendarCardColor());
    m_todayCover = add<ImageView>(QRectF(0, 0, w + 5, w + 5), picture("calendar_today"));
    m_todayCover->setCenter(QPointF(w / 2, h / 2));
    m_todayCover->setHidden(true);
    // The resting height is kept so that the drop is counted from it; dressing today's cell twice
    // moves the mark by 5, not by 10.
    m_todayCoverCenter = h / 2;
    m_dayLabel = add<Label>(QRectF(0, 0, w, w));
    m_dayLabel->setCenter(QPointF(w / 2, h / 2));
    m_dayLabel->setFont(systemFont(17));
    m_dayLabel->setAlignment(Qt::AlignCenter);
    m_dayLabel->setTextColor(Qt::white);
    m_waterIcon = add<ImageView>(QRectF(0, w, w, kWaterIconHeight));
    m_waterIcon->setContentMode(ContentMode::Center);
    m_giftIcon = add<ImageView>(QRectF((w - kGiftIconSide) / 2, (h - kGiftIconSide) / 2, kGiftIconSide, kGiftIconSide));
    m_giftIcon->setContentMode(ContentMode::Center);
    m_giftIcon->setHidden(true);

    // The number gives way under the finger, hidden or not, and springs back when let go.
    const auto press = [this](Animation animation) {
        // The label is looked up at the time of the press, so one given to setDayLabel is animated
        // as well. Earlier animations go first, so that a quick second press does not compete with
        // the spring of the first.
        m_dayLabel->removeAllAnimations();
        m_dayLabel->addAnimation(kPressKey, animation);
    };
    connect(this, &Control::touchDown, this, [press] { press(PLVPopUitl::PopAnimationScale94Animation()); });
    // A touch that is taken away returns to the default scale; letting go, inside or outside,
    // springs back.
    connect(this, &Control::touchWasCancelled, this,
            [press] { press(PLVPopUitl::PopAnimationScaleDefaultAnimation()); });
    connect(this, &Control::touchUpOutside, this, [press] { press(PLVPopUitl::PopAnimationSpringOneAnimation()); });
    onClick([press] { press(PLVPopUitl::PopAnimationSpringOneAnimation()); });
}

// Null is ignored, which keeps the present label in use. Only the pointer changes: the former
// label is not removed from the cell.
void PLVCalendarCell::setDayLabel(Label* label) {
    if (label)
        m_dayLabel = label;
}

void PLVCalendarCell::setDataForCalendarModel(const CalendarDayPtr& model, int today, int /*seedDay*/) {
    // Kept before the null check: without a day, isGift and prizeModel stop answering for the
    // previous one, though the look stays.
    m_model = model;
    if (!model)
        return;
    Log::debug(kTag, QString("%1 -- isToday = %2").arg(model->day).arg(today));

    switch (model->dayState) {
    case PLVCalendarDayModel::Watered:
    case PLVCalendarDayModel::WateredToo:
        m_showType = CalendarCellShowType::Waterd;
        break;
    case PLVCalendarDayModel::Missed:
        m_showType = CalendarCellShowType::LoseWaterd;
        break;
    case -2:
    case -1:
    case PLVCalendarDayModel::NoRecord:
        m_showType = CalendarCellShowType::NotWaterd;
        break;
    // A state not listed leaves the type as it was. In a new cell it is still unset, which gives a
    // white number.
    default:
        break;
    }
    // A prize replaces the watering type, yet the water icon still follows dayState. A watered day
    // with an AddUp prize and giftGetState -1 becomes GiftAddUpPicked and shows both pictures.
    if (model->gainTypeEnum == PLVWardListEntity::AddUp)
        m_showType =
            model->giftGetState == -1 ? CalendarCellShowType::GiftAddUpPicked : CalendarCellShowType::GiftAddUp;
    else if (model->gainTypeEnum == PLVWardListEntity::Date)
        m_showType = model->giftGetState == -1 ? CalendarCellShowType::GiftDatePicked : CalendarCellShowType::GiftDate;

    m_dayLabel->setText(QString::number(model->day));
    m_waterIcon->setImage(waterPictureOf(model->dayState));
    if (isGift()) {
        m_giftIcon->setImage(picture(giftPictureOf(*m_showType)));
        m_giftIcon->setHidden(false);
        m_dayLabel->setHidden(true);
    } else {
        // A prize type whose prize list is empty also comes here, and its number stays white.
        QColor color = Qt::white;
        if (m_showType == CalendarCellShowType::Waterd)
            color = colorWithHex(0xd1e58d);
        else if (m_showType == CalendarCellShowType::LoseWaterd)
            color = colorWithHex(0xff8e40);
        m_dayLabel->setTextColor(color);
        m_giftIcon->setHidden(true);
        m_dayLabel->setHidden(false);
    }

    const bool isToday = model->day == today;
    // On a prize day the type is no longer Waterd or LoseWaterd, so the mark stays centred.
    // Otherwise, in a cell 60 high, its centre goes from 30 to 35.
    m_todayCover->setHidden(!isToday);
    if (isToday && (m_showType == CalendarCellShowType::Waterd || m_showType == CalendarCellShowType::LoseWaterd))
        m_todayCover->setCenter(QPointF(m_todayCover->center().x(), m_todayCoverCenter + kTodayDrop));
}

// The type comes from the last dressing, while setCalendarModel can change the model alone, so the
// two may speak of different days.
bool PLVCalendarCell::isGift() const {
    return m_showType && isGiftType(*m_showType) && m_model && !m_model->prizeInfos.isEmpty();
}

// The order of the list decides: gain types "1", "2", "1" give the second entry, and "1", "1" give
// the last. An empty list or no model gives null.
PrizeEntityPtr PLVCalendarCell::prizeModel() const {
    if (!m_model || m_model->prizeInfos.isEmpty())
        return nullptr;
    // An entry that is no prize definition is skipped; standing last, it leaves the day without one.
    for (const PrizeEntityPtr& prize : m_model->prizeInfos)
        if (prize && prize->gainType == "2")
            return prize;
    return m_model->prizeInfos.last();
}

PLVCalendarBottomDescCell::PLVCalendarBottomDescCell(const QRectF& frame) : View(frame) {
    const double w = frame.width();
    auto* line = add<View>(QRectF(0, 0, w, 0.5));
    line->setBackgroundColor(kLegendColor);

    const double legendTop = 30.5;
    // An entry is 130 wide: the icon of 35, a gap of 5 and the text of 90. The two start 148
    // apart, which leaves 18 between them; on a width of 345 they begin at 24.5 and 172.5.
    const auto legend = [&](double x, const char* image, const char* text) {
        add<ImageView>(QRectF(x, legendTop, 35, 35), picture(image))->setContentMode(ContentMode::Center);
        auto* label = add<Label>(QRectF(x + 40, legendTop, 90, 35), localized(text), systemFont(14), kLegendColor);
        label->setMinimumScale(0.8);
    };
    legend(w / 2 - 148, "calendar_gift_addup_icon", "StringSigninCalendarAddUpLegend");
    legend(w / 2, "calendar_gift_date_icon", "StringSigninCalendarDateLegend");

    // Starts at 75.5, 10 below the legend. The height is provisional until setDataForDesc measures
    // the text.
    m_descLabel = add<Label>(QRectF(0, legendTop + 35 + 10, w, frame.height()));
    m_descLabel->setName("signIn.calendar.desc");
    m_descLabel->setFont(systemFont(14));
    m_descLabel->setTextColor(kLegendColor);
    m_descLabel->setNumberOfLines(0);
    m_descLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void PLVCalendarBottomDescCell::setDataForDesc(const QString& text) {
    m_descMessage = text;
    m_descLabel->setText(text);
    // Measured at the cell's width with no limit on height, so long text wraps instead of being
    // cut. Only the label is resized; the cell keeps its own frame.
    const QSizeF size = m_descLabel->sizeThatFits(QSizeF(width(), kUnbounded));
    m_descLabel->setSize(QSizeF(width(), size.height()));
}

} // namespace pelio
