#pragma once

#include "Modules/SignIn/Models/PLVCalendarInfoModel.h"
#include "Platform/Ui/Control.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Label.h"

#include <QPointer>

#include <optional>

namespace pelio {

// The cells of the sign-in month: weekday names, blanks before day 1, the days, and the legend under the grid. All
// stand on the card's colour.

enum class CalendarCellShowType {
    Waterd = 0,
    LoseWaterd = 1,
    NotWaterd = 2,
    GiftDate = 3,
    GiftDatePicked = 4,
    GiftAddUp = 5,
    GiftAddUpPicked = 6,
};

QColor calendarCardColor();

// One weekday name, a picture low in the cell; 1 to 7 name Monday to Sunday.
class PLVCalendarWeekHeaderCell : public View {
public:
    explicit PLVCalendarWeekHeaderCell(const QRectF& frame);
    void setDataForWeekDay(int weekDay);
    std::optional<int> weekDay() const { return m_weekDay; }
    ImageView* weekHeaderImageView() const { return m_weekHeaderImageView; }

private:
    QPointer<ImageView> m_weekHeaderImageView;
    std::optional<int> m_weekDay;
};

class PLVCalendarBlankCell : public View {
public:
    explicit PLVCalendarBlankCell(const QRectF& frame);
};

// One day: its number, watered or missed, its prize, and a mark on today. It gives way a little under the finger.
class PLVCalendarCell : public Control {
public:
    explicit PLVCalendarCell(const QRectF& frame);

    // `today` is the day of the month of the server's date. The seed day changes nothing in the cell.
    void setDataForCalendarModel(const CalendarDayPtr& model, int today, int seedDay = 0);

    std::optional<CalendarCellShowType> cellShowType() const { return m_showType; }
    const CalendarDayPtr& calendarModel() const { return m_model; }
    // The day that isGift() and prizeModel() speak of, without dressing the cell anew.
    void setCalendarModel(const CalendarDayPtr& model) { m_model = model; }
    // A prize look and at least one prize.
    bool isGift() const;
    // The first date prize of the day, else its last prize.
    PrizeEntityPtr prizeModel() const;

    Label* dayLabel() const { return m_dayLabel; }
    // Another label of the caller's to show the number in, once it stands in the cell.
    void setDayLabel(Label* label);
    ImageView* waterIcon() const { return m_waterIcon; }
    ImageView* giftIcon() const { return m_giftIcon; }
    ImageView* todayCover() const { return m_todayCover; }

private:
    QPointer<ImageView> m_todayCover;
    QPointer<Label> m_dayLabel;
    QPointer<ImageView> m_waterIcon;
    QPointer<ImageView> m_giftIcon;
    double m_todayCoverCenter = 0;
    std::optional<CalendarCellShowType> m_showType;
    CalendarDayPtr m_model;
};

// The legend of the two prize kinds, and the explanation under it.
class PLVCalendarBottomDescCell : public View {
public:
    explicit PLVCalendarBottomDescCell(const QRectF& frame);
    void setDataForDesc(const QString& text);
    Label* descLabel() const { return m_descLabel; }
    const QString& descMessage() const { return m_descMessage; }

private:
    QPointer<Label> m_descLabel;
    QString m_descMessage;
};

} // namespace pelio
