/*
 * Shows a drop-down card that tells the reader how many trial days came with a membership and when
 * it expires. The entry point waits for a delay, builds a card that nobody else holds, fills it
 * and leaves it to free itself after the button is pressed. The card reuses the base controller's
 * backdrop and head picture and adds three text lines and a button. Texts and picture number are
 * stored first and layout runs afterwards, from top to bottom, each piece placed from the one
 * above.
 */
#include "Modules/Purchase/Monthly/PLVMonthlyShowController.h"

#include "CommonLibs/User/PLVUserManager.h"
#include "Platform/System/LifeCycle.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Fonts.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/Screen.h"
#include "Shared/Pop/PLVPopSpringButton.h"

namespace pelio {

namespace {

constexpr double kLineWidth = 250;
constexpr double kLineHeight = 20;
constexpr double kButtonWidth = 200;
constexpr double kButtonHeight = 40;
// The head picture's lower edge lies this far below the top of the white card.
constexpr double kHeadBottomBelowCardTop = 150;
// The hide animation lasts 0.2 s; the card goes once it has surely ended.
constexpr Duration kFreeAfterHide = 400ms;

} // namespace

// The caller's pressSure runs in both cases: after the button when a card is shown, or straight
// after the delay when days is 0 or less. A caller can therefore hang its next step on it without
// checking the days itself.
void PLVMonthlyShowController::autoShowAlertForProbation(qint64 days, Duration delay, bool isNight,
                                                         std::function<void()> pressSure) {
    after(delay, processOwner(), [days, isNight, pressSure = std::move(pressSure)] {
        if (days <= 0) {
            if (pressSure)
                pressSure();
            return;
        }
        const QString phrase =
            localized("StringMonthlyGivenProbation") + QString::number(days) + localized("StringMonthlyGivenDayCount");
        // Read after the delay, so the card shows the expiry time the user object holds at that
        // moment, not at the time of the call.
        const QString expiry =
            PLVUserManager::sharedInstance().user().expiredTimeStr(localized("StringMonthlyExpireTimeFormat"));
        auto* popup = new PLVMonthlyShowController(processOwner());
        // Has to come before showNotice(), whose layout uses the labels and the button without
        // checking that they exist.
        popup->initController(isNight);
        // The raw popup pointer is usable here because the callback is stored in the popup itself.
        // The caller's pressSure runs as soon as the card starts to hide, without waiting for it
        // to be freed.
        popup->showNotice(phrase, expiry, days, [popup, pressSure] {
            popup->hide();
            // The card frees itself once its way out has ended.
            after(kFreeAfterHide, popup, [popup] { popup->deleteLater(); });
            if (pressSure)
                pressSure();
        });
    });
}

// The fields must be set before refreshUIAll(), which builds the texts and picks the picture from
// them. The animation starts last, with the layout complete.
void PLVMonthlyShowController::showNotice(const QString& vartext1, const QString& vartext2, qint64 iconNum,
                                          std::function<void()> pressSure) {
    m_vartext1 = vartext1;
    m_vartext2 = vartext2;
    m_iconNum = iconNum;
    m_pressSure = std::move(pressSure);
    refreshUIAll();
    animateDropDownShowNotice();
}

// Keeps the number within the pictures available: 0 gives given_head_1, 3 gives given_head_3 if
// the maximum allows it, and anything above kMaxIconNumber gives the last picture. The days in the
// text are not limited this way.
QString PLVMonthlyShowController::iconNameFor(qint64 iconNum) {
    return QString("given_head_%1").arg(std::clamp<qint64>(iconNum, 1, kMaxIconNumber));
}

// --- Building ---

void PLVMonthlyShowController::initDefaultValue() {
    // Placeholder texts and picture; showNotice() overwrites all three values before it lays the
    // card out.
    m_vartext1 = QStringLiteral("额外5天");
    m_vartext2 = QStringLiteral("2016年3月25日");
    m_iconNum = kMaxIconNumber;
}

void PLVMonthlyShowController::allocAll() {
    // The base goes first because the next lines name views that belong to it. The labels and the
    // button made here have no parent until addSubviewAll() attaches them.
    PLVBeanShowBaseController::allocAll();
    allBackView()->setName("monthlyGrant.card");
    iconImageView()->setName("monthlyGrant.head");
    m_textline1 = new Label;
    m_textline1->setName("monthlyGrant.title");
    m_textline2 = new Label;
    m_textline2->setName("monthlyGrant.days");
    m_textline3 = new Label;
    m_textline3->setName("monthlyGrant.expiry");
    m_surebtn = new PLVPopSpringButton;
    m_surebtn->setName("monthlyGrant.ok");
}

void PLVMonthlyShowController::addSubviewAll() {
    // The card shares the base's white card and head picture; the coupon lines and buttons stay hidden.
    PLVBeanShowBaseController::addSubviewAll();
    for (View* unused : std::initializer_list<View*>{firstLineLabel(), secondLineLabel(), secondLineSumLabel(),
                                                     grabButton(), gotoButton(), cancelButton()})
        unused->setHidden(true);
    for (View* view : std::initializer_list<View*>{m_textline1, m_textline2, m_textline3, m_surebtn})
        allBackView()->addSubview(view);
}

void PLVMonthlyShowController::addEventAll() {
    // The click looks up m_pressSure when it happens, so the handler can be connected before
    // showNotice() supplies the action.
    m_surebtn->onClick([this] { pressSure(); });
    LifeCycle::kDidBecomeActive.observe(this, [this] { enterForground(); });
}

void PLVMonthlyShowController::pressSure() {
    // Runs a copy, so the action stays alive even if m_pressSure is replaced while it runs. With
    // no action set, the button does nothing.
    if (const std::function<void()> action = m_pressSure)
        action();
}

// --- Layout ---

void PLVMonthlyShowController::refreshUIAll() {
    // The order is part of the layout: the picture is placed from the white card, the title from
    // the picture, and each later piece from the bottom of the one before. Moving a call up would
    // make it use an outdated position.
    refreshUI_maskView();
    refreshUI_allBackView();
    refreshUI_whiteBackView();
    refreshUI_iconImageView_withNumber(m_iconNum);
    refreshUI_textline1();
    refreshUI_textline2();
    refreshUI_textline3();
    refreshUI_surebtn();
}

void PLVMonthlyShowController::refreshUI_iconImageView_withNumber(qint64 number) {
    ImageView* icon = iconImageView();
    // The image is set first because the frame is computed from its size. The lower edge stays
    // fixed whatever the height: with the card at y 100, a picture 180 high starts at 100 - 180 +
    // 150 = 70 and ends at 250.
    icon->setImage(picture(iconNameFor(number)));
    const QSizeF size = pointSize(icon->image());
    icon->setFrame((whiteBackView()->width() - size.width()) / 2,
                   whiteBackView()->y() - size.height() + kHeadBottomBelowCardTop, size.width(), size.height());
}

void PLVMonthlyShowController::refreshUI_textline1() {
    m_textline1->setFrame((whiteBackView()->width() - kLineWidth) / 2, iconImageView()->bottom() + 12, kLineWidth,
                          kLineHeight);
    m_textline1->setAlignment(Qt::AlignHCenter);
    m_textline1->setFont(systemFont(17));
    m_textline1->setText(localized("StringMonthlyProbationTitle"));
    m_textline1->setTextColor(color("mainText"));
}

void PLVMonthlyShowController::refreshUI_textline2() {
    m_textline2->setFrame((whiteBackView()->width() - kLineWidth) / 2, m_textline1->bottom() + 2, kLineWidth,
                          kLineHeight);
    m_textline2->setAlignment(Qt::AlignHCenter);
    m_textline2->setFont(systemFont(13));
    m_textline2->setTextColor(color("mainText"));
    const QString lead = localized("StringMonthlyProbation1");
    // The highlight below depends on the single spaces here. If lead has 10 characters and the
    // phrase 4, the spaces sit at 10 and 15, so start 10 and length 6 cover the phrase and both
    // spaces. Changing the spacing means changing the start or the length too.
    const QString text = lead + " " + m_vartext1 + " " + localized("StringMonthlyProbation2");
    // The phrase and the spaces around it stand out, wherever the leading words end.
    m_textline2->setText(text,
                         {{.start = lead.size(), .length = m_vartext1.size() + 2, .color = color("highLightText")}});
}

void PLVMonthlyShowController::refreshUI_textline3() {
    m_textline3->setFrame((whiteBackView()->width() - kLineWidth) / 2, m_textline2->bottom() + 2, kLineWidth,
                          kLineHeight);
    m_textline3->setAlignment(Qt::AlignHCenter);
    m_textline3->setFont(systemFont(12));
    m_textline3->setText(localized("StringMonthlyProbation3") + " " + m_vartext2);
    m_textline3->setTextColor(color("mainText"));
}

void PLVMonthlyShowController::refreshUI_surebtn() {
    // Continuing the same numbers, a third line ending at 326 puts the button at 344 to 384.
    m_surebtn->setFrame((whiteBackView()->width() - kButtonWidth) / 2, m_textline3->bottom() + 18, kButtonWidth,
                        kButtonHeight);
    m_surebtn->setBackgroundColor(color("funcButtonBackground"));
    m_surebtn->setTitle(localized("StringMonthlyProbationOK"));
    m_surebtn->setTitleColor(color("funcButtonText"));
    m_surebtn->setFont(systemFont(16));
    m_surebtn->setCornerRadius(5);
    m_surebtn->setClipsToBounds(true);
}

} // namespace pelio
