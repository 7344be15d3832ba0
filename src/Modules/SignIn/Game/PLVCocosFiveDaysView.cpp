/*
 * Turns a list of day models into a row of day buttons. The view first makes its places, which
 * start hidden and disabled; each configuration then fills the leading places with days, turns the
 * next one into the more-days button and hides whatever is left. A tap travels from the place's
 * button to the delegate as a day number, or as -1 when there is no single day to show.
 * initDayButtons has to come before configViewWithDayModels, which does nothing while there are no
 * buttons.
 */
#include "Modules/SignIn/Game/PLVCocosFiveDaysView.h"

#include "Modules/SignIn/Game/SignInFonts.h"
#include "Platform/Ui/Scene/Director.h"

#include <QDateTime>

namespace pelio {

using namespace scene;

namespace {

// Watering wins over gifts: a watered or missed day shows that icon even if it also carries a
// prize. An empty name means no icon, and setDataForModel hides the sprite for it.
QString stateIconName(const PLVCalendarDayModel& day) {
    switch (day.dayState) {
    case PLVCalendarDayModel::Watered:
    case PLVCalendarDayModel::WateredToo:
        return "calendar_day_state_watered";
    case PLVCalendarDayModel::Missed:
        return "calendar_day_state_lose_watered";
    default:
        break;
    }
    const bool received = day.giftGetState == -1;
    if (day.gainTypeEnum == PLVWardListEntity::AddUp)
        return received ? "calendar_day_state_gift_addup_picked" : "calendar_day_state_gift_addup";
    if (day.gainTypeEnum == PLVWardListEntity::Date)
        return received ? "calendar_day_state_gift_date_picked" : "calendar_day_state_gift_date";
    return {};
}

} // namespace

PLVCocosDayButton::PLVCocosDayButton(int index, PLVCocosDayDelegate* delegate)
    : ColorNode(Qt::transparent, {kSide, kSide}), m_dayIndex(index), m_delegate(delegate) {
    // Only the normal picture follows the day's place; a pressed or a disabled place shows the first one.
    const QImage first = TextureCache::shared().image("calendar_day_button_image_1");
    m_dayButton = add(new ButtonNode(first));
    m_dayButton->setBackground(ButtonNode::State::Highlighted, first);
    m_dayButton->setBackground(ButtonNode::State::Disabled, first);
    m_dayButton->setAnchorPoint({0, 0});
    m_dayButton->setPreferredSize({kSide, kSide});
    m_dayButton->titleLabel()->setFont(signInDisplayFont(14));
    m_dayButton->titleLabel()->setTextColor(Qt::white);
    m_dayButton->titleLabel()->setShadow(QColor(0x47, 0x2e, 0x1e, 160), {0.5, -0.5}, 0.5);
    m_dayButton->setEnabled(false);
    m_dayButton->setVisible(false);
    m_dayButton->setName(QString("signin.day.%1").arg(index));
    m_dayButton->onClick([this] { moredayButtonClick(); });

    m_todayCycle = add(Sprite::create("calendar_day_button_image_today"));
    m_todayCycle->setAnchorPoint({0, 0});
    m_todayCycle->setContentSize({kSide, kSide});
    m_todayCycle->setVisible(false);

    m_stateView = add(Sprite::create("calendar_day_state_gift_addup"));
    // Anchored by its lower right corner, the 14-point icon covers x 26 to 40 and y 0 to 14 of the
    // place.
    m_stateView->setAnchorPoint({1, 0});
    m_stateView->setPosition(kSide, 0);
    m_stateView->setContentSize({14, 14});
    m_stateView->setVisible(false);
}

void PLVCocosDayButton::setDataForModel(const PLVCalendarDayModel& model, int type, int index) {
    m_dayModel = model;
    m_dateType = type;
    m_dayIndex = index;
    QString pictureName;
    if (type == MoreDays)
        pictureName = "calendar_day_button_image_moreday";
    else if (type == Today || type == OtherDay)
        pictureName = QString("calendar_day_button_image_%1").arg(index + 1);
    // Set on every configuration, so that after midnight only the new today is ringed.
    m_todayCycle->setVisible(type == Today);
    // An unknown type leaves the name empty and the former picture in place.
    if (!pictureName.isEmpty())
        m_dayButton->setBackground(ButtonNode::State::Normal, TextureCache::shared().image(pictureName));
    m_dayButton->setPreferredSize({kSide, kSide});
    m_dayButton->setEnabled(true);
    m_dayButton->setVisible(true);
    m_dayButton->setTitle(model.day != 0 ? QString::number(model.day) : QString());
    const QString icon = stateIconName(model);
    m_stateView->setVisible(!icon.isEmpty());
    if (!icon.isEmpty())
        m_stateView->setTexture(TextureCache::shared().image(icon), false);
}

// Handles taps on every place, not just the more-days button. A place with index 2 and day 14
// reports 14; from index 5 on, or with day 0, it reports -1.
void PLVCocosDayButton::moredayButtonClick() {
    const int day = m_dayIndex <= 4 && m_dayModel.day != 0 ? m_dayModel.day : -1;
    if (m_delegate)
        m_delegate->clickCalendarDay(day);
}

PLVCocosFiveDaysView::PLVCocosFiveDaysView(QSizeF size) : ColorNode(Qt::transparent, size) {
    setAnchorPoint({0, 0});
}

void PLVCocosFiveDaysView::initDayButtons(int n, PLVCocosDayDelegate* delegate) {
    // At least one day keeps the division below from being by zero.
    n = std::max(1, n);
    const double side = PLVCocosDayButton::kSide;
    // The step is one button plus an even gap. For a width of 320 and n = 5 it is (320 - 40 - 240)
    // / 5 + 40 = 48, so the last button starts at 260 and ends at 300, 20 points from the edge.
    const double step = (width() - 40 - side * (n + 1)) / n + side;
    for (int i = 0; i <= n; ++i) {
        auto* button = add(new PLVCocosDayButton(i, delegate));
        button->setAnchorPoint({0, 0});
        button->setPosition(i * step + 20, 20);
        m_dayButtons.append(button);
    }
}

void PLVCocosFiveDaysView::configViewWithDayModels(const QList<CalendarDayPtr>& days, double currentTime) {
    // The days wait for their buttons.
    if (m_dayButtons.isEmpty())
        return;
    // One place is held back for the more-days button: six places show at most five days, and with
    // three days it moves up to index 3.
    const qsizetype shown = std::min(days.size(), m_dayButtons.size() - 1);
    for (qsizetype i = 0; i < shown; ++i) {
        // A null entry is shown as a default day.
        const PLVCalendarDayModel& day = days[i] ? *days[i] : PLVCalendarDayModel{};
        m_dayButtons[i]->setDataForModel(
            day, isToday(day.day, currentTime) ? PLVCocosDayButton::Today : PLVCocosDayButton::OtherDay,
            static_cast<int>(i));
    }
    m_dayButtons[shown]->setDataForModel(PLVCalendarDayModel{}, PLVCocosDayButton::MoreDays, static_cast<int>(shown));
    // Nothing follows the more-days button.
    for (qsizetype i = shown + 1; i < m_dayButtons.size(); ++i) {
        // The parts are hidden one by one because setDataForModel turns these same parts on again
        // when the place is next used.
        m_dayButtons[i]->dayButton()->setVisible(false);
        m_dayButtons[i]->dayButton()->setEnabled(false);
        m_dayButtons[i]->todayCycle()->setVisible(false);
        m_dayButtons[i]->stateView()->setVisible(false);
    }
}

// Compares only the day of the month, in local time, so the days passed in must lie close to
// currentTime; the 14th of another month would match too.
bool PLVCocosFiveDaysView::isToday(int day, double currentTime) {
    return day == QDateTime::fromSecsSinceEpoch(static_cast<qint64>(currentTime)).date().day();
}

} // namespace pelio
