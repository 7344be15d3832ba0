/*
 * Shows the sign-in month as a card over the host's screen. There are two ways in:
 * showSignInCalendar asks the server for the month and then brings a day into focus, while
 * supplementaryWater takes the month already held and plays the watering of a day made up for.
 * Both check the month with hasUsableMonth, build the views anew in initCalendarMainView and slide
 * them in through showCalendar; hiddenCalendar slides them out again. The plant model of
 * PLVSignInViewController supplies the date and the days, and state written to a day here stays in
 * that day's model.
 */
#include "Modules/SignIn/Calendar/PLVCalendarViewController.h"

#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Modules/SignIn/Controller/PLVSignInViewController.h"
#include "Modules/SignIn/Models/SignInDates.h"
#include "Platform/System/Log.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Animation.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/GradientView.h"
#include "Platform/Ui/Pictures.h"
#include "Platform/Ui/Screen.h"
#include "Shared/AppLinks.h"
#include "Shared/Navigator.h"

#include <QtMath>

namespace pelio {
namespace {

constexpr const char* kTag = "SignIn/Calendar";
constexpr int kShowEvent = 150038;
constexpr int kPrizeImageEvent = 150039;
constexpr int kPrizeUrlEvent = 150040;
constexpr double kCardTop = 50;
constexpr double kHeaderHeight = 140;
constexpr double kGiftBagHeight = 110;
constexpr Duration kBubbleTime = 3s;
constexpr Duration kFocusTapDelay = 500ms;
constexpr int kRays = 8;
constexpr QSizeF kBubbleSize(100, 40);

// A reference to the shared model, fetched anew at each use because a reply from the server may
// change what it holds.
PLVSignInPlantModel& plant() {
    return PLVSignInViewController::sharedInstance().signInPlantManager().getSignInPlantModel();
}

// Beyond this item the grid scrolls to bring a day into view; taller screens show more rows at once.
int scrollThreshold() {
    // The grid has seven items to a row, so these are the last items of the third, fourth and
    // first rows. On a height of 667 item 27 stays put and item 28, the first of the fifth row,
    // scrolls.
    const double height = screenBounds().height();
    return height == 568 ? 20 : height > 568 ? 27 : 6;
}

// The calendar's backdrop: touches that no control takes end here and leave the calendar open.
class CalendarBackdrop : public PLVUIView {
public:
    using PLVUIView::PLVUIView;

protected:
    void touchBegan(const Touch& touch) override {
        Log::debug(kTag, "日历背景被点击了，啥也不干");
        PLVUIView::touchBegan(touch);
    }
};

} // namespace

// Set when an opening starts and cleared by the time its animation has ended, or when it fails. It
// keeps two openings from overlapping and does not tell whether the card is on screen.
bool PLVCalendarViewController::s_isShowing = false;

PLVCalendarViewController& PLVCalendarViewController::sharedInstance() {
    static auto* calendar = [] {
        auto* controller = new PLVCalendarViewController;
        // Kept: the calendar is shown and hidden many times.
        controller->setParent(processOwner());
        return controller;
    }();
    return *calendar;
}

PLVCalendarViewController::PLVCalendarViewController() {
    // A function and not a pointer, so the root controller is looked up at each show and the host
    // can be replaced.
    host = [] { return port<Navigator>().rootViewController(); };
}

void PLVCalendarViewController::loadView() {
    setView(new CalendarBackdrop(screenBounds()));
}

// For a date in April the list needs exactly 30 entries; a list of 31 makes the month unusable.
// The callers depend on this before they read the first weekday or the days.
bool PLVCalendarViewController::hasUsableMonth() const {
    const PLVSignInPlantModel& model = plant();
    // A month whose length differs from that of the server's date, told in this zone, would put days under the wrong
    // weekdays or give today to another day.
    return model.calendarInfo && model.today.isValid() && !model.calendarInfo->days.isEmpty() &&
           model.calendarInfo->days.size() == SignInDates::monthLength(model.today);
}

void PLVCalendarViewController::showSignInCalendar(int day, Completion completion) {
    const auto finish = [completion](PLVSignInCalendarStatus status) {
        if (completion)
            completion(status);
    };
    if (!PLVNetWorkManager::isReachable())
        return finish(PLVSignInCalendarStatus::NoNetwork);
    // A second call during an opening counts as shown; its `day` is not focused.
    if (s_isShowing) {
        Log::debug(kTag, "当前有日历显示，啥也不干");
        return finish(PLVSignInCalendarStatus::Shown);
    }
    // Set before the request goes out, so that a second call is turned away while the reply is
    // still on its way.
    s_isShowing = true;
    // With a completion, the caller learns of the invalid login and deals with it; without one,
    // nobody else would, so the calendar asks for the login itself.
    const bool handlesLogin = !completion;
    PLVSignInViewController::sharedInstance().signInPlantManager().getBeanInfoWithCompletion(
        this, [this, day, finish, handlesLogin](const std::optional<QJsonObject>& reply) {
            // No reply leaves the state empty, which equals neither value below and so ends as
            // Failure.
            const std::optional<int> state = reply ? signInReplyState(*reply) : std::nullopt;
            if (state == static_cast<int>(SignInState::LoginInvalid)) {
                Log::debug(kTag, "身份验证失败");
                s_isShowing = false;
                if (handlesLogin)
                    loginAgain();
                return finish(PLVSignInCalendarStatus::LoginInvalid);
            }
            if (state != static_cast<int>(SignInState::Ok)) {
                s_isShowing = false;
                return finish(PLVSignInCalendarStatus::Failure);
            }
            if (!hasUsableMonth()) {
                Log::debug(kTag, "获取的数据有问题");
                s_isShowing = false;
                return finish(PLVSignInCalendarStatus::Failure);
            }
            reportClickThenEvent(kShowEvent, Stat::Click_SignIn_ShowCalendar, Stat::PageView_Server_SignIn);
            // Taken before the views are built, because initCalendarMainView reads the number of
            // days from it without a check.
            m_calendarInfoModel = plant().calendarInfo;
            initCalendarMainView();
            const bool shown = showCalendar([this, day, finish] {
                focusDay(day);
                s_isShowing = false;
                finish(PLVSignInCalendarStatus::Shown);
            });
            // showCalendar has already cleared the flag and will not run the callback, so the
            // failure is reported here.
            if (!shown)
                finish(PLVSignInCalendarStatus::Failure);
        });
}

// Unless the login was cancelled, this reads the month again but does not open the calendar.
void PLVCalendarViewController::loginAgain() {
    // After the login, of this user or another, the month is that user's.
    PLVUserManager::sharedInstance().autoCheckLoginOpt(
        LoginGateOptions(LoginGateOption::IdentityFailed) | LoginGateOption::ReportOtherUser, this,
        [](LoginGateOutcome outcome) {
            if (outcome != LoginGateOutcome::Cancelled)
                PLVSignInViewController::sharedInstance().signInPlantManager().getBeanInfoWithCompletion(nullptr, {});
        });
}

void PLVCalendarViewController::supplementaryWater(int day, Completion completion) {
    m_isSupplementarying = true;
    if (s_isShowing) {
        Log::debug(kTag, "当前有日历显示，啥也不干");
        if (completion)
            completion(PLVSignInCalendarStatus::Shown);
        return;
    }
    // No request is made here, so the month must already have been loaded by an earlier one.
    if (!hasUsableMonth()) {
        m_isSupplementarying = false;
        if (completion)
            completion(PLVSignInCalendarStatus::Failure);
        return;
    }
    Log::debug(kTag, "当前没有日历显示，开始show日历");
    s_isShowing = true;
    // Kept as an index from 0: day 12 becomes 11. It has to be set before the views are built,
    // since fillDay compares against it while the grid loads and draws that day as missed until
    // the animation turns it.
    m_supplementaryWaterdDay = day - 1;
    m_calendarInfoModel = plant().calendarInfo;
    initCalendarMainView();
    const bool shown = showCalendar([this, completion] {
        // The blanks before day 1 turn the index into a grid item: index 11 with two blanks is
        // item 13.
        if (m_supplementaryWaterdDay && *m_supplementaryWaterdDay >= 0)
            supplementaryWaterdAnimation(*m_supplementaryWaterdDay + m_firstDayinWeek);
        s_isShowing = false;
        if (completion) {
            // No index equals -1, so later fills leave the states of the days alone.
            m_supplementaryWaterdDay = -1;
            completion(PLVSignInCalendarStatus::Shown);
        }
    });
    s_isShowing = false;
    if (!shown) {
        m_isSupplementarying = false;
        if (completion)
            completion(PLVSignInCalendarStatus::Failure);
    }
}

// Nothing survives from an earlier show: the old views are discarded, and the bubble's pointer and
// timer go with them so that they cannot act on the new card.
void PLVCalendarViewController::initCalendarMainView() {
    View* root = view();
    root->discardSubviews();
    m_bubble = nullptr;
    m_fadeOutTimer.cancel();
    root->setBackgroundColor(colorWithHex(0x000000, 0.37));

    const PLVSignInPlantModel& model = plant();
    // Worked out on every show: the month may have changed since the last one.
    m_firstDayinWeek = SignInDates::weekdayOfFirstDay(model.today) - 1;

    // On a screen of 375 by 667 the card is 345 by 570 and the grid height `g` is 320. The card
    // runs from y 50 to 620, where the close button begins.
    const double screenW = screenBounds().width();
    const double screenH = screenBounds().height();
    const double w = screenW - 30;
    const double h = screenH - 97;
    const double g = h - 250;

    m_mainWindow = root->add<View>(QRectF(15, kCardTop, w, h));
    m_mainWindow->setName("signIn.calendar.card");
    m_mainWindow->add<ImageView>(m_mainWindow->bounds(), picture("calendar_background"));
    auto* header = m_mainWindow->add<View>(QRectF(0, 0, w, kHeaderHeight));
    m_hasWateredView = header->add<PLVWaterDaysView>(QRectF(0, 0, w / 2, kHeaderHeight));
    m_hasWateredView->setName("signIn.calendar.watered");
    m_hasWateredView->configView(model.waterDays + model.repouringDays, true);
    m_notWateredView = header->add<PLVWaterDaysView>(QRectF(w / 2, 0, w / 2, kHeaderHeight));
    m_notWateredView->setName("signIn.calendar.missed");
    m_notWateredView->configView(model.loseDays, false);
    // Fills the 20 points between the header and the grid and reaches 20 more behind the grid's
    // top.
    m_mainWindow->add<View>(QRectF(0, kHeaderHeight, w, 40))->setBackgroundColor(calendarCardColor());

    m_monthView = m_mainWindow->add<PLVMonthView>(QRectF(0, kHeaderHeight + 20, w, g));
    // The bubble is a child of the card and not of the grid, so it would stay behind while its day
    // scrolls away.
    connect(m_monthView, &ScrollView::willBeginDragging, this, [this] { hideBubble(); });
    m_monthView->onTapDay = [this](PLVCalendarCell&, int item) { didSelectItem(item); };
    // The blanks and the day list must be set by now, as the grid is laid out from them and calls
    // fillDay to dress its cells.
    m_monthView->reload(m_firstDayinWeek, static_cast<int>(m_calendarInfoModel->days.size()),
                        localized("StringSigninCalendarDesc"),
                        [this](PLVCalendarCell& cell, int index) { fillDay(cell, index); });

    const QColor card = calendarCardColor();
    auto* topFade =
        m_mainWindow->add<GradientView>(QRectF(0, kHeaderHeight + 20, w, 20), QList<QColor>{card, withAlpha(card, 0)});
    // Fully faded 70 % of the way down: the weekday row blends into the strip above it.
    topFade->setDirection(QPointF(0, 0), QPointF(0, 0.7));
    // The fades lie over the grid; without this they would take the taps and drags meant for the
    // days beneath.
    topFade->setUserInteractionEnabled(false);
    auto* bottomFade =
        m_mainWindow->add<GradientView>(QRectF(0, g + 120, w, 20), QList<QColor>{withAlpha(card, 0), card});
    bottomFade->setUserInteractionEnabled(false);

    // With `g` at 320 this spans 460 to 570, the foot of the card, and covers the last 20 points
    // of the grid. The fade above it ends where it begins.
    auto* bag = m_mainWindow->add<PLVSignGiftBagView>(QRectF(0, g + 140, w, kGiftBagHeight));
    bag->setBackgroundColor(card);
    bag->setCornerRadius(6);
    bag->setClipsToBounds(true);
    auto* open = bag->add<Button>(QRectF((w - 200) / 2, (kGiftBagHeight - 44) / 2, 200, 44));
    open->setName("signIn.calendar.giftBag");
    // The calendar starts to leave before the action runs, so whatever the action opens comes
    // while the card is sliding out.
    open->onClick([this] {
        hiddenCalendar();
        if (giftListAction)
            giftListAction();
    });

    auto* badge = m_mainWindow->add<PLVYearMonthView>(QRectF(w / 2 - 47.5, 125, 95, 30));
    badge->setDataForDate(model.today);
    auto* leaf = m_mainWindow->add<ImageView>(QRectF(0, 0, 50, 35), picture("calendar_leaf_icon"));
    leaf->setCenter(QPointF(w - 20, 143));

    // Always there: a tap on the background does nothing, so this is the way out.
    m_closeButton = root->add<Button>(QRectF(screenW / 2 - 32.5, screenH - 47, 65, 33));
    m_closeButton->setName("signIn.calendar.close");
    m_closeButton->setImage(picture("calendar_close"));
    m_closeButton->onClick([this] { hiddenCalendar(); });

    // The resting places are noted now, because showAnimation first moves both views off the
    // screen and needs them as its goal.
    m_cardFrame = m_mainWindow->frame();
    m_closeFrame = m_closeButton->frame();
}

// `index` counts days from 0, without the blanks. An index past the end leaves the cell as it is.
void PLVCalendarViewController::fillDay(PLVCalendarCell& cell, int index) {
    if (!m_calendarInfoModel || index >= m_calendarInfoModel->days.size())
        return;
    const CalendarDayPtr& day = m_calendarInfoModel->days.at(index);
    // Written into the day's model, not just the cell: missed while the watering is still to be
    // played, watered afterwards.
    if (m_supplementaryWaterdDay == index)
        day->dayState = m_isSupplementarying ? PLVCalendarDayModel::Missed : PLVCalendarDayModel::Watered;
    cell.setDataForCalendarModel(day, SignInDates::dayOfMonth(plant().today));
}

// False means that there is no host: `shown` is dropped without being called, so the caller has to
// answer its own completion.
bool PLVCalendarViewController::showCalendar(std::function<void()> shown) {
    ViewController* parent = host ? host() : nullptr;
    if (!parent) {
        s_isShowing = false;
        return false;
    }
    parent->addChild(this);
    parent->view()->addSubview(view());
    showAnimation(std::move(shown));
    reportClickThenEvent(kShowEvent, Stat::Click_SignIn_ShowCalendar, Stat::PageView_Server_SignIn);
    return true;
}

void PLVCalendarViewController::showAnimation(std::function<void()> completion) {
    const double screenH = screenBounds().height();
    m_mainWindow->setHidden(false);
    // The start below the screen's edge must not be animated itself. The button is put right under
    // the card, as it is at rest, so the two rise as one piece.
    withoutAnimation([&] {
        m_mainWindow->setY(screenH);
        m_closeButton->setY(m_mainWindow->bottom());
    });
    animate(
        520ms, [this] { view()->setBackgroundColor(colorWithHex(0x000000, 0.7)); }, this);
    animate(
        {.duration = 620ms, .springDamping = 0.65, .springVelocity = 15},
        [this] {
            m_mainWindow->setFrame(m_cardFrame);
            m_closeButton->setFrame(m_closeFrame);
        },
        this,
        [completion = std::move(completion)](bool) {
            if (completion)
                completion();
        });
}

// `completion` is called without a test, so it must not be empty.
void PLVCalendarViewController::dismissAnimation(std::function<void()> completion) {
    const double screenH = screenBounds().height();
    animate(
        520ms, [this] { view()->setBackgroundColor(colorWithHex(0x000000, 0)); }, this);
    animate(
        {.duration = 720ms, .springDamping = 0.7, .springVelocity = 5},
        [this, screenH] {
            m_mainWindow->setY(screenH);
            m_closeButton->setY(screenH + m_mainWindow->height());
        },
        this, [completion = std::move(completion)](bool) { completion(); });
}

void PLVCalendarViewController::hiddenCalendar() {
    // Flag, bubble and pending tap are dealt with before the early return, so they are cleared
    // even when there is no card to slide out.
    s_isShowing = false;
    hideBubble();
    m_focusTap.cancel();
    if (!isViewLoaded() || !m_mainWindow)
        return;
    // Input is off while the card leaves, so a second tap on close does nothing, and keyPressed
    // takes the same switch as the sign that the calendar is going. It comes back on at the end
    // because the same view is shown again later.
    view()->setUserInteractionEnabled(false);
    dismissAnimation([this] {
        view()->setUserInteractionEnabled(true);
        removeFromParent();
    });
}

bool PLVCalendarViewController::keyPressed(Qt::Key key) {
    // Once it is going, the key is the screen's below.
    if (key != Qt::Key_Escape || !isOnScreen() || !view()->isUserInteractionEnabled())
        return false;
    hiddenCalendar();
    return true;
}

// A `day` of -1 stands for today. With two blanks, day 20 is item 20 + 2 - 1 = 21: a screen 568
// high scrolls to it, a taller one does not need to.
void PLVCalendarViewController::focusDay(int day) {
    if (!m_calendarInfoModel)
        return;
    const int dayCount = static_cast<int>(m_calendarInfoModel->days.size());
    const int target = day == -1 ? SignInDates::dayOfMonth(plant().today) : day;
    // A day out of the month has nothing to focus.
    if (target < 1 || target > dayCount)
        return;
    const int item = target + m_firstDayinWeek - 1;
    if (item > scrollThreshold())
        m_monthView->scrollToItem(item);
    // Today is merely brought into view, while a day that was asked for is also tapped, which
    // shows its prize if it has one. The handle is kept so that hiddenCalendar can call the tap
    // off.
    if (day != -1)
        m_focusTap = after(kFocusTapDelay, this, [this, item] { didSelectItem(item); });
}

// Items without a cell and days without a prize end here silently, so focusDay may send a day
// without checking it first. An Activity prize goes to the pop-up, the other kinds get a bubble.
void PLVCalendarViewController::didSelectItem(int item) {
    PLVCalendarCell* cell = m_monthView ? m_monthView->cellAtItem(item) : nullptr;
    if (!cell || !cell->isGift())
        return;
    const PrizeEntityPtr prize = cell->prizeModel();
    if (!prize)
        return;
    if (prize->prizeTypeEnum == PLVWardListEntity::Activity) {
        showPopUp(prize);
        reportClickThenEvent(kPrizeImageEvent, Stat::Click_SignIn_ClickPrizeImage, Stat::PageView_Server_SignIn);
    } else {
        showBubble(prize, item);
        reportClickThenEvent(kPrizeUrlEvent, Stat::Click_SignIn_ClickPrizeUrl, Stat::PageView_Server_SignIn);
    }
}

void PLVCalendarViewController::showPopUp(const PrizeEntityPtr& prize) {
    if (prize->prizeTypeEnum == PLVWardListEntity::Activity)
        reportClickThenEvent(kPrizeUrlEvent, Stat::Click_SignIn_ClickPrizeUrl, Stat::PageView_Server_SignIn);
    else
        reportClickThenEvent(kPrizeImageEvent, Stat::Click_SignIn_ClickPrizeImage, Stat::PageView_Server_SignIn);
    // A handler set from outside goes first and gets the whole prize. Without one the prize's own
    // address is opened, and an empty address opens nothing.
    if (prizePopUp)
        prizePopUp(prize);
    else if (!prize->url.isEmpty())
        openActivityPage(prize->url);
}

void PLVCalendarViewController::openActivityPage(const QString& url) {
    // The address travels escaped as a whole, so that its own "&" and "=" stay part of it.
    port<AppLinkRouter>().handleCommandUrl(makeAppLink("bookstore", "openwebview", {{"url", url}}),
                                           PLVCommandSource::InsideApp);
}

void PLVCalendarViewController::showBubble(const PrizeEntityPtr& prize, int item) {
    hideBubble();
    PLVCalendarCell* cell = m_monthView->cellAtItem(item);
    if (!cell)
        return;
    // Columns 0 to 2 take the left form and 3 to 6 the right: item 16 is in column 2, item 17 in
    // column 3.
    const bool right = item % 7 > 2;
    m_bubble = m_mainWindow->add<PLVGiftBubble>(QRectF(QPointF(), kBubbleSize));
    m_bubble->configPrize(prize, right ? PLVGiftBubble::GiftBubbleMode::Right : PLVGiftBubble::GiftBubbleMode::Left);
    const double width = m_bubble->width();
    // The anchor lies 28 points in from one side, at 0.28 or 0.72 of a width of 100. The width is
    // read back after configPrize, so the 28 points hold for a bubble of another width too.
    m_bubble->setAnchorPoint(QPointF(right ? 1 - 28 / width : 28 / width, 0.9));
    const QRectF cellFrame = cell->frame();
    // Turns the cell's place in the scrolled content into the card's coordinates: the grid at y
    // 160, a cell at 200 and a scroll of 80 put the anchor at 280.
    m_bubble->setPosition(QPointF(m_monthView->x() + cellFrame.x() + cellFrame.width() / 2,
                                  m_monthView->y() + cellFrame.y() - m_monthView->contentOffset().y()));
    m_fadeOutTimer = after(kBubbleTime, this, [this] { hideBubble(); });
}

void PLVCalendarViewController::hideBubble() {
    // Cancelled even without a bubble, so an old timer cannot take down the next one early.
    m_fadeOutTimer.cancel();
    if (m_bubble)
        m_bubble->discard();
    m_bubble = nullptr;
}

// `item` includes the blanks. If the grid has no cell there, nothing is played and the day's state
// is not changed.
void PLVCalendarViewController::supplementaryWaterdAnimation(int item) {
    PLVCalendarCell* cell = m_monthView->cellAtItem(item);
    if (!cell)
        return;
    if (item > scrollThreshold())
        m_monthView->scrollToItem(item);
    cell->dayLabel()->removeAllAnimations();
    cell->dayLabel()->addAnimation(
        "calendarcellAnim", {.property = Property::Scale, .to = 1, .spring = Spring::withFeel({.bounciness = 18})});
    const int index = item - m_monthView->blanks();
    // The rays wait 200 ms and grow for 300 ms, so the day turns to watered just as they reach
    // their middle stage.
    after(500ms, this, [this, index] {
        // Cleared before reloadDay: fillDay would otherwise write the day back to missed.
        m_isSupplementarying = false;
        // The day is watered now, whether or not the show's completion has already let go of it.
        if (m_calendarInfoModel && index >= 0 && index < m_calendarInfoModel->days.size())
            m_calendarInfoModel->days.at(index)->dayState = PLVCalendarDayModel::Watered;
        if (m_monthView)
            m_monthView->reloadDay(index);
        if (daysChanged)
            daysChanged();
    });
    const QRectF frame = cell->frame();
    // The rays are children of the grid, so they move along if it scrolls.
    for (int ray = 1; ray <= kRays; ++ray) {
        auto* line =
            m_monthView->add<PLVCalendarAnimLine>(QRectF(frame.x(), frame.y() + frame.height() / 2, frame.width(), 1));
        line->setName("signIn.calendar.ray");
        // With the anchor at the line's start, the ray turns around the centre of the cell instead
        // of its own middle.
        line->setAnchorPoint(QPointF(0, 0));
        line->setPosition(QPointF(frame.center().x(), frame.y() + frame.height() / 2));
        // One eighth of a turn per ray: the first stands at 45 degrees, the eighth at 360.
        line->setRotation(ray * 0.125 * 2 * M_PI);
        line->start();
    }
}

PLVCalendarAnimLine::PLVCalendarAnimLine(const QRectF& frame) : View(frame), m_mainWidth(frame.width()) {
    setUserInteractionEnabled(false);
    m_line1 = add<View>(QRectF(0, 0, 0, 1));
    m_line2 = add<View>(QRectF(0, 0, 0, 1));
    m_line2->setBackgroundColor(colorWithHex(0xfec240));
}

void PLVCalendarAnimLine::start() {
    // In a width of 60 the coloured piece grows from nothing to 30 wide at x 30, then shrinks to
    // nothing at x 60, so it seems to fly outwards. After the second stage the view discards
    // itself, and its maker need not keep it.
    animate(
        {.duration = 300ms, .delay = 200ms},
        [this] {
            m_line1->setWidth(m_mainWidth / 2);
            m_line2->setFrame(QRectF(m_mainWidth / 2, 0, m_mainWidth / 2, 1));
        },
        this,
        [this](bool) {
            animate(
                400ms,
                [this] {
                    m_line1->setWidth(m_mainWidth);
                    m_line2->setFrame(QRectF(m_mainWidth, 0, 0, 1));
                },
                this, [this](bool) { discard(); });
        });
}

} // namespace pelio
