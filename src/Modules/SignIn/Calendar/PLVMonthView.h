#pragma once

#include "Modules/SignIn/Calendar/PLVCalendarCells.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/ScrollView.h"

#include <functional>

namespace pelio {

// The sign-in month as a grid: a row of weekday names, the days in weeks from Sunday after as many blanks as day 1 is
// late in its week, and the legend under them. Seven cells and six even gaps fill each row between 20-point margins,
// the last short row too; rows are 10 apart. The upper part of the header row stays above the visible area, and the
// row stays where it is when the days scroll up under it, so that a month scrolled to a late day still names its
// weekdays. While days are scrolled away above, a tab under the weekday row says which, and a tap on it brings the
// month's start back.
class PLVMonthView : public ScrollView {
public:
    static constexpr int kSectionHeader = 0;
    static constexpr int kSectionDays = 1;
    static constexpr int kSectionDesc = 2;
    static constexpr double kInset = 20;
    static constexpr double kLineGap = 10;
    static constexpr double kDescHeight = 320;

    explicit PLVMonthView(const QRectF& frame);

    double topInset() const { return m_topInset; }

    // Fills the grid anew. `fillDay` dresses the cell of a day, by its index in the month.
    void reload(int blanks, int dayCount, const QString& desc, std::function<void(PLVCalendarCell&, int)> fillDay);
    // Dresses one day again.
    void reloadDay(int dayIndex);

    int blanks() const { return m_blanks; }
    QSizeF itemSize(int section) const;
    // Where an item of a section stands in the content.
    QRectF itemFrame(int section, int item) const;
    // The cell of a day, by its item in the days section (blanks included); null for a blank.
    PLVCalendarCell* cellAtItem(int item) const;
    // Scrolls so that the item's cell is in view.
    void scrollToItem(int item);

    std::function<void(PLVCalendarCell&, int item)> onTapDay;

protected:
    void visibleRectChanged() override;

private:
    double sectionTop(int section) const;
    void pinWeekdays();
    void showHiddenDays();
    QRectF earlierDaysFrame(double pillWidth, double top) const;

    double m_topInset = 0;
    int m_blanks = 0;
    int m_dayCount = 0;
    QList<QPointer<PLVCalendarCell>> m_days;
    QPointer<View> m_weekdays; // the header row, over a strip of the card that hides the days passing under it
    QPointer<Button> m_earlierDays;
    std::function<void(PLVCalendarCell&, int)> m_fillDay;
};

} // namespace pelio
