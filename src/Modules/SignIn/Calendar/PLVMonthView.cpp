/*
 * Computes the place of every cell from the view's width, the number of blanks and the number of
 * days, and builds the cells from those frames in reload. Scrolling leads through
 * visibleRectChanged to pinWeekdays, which moves the weekday row and then has showHiddenDays
 * update the tab under it. An item counts the blanks and an index does not, so the two differ by
 * m_blanks throughout.
 */
#include "Modules/SignIn/Calendar/PLVMonthView.h"

#include "Platform/System/Resources.h"
#include "Platform/Ui/Fonts.h"
#include "Platform/Ui/Label.h"

#include <algorithm>
#include <cmath>

namespace pelio {
namespace {

constexpr int kWeek = 7;
// Sunday first; the names 1 to 7 are Monday to Sunday.
constexpr int kHeaderDays[kWeek] = {7, 1, 2, 3, 4, 5, 6};

constexpr double kEarlierDaysHeight = 18;
constexpr double kEarlierDaysPadding = 10;
constexpr double kEarlierDaysFontSize = 11;

// Rounds up to whole weeks: 35 items give 5 rows, 36 give 6 and none give 0.
int rowsOf(int items) {
    return (items + kWeek - 1) / kWeek;
}

} // namespace

PLVMonthView::PLVMonthView(const QRectF& frame) : ScrollView(frame) {
    setName("signIn.calendar.month");
    setBackgroundColor(calendarCardColor());
    setShowsScrollIndicator(false);
    // Three quarters of a seventh of the width: 350 wide gives 37.5, so a top inset of 27.5. It is
    // negated below, which makes m_topInset the resting scroll offset.
    const double unit = frame.width() / kWeek * 3 * 0.25;
    m_topInset = unit - 10;
    setContentInset(QMarginsF(0, -m_topInset, 0, 60));
}

QSizeF PLVMonthView::itemSize(int section) const {
    const double width = ScrollView::width();
    if (section == kSectionDesc)
        return {width - 2 * kInset, kDescHeight};
    // Only the width is rounded down; the height uses the exact quotient. At 350 wide a cell is 35
    // by about 47.6, and itemFrame spreads the lost fractions over the gaps.
    const double quotient = (width - 100) / kWeek;
    return {std::floor(quotient), quotient * 4 / 3};
}

double PLVMonthView::sectionTop(int section) const {
    const double row = itemSize(kSectionHeader).height();
    double top = kLineGap; // each section has a top inset of 10
    if (section >= kSectionDays)
        top += row + kLineGap;
    if (section >= kSectionDesc) {
        // Blanks take up room like days: 3 blanks and 31 days fill 5 rows. With no rows the max
        // keeps the gap count from going negative.
        const int rows = rowsOf(m_blanks + m_dayCount);
        top += rows * row + std::max(0, rows - 1) * kLineGap + kLineGap;
    }
    return top;
}

QRectF PLVMonthView::itemFrame(int section, int item) const {
    const QSizeF size = itemSize(section);
    if (section == kSectionDesc)
        return {QPointF(kInset, sectionTop(section)), size};
    const double gap = (width() - 2 * kInset - kWeek * size.width()) / (kWeek - 1);
    // With 3 blanks, day 5 is item 7, which lands in column 0 of the second row.
    const int column = item % kWeek;
    const int row = item / kWeek;
    return {QPointF(kInset + column * (size.width() + gap), sectionTop(section) + row * (size.height() + kLineGap)),
            size};
}

void PLVMonthView::reload(int blanks, int dayCount, const QString& desc,
                          std::function<void(PLVCalendarCell&, int)> fillDay) {
    discardSubviews();
    m_days.clear();
    // The counts and m_fillDay must be set before the cells are made, since the frames and
    // reloadDay read them.
    m_blanks = std::clamp(blanks, 0, kWeek - 1);
    m_dayCount = std::max(0, dayCount);
    m_fillDay = std::move(fillDay);

    for (int item = 0; item < m_blanks; ++item)
        add<PLVCalendarBlankCell>(itemFrame(kSectionDays, item));
    for (int index = 0; index < m_dayCount; ++index) {
        const int item = m_blanks + index;
        auto* cell = add<PLVCalendarCell>(itemFrame(kSectionDays, item));
        cell->setName(QString("signIn.calendar.day.%1").arg(index + 1));
        // onTapDay is looked up at the tap, so it may be set or replaced after the reload.
        cell->onClick([this, cell, item] {
            if (onTapDay)
                onTapDay(*cell, item);
        });
        // Appended before reloadDay, which finds the cell through this list.
        m_days.append(cell);
        reloadDay(index);
    }
    auto* bottom = add<PLVCalendarBottomDescCell>(itemFrame(kSectionDesc, 0));
    bottom->setDataForDesc(desc);

    // Added last, so that it lies over the days.
    const double stripHeight = sectionTop(kSectionDays);
    m_weekdays = add<View>(QRectF(0, 0, width(), stripHeight));
    m_weekdays->setName("signIn.calendar.weekdays");
    m_weekdays->setBackgroundColor(calendarCardColor());
    for (int item = 0; item < kWeek; ++item)
        m_weekdays->add<PLVCalendarWeekHeaderCell>(itemFrame(kSectionHeader, item))
            ->setDataForWeekDay(kHeaderDays[item]);
    m_earlierDays = add<Button>(QRectF(0, 0, 0, kEarlierDaysHeight));
    m_earlierDays->setName("signIn.calendar.earlier");
    m_earlierDays->setFont(appFont(kEarlierDaysFontSize));
    m_earlierDays->setTitleColor(Qt::white);
    m_earlierDays->setBackgroundColor(QColor(0, 0, 0, 90));
    m_earlierDays->setCornerRadius(kEarlierDaysHeight / 2);
    m_earlierDays->setHidden(true);
    m_earlierDays->onClick([this] { setContentOffset(QPointF(0, m_topInset), true); });
    setContentSize(QSizeF(width(), itemFrame(kSectionDesc, 0).bottom()));
    // The scroll offset is not reset here, so the new row has to be placed for the current one.
    pinWeekdays();
}

void PLVMonthView::visibleRectChanged() {
    pinWeekdays();
}

void PLVMonthView::pinWeekdays() {
    // At rest the content is scrolled by the top inset; the row keeps the place it has then.
    if (m_weekdays)
        m_weekdays->setY(std::max(0.0, contentOffset().y() - m_topInset));
    showHiddenDays();
}

// The days whose cells the weekday row covers, wholly or for the most part, are named on a tab astride the row's lower
// edge.
void PLVMonthView::showHiddenDays() {
    // Neither view exists until the first reload.
    if (!m_weekdays || !m_earlierDays)
        return;
    const double covered = m_weekdays->frame().bottom();
    int hidden = 0;
    // Days run downwards in order, so the last covered index gives the count. At 350 wide and an
    // offset of 60 the row ends at about 100, below the first week's centre at 91; with 3 blanks
    // that hides days 1 to 4.
    for (int index = 0; index < m_dayCount; ++index)
        if (itemFrame(kSectionDays, m_blanks + index).center().y() < covered)
            hidden = index + 1;
    m_earlierDays->setHidden(hidden == 0);
    if (hidden == 0)
        return;
    m_earlierDays->setTitle(localized("StringSigninCalendarEarlierDays").arg(hidden));
    const double textWidth = m_earlierDays->titleLabel()->sizeThatFits({width(), kEarlierDaysHeight}).width();
    const double pillWidth = std::ceil(textWidth) + 2 * kEarlierDaysPadding;
    m_earlierDays->setFrame(earlierDaysFrame(pillWidth, covered - kEarlierDaysHeight / 2));
    bringSubviewToFront(m_earlierDays);
}

// In the middle where it leaves every prize in sight, or else over the column nearest the middle that does: a prize
// is what the reader looks for in the month.
QRectF PLVMonthView::earlierDaysFrame(double pillWidth, double top) const {
    const auto coversPrize = [this](const QRectF& pill) {
        for (const QPointer<PLVCalendarCell>& day : m_days)
            if (day && day->isGift() && day->frame().intersects(pill))
                return true;
        return false;
    };
    // Never below 0, since std::clamp needs its upper bound to be no less than its lower one, even
    // for a pill wider than the view.
    const double maxLeft = std::max(0.0, width() - pillWidth);
    const QRectF middle((width() - pillWidth) / 2, top, pillWidth, kEarlierDaysHeight);
    if (!coversPrize(middle))
        return middle;
    // Tried from the middle outwards, left before right. The column serves as an item of the first
    // week, of which only the x matters; near the edges the pill is pushed back inside the view.
    for (const int column : {3, 2, 4, 1, 5, 0, 6}) {
        const double centre = itemFrame(kSectionDays, column).center().x();
        const QRectF pill(std::clamp(centre - pillWidth / 2, 0.0, maxLeft), top, pillWidth, kEarlierDaysHeight);
        if (!coversPrize(pill))
            return pill;
    }
    // Every place touches a prize, so the middle is as good as another.
    return middle;
}

// Takes the index, not the item: day 5 is 4. An index out of range, or a call before any reload,
// does nothing.
void PLVMonthView::reloadDay(int dayIndex) {
    if (dayIndex >= 0 && dayIndex < m_days.size() && m_days[dayIndex] && m_fillDay)
        m_fillDay(*m_days[dayIndex], dayIndex);
}

PLVCalendarCell* PLVMonthView::cellAtItem(int item) const {
    // A blank gives a negative index and so null: with 3 blanks, item 2 becomes -1 and item 3 is
    // day 1.
    const int index = item - m_blanks;
    return index >= 0 && index < m_days.size() ? m_days[index].data() : nullptr;
}

void PLVMonthView::scrollToItem(int item) {
    scrollRectToVisible(itemFrame(kSectionDays, item));
}

} // namespace pelio
