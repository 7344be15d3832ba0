#pragma once

#include "Modules/SignIn/Game/SignInDelegates.h"
#include "Modules/SignIn/Models/PLVCalendarInfoModel.h"
#include "Platform/Ui/Scene/SceneNode.h"

namespace pelio {

// One place of the five-day strip: a day's picture and number, a ring on today and a small state icon, or the button
// that opens the whole month.
class PLVCocosDayButton : public scene::ColorNode {
public:
    enum DateType { Today = 0, OtherDay = 1, MoreDays = 2 };
    static constexpr double kSide = 40;

    PLVCocosDayButton(int index, PLVCocosDayDelegate* delegate);

    void setDataForModel(const PLVCalendarDayModel& model, int type, int index);
    void moredayButtonClick();

    scene::ButtonNode* dayButton() const { return m_dayButton; }
    scene::Sprite* stateView() const { return m_stateView; }
    scene::Sprite* todayCycle() const { return m_todayCycle; }
    const PLVCalendarDayModel& dayModel() const { return m_dayModel; }
    int dateType() const { return m_dateType; }

private:
    scene::ButtonNode* m_dayButton;
    scene::Sprite* m_stateView;
    scene::Sprite* m_todayCycle;
    PLVCalendarDayModel m_dayModel;
    int m_dayIndex = 0;
    int m_dateType = OtherDay;
    PLVCocosDayDelegate* m_delegate;
};

// The row of days along the bottom of the game: five days around today and the more-days button after them.
class PLVCocosFiveDaysView : public scene::ColorNode {
public:
    explicit PLVCocosFiveDaysView(QSizeF size);

    // n days and the more-days button, spread evenly from 20 points in from either edge.
    void initDayButtons(int n, PLVCocosDayDelegate* delegate);
    // Shows the days, rings today and puts the more-days button right after the last day.
    void configViewWithDayModels(const QList<CalendarDayPtr>& days, double currentTime);
    static bool isToday(int day, double currentTime);

    const QList<PLVCocosDayButton*>& dayButtons() const { return m_dayButtons; }

private:
    QList<PLVCocosDayButton*> m_dayButtons;
};

} // namespace pelio
