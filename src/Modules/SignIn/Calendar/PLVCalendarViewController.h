#pragma once

#include "Modules/SignIn/Calendar/PLVCalendarViews.h"
#include "Modules/SignIn/Calendar/PLVMonthView.h"
#include "Platform/System/Clock.h"
#include "Platform/Ui/Button.h"
#include "Shared/Base/PLVUIViewController.h"

#include <functional>
#include <optional>

namespace pelio {

enum class PLVSignInCalendarStatus {
    Shown = 0,
    Failure = 1,
    LoginInvalid = 3,
    NoNetwork = 4,
};

// The month calendar of the sign-in game, laid over the game as a card: the days watered and missed, the year and
// month, the grid of days with their prizes, the month's gift bag and a close button under the card. One lives as long
// as the process and is built anew on every show, so a new month never stands under last month's weekdays. A tap on a
// prize day names the prize in a bubble, or opens the pop-up of an activity prize.
class PLVCalendarViewController : public PLVUIViewController {
public:
    using Completion = std::function<void(PLVSignInCalendarStatus)>;

    static PLVCalendarViewController& sharedInstance();

    // Reloads the month from the server, shows it and focuses the day: a day of the month is tapped 0.5 s after the
    // show, -1 only scrolls to today. Without a completion the calendar deals with a refused login itself: the login
    // screen opens, and after the login the month is loaded again.
    void showSignInCalendar(int day, Completion completion = {});
    // Shows the month as it is and plays the watering of a day made up with magic water.
    void supplementaryWater(int day, Completion completion = {});
    void hiddenCalendar();

    static bool isShowing() { return s_isShowing; }
    static void setIsShowing(bool showing) { s_isShowing = showing; }

    // Where the calendar goes: the game's screen once it is up; the root screen otherwise.
    std::function<ViewController*()> host;
    // The gift bag leads to the month's prize list; its button closes the calendar first.
    std::function<void()> giftListAction;
    // The pop-up of an activity prize. Without one, the activity's page opens at once.
    std::function<void(const PrizeEntityPtr&)> prizePopUp;
    // A day of the month has changed on the calendar (a made-up day is watered now), so that the game's own row of
    // days can follow it.
    std::function<void()> daysChanged;

    // For tests and the game: what is on screen now.
    PLVMonthView* monthView() const { return m_monthView; }
    PLVGiftBubble* bubble() const { return m_bubble; }
    View* card() const { return m_mainWindow; }
    Button* closeButton() const { return m_closeButton; }
    int firstDayinWeek() const { return m_firstDayinWeek; }

    // Opens an activity's page inside the app, the whole address kept.
    static void openActivityPage(const QString& url);

    // Escape closes the calendar, as its close button does.
    bool keyPressed(Qt::Key key) override;

protected:
    void loadView() override;

private:
    PLVCalendarViewController();

    void initCalendarMainView();
    void loginAgain();
    // False, with nothing shown, when there is nowhere to show it.
    bool showCalendar(std::function<void()> shown);
    void showAnimation(std::function<void()> completion);
    void dismissAnimation(std::function<void()> completion);
    void focusDay(int day);
    void fillDay(PLVCalendarCell& cell, int index);
    void didSelectItem(int item);
    void showPopUp(const PrizeEntityPtr& prize);
    void showBubble(const PrizeEntityPtr& prize, int item);
    void hideBubble();
    void supplementaryWaterdAnimation(int item);
    // Whether the plant model holds a month that fits its own date.
    bool hasUsableMonth() const;

    static bool s_isShowing;

    std::shared_ptr<PLVCalendarInfoModel> m_calendarInfoModel;
    int m_firstDayinWeek = 0;
    std::optional<int> m_supplementaryWaterdDay;
    bool m_isSupplementarying = false;
    QPointer<View> m_mainWindow;
    QPointer<PLVMonthView> m_monthView;
    QPointer<Button> m_closeButton;
    QPointer<PLVGiftBubble> m_bubble;
    QPointer<PLVWaterDaysView> m_hasWateredView;
    QPointer<PLVWaterDaysView> m_notWateredView;
    QRectF m_cardFrame;
    QRectF m_closeFrame;
    Timer m_fadeOutTimer;
    Timer m_focusTap;
};

// One ray of the burst round a day made up with magic water: a yellow dash that runs out to its tip and goes.
class PLVCalendarAnimLine : public View {
public:
    explicit PLVCalendarAnimLine(const QRectF& frame);
    void start();

private:
    QPointer<View> m_line1;
    QPointer<View> m_line2;
    double m_mainWidth;
};

} // namespace pelio
