/*
 * Shows the sign-in pop-ups on a simulated phone and checks their measures, the order of their
 * callbacks and how they close. A pop-up is made with new, shown, left to settle and then tapped
 * by name or dismissed, and the tests never delete one themselves. Notices counts the notification
 * posted when a pop-up has gone, so its running total shows that each closed exactly once. Time
 * moves through step and settle, which lets the timing checks stop just before and just after a
 * moment. The last part goes over the cards in two phone sizes and two languages to see that texts
 * stay inside.
 */
#include "Modules/SignIn/Pop/PLVSignInAlertPopUp.h"
#include "Modules/SignIn/Pop/PLVSignInGuidePopUp.h"
#include "Modules/SignIn/Pop/PLVSignPopUpToast.h"

#include "Platform/System/Device.h"
#include "Platform/System/Reachability.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/Pictures.h"
#include "support/AppRootScreen.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"

namespace pelio::test {
namespace {

struct Notices {
    QObject owner;
    int count = 0;
    // The callback holds this, so the object has to stay where it was built. The QObject member
    // already forbids copying it.
    Notices() {
        kSignInPopShareWindowNotification.observe(&owner, [this] { ++count; });
    }
};

template <class Pop>
Pop* shown(Pop* pop) {
    // Measures are taken only after settling, when the pop-up has finished appearing. The pointer
    // comes back so that a pop-up can be made and shown in one expression.
    pop->showPopUp();
    ui::settle();
    return pop;
}

// A part that does not exist adds nothing to the text, so a single comparison checks both which
// parts there are and where they stand.
QString layoutOf(SignInPopBaseViewController& pop) {
    QStringList parts{QString("frame %1,%2 %3x%4")
                          .arg(pop.mainWindow()->x())
                          .arg(pop.mainWindow()->y())
                          .arg(pop.mainWindow()->width())
                          .arg(pop.mainWindow()->height())};
    if (pop.titleLabel())
        parts << QString("title %1").arg(pop.titleLabel()->y());
    if (pop.messageLabel())
        parts << QString("message %1,%2").arg(pop.messageLabel()->x()).arg(pop.messageLabel()->y());
    if (pop.actionButton())
        parts << QString("button %1,%2-%3")
                     .arg(pop.actionButton()->x())
                     .arg(pop.actionButton()->y())
                     .arg(pop.actionButton()->bottom());
    if (pop.actionButton2())
        parts << QString("button2 %1").arg(pop.actionButton2()->x());
    return parts.join(" ");
}

TEST(SignInPopUps, AlertsStackTheirPartsAndReportTheButtonPressed) {
    Device::setProfile({.screenSize = {320, 568}});
    AppRootScreen root;
    Notices notices;

    auto* full = new PLVSignInAlertPopUp;
    full->titleString = "浇水提醒";
    full->messageString = "今天还没有浇水哦";
    full->action1Title = "取消";
    full->action2Title = "继续";
    QStringList steps;
    full->actionBlock = [&](int index) { steps << QString("action %1").arg(index); };
    full->closeBlock = [&] { steps << "close"; };
    shown(full);
    ui::screenshot("signin_alert_two_buttons");
    // The card is 276 wide on a 320-point screen; the buttons sit 21 apart in its middle.
    const double titleBottom = full->titleLabel()->bottom();
    const double messageBottom = full->messageLabel()->bottom();
    EXPECT_EQ(full->contentView()->width(), 276);
    EXPECT_EQ(full->messageLabel()->y(), titleBottom + 11);
    EXPECT_EQ(full->actionButton()->y(), messageBottom + 21);
    // Two buttons of 105 and the gap of 21 take 231 of the 276 points, which leaves 22.5 on each
    // side. The second button then starts at 22.5 + 105 + 21 = 148.5.
    EXPECT_EQ(full->actionButton()->x(), 22.5);
    EXPECT_EQ(full->actionButton2()->x(), 148.5);
    EXPECT_EQ(full->contentView()->height(), full->actionButton()->bottom() + 19);
    EXPECT_EQ(full->mainWindow()->center().y(), 284);
    EXPECT_EQ(full->titleLabel()->y(), 24);

    // The place of the left button is read before the tap, while the card still stands. Tapping
    // there during the close would report "action 0" if the pop-up still listened.
    const QPointF left = full->actionButton()->screenFrame().center();
    ASSERT_TRUE(ui::tap("signIn.pop.action2"));
    ui::tapAt(left); // taps while it goes are ignored
    full->dismissPopUp();
    ui::settle();
    // The extra tap and the extra dismiss add nothing: one action, one close and one notification.
    EXPECT_EQ(steps, (QStringList{"action 1", "close"}));
    EXPECT_EQ(notices.count, 1);
    EXPECT_FALSE(ui::find("signIn.pop"));

    // The frame is 14 higher than its content, and the content ends 19 below the last button. For
    // the first case that is 104 + 19 + 14 = 137, and the top is (568 - 137) / 2 = 215.5. With no
    // parts at all, 19 + 14 = 33 remains. A single button is 180 wide, so it starts at (276 - 180)
    // / 2 = 48.
    const struct {
        const char* name;
        std::optional<QString> title, message, first, second;
        QString layout;
    } cases[] = {
        {"message and one button", {}, "消息", "好的", {}, "frame 15,215.5 290x137 message 0,29 button 48,67-104"},
        {"second title alone", {}, {}, {}, "知道了", "frame 15,237 290x94 button 48,24-61"},
        {"nothing", {}, {}, {}, {}, "frame 15,267.5 290x33"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        auto* alert = new PLVSignInAlertPopUp;
        alert->titleString = each.title;
        alert->messageString = each.message;
        alert->action1Title = each.first;
        alert->action2Title = each.second;
        int pressed = -1;
        alert->actionBlock = [&](int index) { pressed = index; };
        shown(alert);
        QString layout = layoutOf(*alert);
        if (alert->messageLabel()) // the message is centred; its x depends on the font
            layout.replace(QRegularExpression("message [0-9.]+,"), "message 0,");
        EXPECT_EQ(layout, each.layout) << layout.toStdString();
        if (alert->actionButton()) {
            ui::tap("signIn.pop.action");
            // A lone button reports 0 even when its text was given as the second title, so a
            // caller cannot tell from the index which of the two titles was set.
            EXPECT_EQ(pressed, 0);
        } else {
            alert->dismissPopUp();
            // Dismissing without a button runs no action, so the -1 set above is still there.
            EXPECT_EQ(pressed, -1);
        }
        ui::settle();
    }
    // One from the first alert and one from each of the three cases.
    EXPECT_EQ(notices.count, 4);
}

TEST(SignInPopUps, TheGuideTakesItsFormFromItsKindAndTellsWhichButtonActed) {
    Device::setProfile({.screenSize = {320, 568}});
    AppRootScreen root;
    Notices notices;
    // The guide takes its picture from a path, so a real file is needed to tell its own picture
    // from the seed.
    const QString plant = scratchPath("plant.png");
    QImage drawn(130, 130, QImage::Format_ARGB32);
    drawn.fill(Qt::green);
    ASSERT_TRUE(drawn.save(plant));

    // The path counts only for kind 3, and only when a picture can be loaded from it. Kinds 2 and
    // 0 get the path of a good file and still show the seed.
    const struct {
        const char* name;
        int kind;
        QString path;
        bool ownPicture, message, second;
        const char* title;
    } forms[] = {
        {"return, no path", 3, "", false, false, true, "StringSigninGuideWaterTitle"},
        {"return, missing file", 3, scratchPath("none.png"), false, false, true, "StringSigninGuideWaterTitle"},
        {"return, the plant", 3, plant, true, false, true, "StringSigninGuideWaterTitle"},
        {"first time keeps the seed", 2, plant, false, true, false, "StringSigninGuideDefaultTitle"},
        {"unknown kind", 0, plant, false, false, false, "StringSigninGuideWaterTitle"},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.name);
        auto* guide = shown(new PLVSignInGuidePopUp(form.kind, form.path, {}));
        // Both sides are truth values: the seed must be shown exactly when the form has no picture
        // of its own.
        EXPECT_EQ(pictureName(guide->topIcon()->image()) == "calendar_prize_popup_seed", !form.ownPicture);
        EXPECT_EQ(guide->titleLabel()->text(), localized(form.title));
        EXPECT_EQ(guide->messageLabel() != nullptr, form.message);
        EXPECT_EQ(guide->action2Button() != nullptr, form.second);
        // The lower button decides the height of the card, and which one that is depends on the
        // kind.
        const Button* last = form.second ? guide->action2Button() : guide->actionButton();
        EXPECT_EQ(guide->actionButton()->size(), QSizeF(180, 37));
        EXPECT_EQ(guide->contentView()->height(), last->bottom() + 20);
        EXPECT_EQ(guide->mainWindow()->center().y(), 284);
        guide->dismissPopUp();
        ui::settle();
    }

    // The action block hears first, then the close block, which already reads "closed".
    QStringList steps;
    const auto record = [&](PLVSignInGuidePopUp* guide) {
        // The guide is captured by value, so each close block asks its own pop-up even after the
        // outer pointer has moved on to the next one.
        guide->closeBlock = [&steps, guide] { steps << QString("close %1").arg(guide->actionIndex()); };
        return guide;
    };
    PLVSignInGuidePopUp* guide = nullptr;
    const auto make = [&] {
        // The action block reads the outer pointer by reference, because the pointer is assigned
        // only after the constructor has returned. By the time a button is tapped it points to
        // this guide.
        guide = record(new PLVSignInGuidePopUp(
            3, {}, [&](int action) { steps << QString("action %1 as %2").arg(action).arg(guide->actionIndex()); }));
        shown(guide);
        // A fresh guide already reads as action 0, so this value tells nothing until a button has
        // acted or the guide has closed.
        EXPECT_TRUE(guide->isAction0());
    };

    Reachability::simulate(NetworkKind::None);
    make();
    ASSERT_TRUE(ui::tap("signIn.guide.main"));
    EXPECT_TRUE(ui::isShown(localized("StringToastNotReachableError")));
    EXPECT_TRUE(ui::isShown("signIn.pop.card")) << "the card stays";
    EXPECT_TRUE(steps.isEmpty());
    // The stop button reports 1 and closes the card even without a network, unlike the main
    // button, which is refused with a toast.
    ASSERT_TRUE(ui::tap("signIn.guide.stop")); // needs no network
    EXPECT_FALSE(guide->isAction0());
    ui::settle();
    // The network must be back before the next guide, or its main button would be refused again.
    Reachability::simulate(NetworkKind::WiFi);

    make();
    ASSERT_TRUE(ui::tap("signIn.guide.main"));
    EXPECT_FALSE(guide->isAction0());
    ui::settle();

    make();
    // The count is taken before the tap. At 250 ms the pop-up is still on its way out, and at 300
    // ms it is past its 0.28 s and the notification has come.
    const int gone = notices.count;
    ASSERT_TRUE(ui::tap("signIn.pop.close"));
    EXPECT_FALSE(guide->isAction0());
    step(250ms);
    EXPECT_EQ(notices.count, gone) << "it takes 0.28 s to go";
    step(50ms);
    EXPECT_EQ(notices.count, gone + 1);
    ui::settle();
    EXPECT_FALSE(ui::find("signIn.pop.card"));

    // The first pair comes from the stop button and the second from the main button. The close
    // button leaves a lone "close 2", since no action belongs to it.
    EXPECT_EQ(steps, (QStringList{"action 1 as 1", "close 2", "action 0 as 0", "close 2", "close 2"}));
    // Five forms and three guides with callbacks.
    EXPECT_EQ(notices.count, 8);
}

TEST(SignInPopUps, TheRechargeCardNamesTheCountAndLeadsOn) {
    AppRootScreen root;
    Notices notices;
    bool recharged = false;
    bool closed = false;
    auto* pop = new PLVRechargePopUp(3, [&] {
        EXPECT_FALSE(closed) << "the block runs before the close block";
        recharged = true;
    });
    pop->closeBlock = [&] { closed = true; };
    shown(pop);
    ui::screenshot("signin_recharge_pop");
    EXPECT_EQ(pop->mainWindow()->width(), 290);
    EXPECT_EQ(pop->messageLabel()->text(), localized("StringSigninNoWaterGetTipContentPrefix") + "3" +
                                               localized("StringSigninNoWaterGetTipContentSuffix"));
    const QString title = pop->titleLabel()->text();
    // The coloured run covers characters 8 and 9, so the title needs at least ten. The next
    // assertion guards the reading of runs[0] in the same way.
    ASSERT_GE(title.size(), 10);
    ASSERT_EQ(pop->titleLabel()->styledText().runs.size(), 1);
    EXPECT_EQ(pop->titleLabel()->styledText().runs[0].start, 8);
    EXPECT_EQ(pop->titleLabel()->styledText().runs[0].length, 2);
    EXPECT_EQ(pop->titleLabel()->styledText().runs[0].color, QColor("#95b332"));
    EXPECT_TRUE(ui::isShown(localized("StringSigninNoWaterMoreTipTitle")));
    EXPECT_EQ(ui::find(localized("StringSigninNoWaterMoreTipContent"))->x(), 20);

    ASSERT_TRUE(ui::tap(localized("StringSigninNoWaterGetTipRightButton")));
    ui::settle();
    EXPECT_TRUE(recharged);
    EXPECT_TRUE(closed);
    EXPECT_EQ(notices.count, 1);

    recharged = false;
    // A count of 0 is written out as "0" and not left blank.
    shown(new PLVRechargePopUp(0, [&] { recharged = true; }));
    EXPECT_TRUE(ui::findContaining("0" + localized("StringSigninNoWaterGetTipContentSuffix")));
    ui::tap("signIn.pop.close");
    ui::settle();
    EXPECT_FALSE(recharged) << "the close button only closes";
    EXPECT_EQ(notices.count, 2);
}

TEST(SignInPopUps, ToastsLetTapsThroughAndGoByThemselves) {
    Device::setProfile({.screenSize = {320, 568}});
    AppRootScreen root;
    Notices notices;
    bool tapped = false;
    // The button reaches from 220 to 340 down the screen and from 60 to 260 across, so the later
    // tap at 160, 254 hits both it and the middle of the toast. Only a toast that lets touches
    // through leaves tapped true.
    auto* below = root.rootViewController()->view()->add<Button>(QRectF(60, 220, 200, 120));
    below->onClick([&] { tapped = true; });

    auto* toast = new PLVSignPopUpToast("浇水成功");
    toast->showPopUp(2);
    step(500ms);
    ui::screenshot("signin_toast");
    EXPECT_EQ(toast->mainWindow()->width(), 190);
    EXPECT_EQ(toast->mainWindow()->x(), 65);
    // The toast stands 30 points above the middle of the screen, which is at 284.
    EXPECT_EQ(toast->mainWindow()->center().y(), 254);
    EXPECT_EQ(toast->contentView()->height(), toast->titleLabel()->height() + 50);
    ui::tapAt(QPointF(160, 254));
    EXPECT_TRUE(tapped);
    // 1.5 s have now passed of the 2 s asked for, so nothing has closed. After the next step it is
    // 2.3 s, enough for the toast to have gone.
    step(1000ms);
    EXPECT_EQ(notices.count, 0);
    step(800ms);
    EXPECT_EQ(notices.count, 1);
    EXPECT_FALSE(ui::find("浇水成功"));

    auto* loading = new PLVSignPopUpToastLoading;
    loading->showPopUp();
    step(100ms);
    const QString prefix = localized("StringSigninLoading");
    // The first text is read at 0.1 s and the others a second apart, well away from the moments
    // when the dots change. Spaces fill up the missing dots, and the label must not move sideways
    // as they change.
    QStringList seen{loading->titleLabel()->text()};
    const double left = loading->titleLabel()->x();
    for (int second = 0; second < 4; ++second) {
        step(1s);
        seen << loading->titleLabel()->text();
        EXPECT_EQ(loading->titleLabel()->x(), left);
    }
    EXPECT_EQ(seen, (QStringList{prefix + "...", prefix + "   ", prefix + ".  ", prefix + ".. ", prefix + "..."}));
    // Shown without a time, the toast stays for the four seconds above and goes only when it is
    // told to.
    loading->stopLoading();
    step(1s);
    EXPECT_EQ(notices.count, 2);

    // Timed, it counts its dots over the root screen and keeps its three dots over a screen of the caller's.
    auto* timed = new PLVSignPopUpToastLoading;
    timed->showPopUp(2.5);
    step(1100ms);
    EXPECT_EQ(timed->titleLabel()->text(), prefix + "   ");
    // At 2.4 s the timed toast is still there; at 2.8 s it has closed and its notification has
    // come.
    step(1300ms);
    EXPECT_EQ(notices.count, 2);
    step(400ms);
    EXPECT_EQ(notices.count, 3) << "closed by itself, with its shrink";
    auto* over = new PLVSignPopUpToastLoading;
    // After 1.1 s the text still has its three dots, where the toast over the root screen had
    // already gone blank. The time limit works all the same, and it is gone by 2.3 s.
    over->showPopUp(2, root.rootViewController());
    step(1100ms);
    EXPECT_EQ(over->titleLabel()->text(), prefix + "...");
    step(1200ms);
    EXPECT_EQ(notices.count, 4);
    EXPECT_FALSE(ui::find(prefix + "..."));
}

// The recharge card and a two-button alert on a phone of this size, in this language: every text stays on its card.
void lookAtThePopUps(QSize size, Language language) {
    // Screen size and language come before the root screen and the pop-ups, which are built and
    // measured under them.
    Device::setProfile({.screenSize = size});
    setLanguage(language);
    AppRootScreen root;
    const QString look = QString("%1-%2").arg(size.width()).arg(language == Language::Chinese ? "zh" : "en");
    const auto staysOnItsCard = [&look](SignInPopBaseViewController& pop) {
        const QRectF card = pop.mainWindow()->screenFrame();
        // Only visible labels with a text and inside this card are looked at. The static_cast is
        // reached only once the dynamic_cast before it has succeeded.
        for (View* text : ui::findAll([&](View* view) {
                 return dynamic_cast<Label*>(view) && !static_cast<Label*>(view)->text().isEmpty() &&
                        view->isVisible() && pop.mainWindow()->isAncestorOf(view);
             })) {
            const QRectF frame = text->screenFrame();
            EXPECT_TRUE(card.contains(frame))
                << static_cast<Label*>(text)->text().toStdString() << " " << look.toStdString();
            // A label squeezed to no width would hide its text, so that fails as well.
            EXPECT_GT(frame.width(), 0);
        }
        // The close icon, 22 points in the middle of its button, stays clear of the title.
        const QRectF closeIcon = pop.closeButton()->screenFrame().adjusted(9, 9, -9, -9);
        EXPECT_FALSE(pop.titleLabel()->screenFrame().intersects(closeIcon)) << look.toStdString();
    };

    auto* recharge = shown(new PLVRechargePopUp(3, [] {}));
    ui::screenshot("signin-look-recharge-" + look);
    staysOnItsCard(*recharge);
    recharge->dismissPopUp();
    ui::settle();

    auto* alert = new PLVSignInAlertPopUp;
    alert->titleString = localized("StringSigninNoWaterMoreTipTitle");
    alert->messageString = localized("StringSigninNoWaterMoreTipContent");
    alert->action1Title = localized("StringSigninNoWaterGetTipRightButton");
    alert->action2Title = localized("StringToastKnown");
    shown(alert);
    ui::screenshot("signin-look-alert-" + look);
    staysOnItsCard(*alert);
    // Long button texts must not make the two buttons overlap.
    EXPECT_FALSE(alert->actionButton()->screenFrame().intersects(alert->actionButton2()->screenFrame()));
    alert->dismissPopUp();
    ui::settle();

    // A title long enough to reach the close icon wraps short of it.
    auto* question = new PLVSignInAlertPopUp;
    question->titleString = localized("StringSigninWaterUseTopTip");
    question->action1Title = localized("StringCommonCancel");
    question->action2Title = localized("StringSigninContinue");
    shown(question);
    ui::screenshot("signin-look-question-" + look);
    staysOnItsCard(*question);
}

// Each pair of size and language is a test of its own, so a failure names the pair and starts from
// a fresh root screen.
TEST(SignInPopUps, LookOnTheSmallestPhoneInEnglish) {
    lookAtThePopUps({320, 568}, Language::English);
}

TEST(SignInPopUps, LookOnAMiddlePhoneInEnglish) {
    lookAtThePopUps({375, 667}, Language::English);
}

TEST(SignInPopUps, LookOnTheSmallestPhoneInChinese) {
    lookAtThePopUps({320, 568}, Language::Chinese);
}

TEST(SignInPopUps, LookOnAMiddlePhoneInChinese) {
    lookAtThePopUps({375, 667}, Language::Chinese);
}

} // namespace
} // namespace pelio::test
