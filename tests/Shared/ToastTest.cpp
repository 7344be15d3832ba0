/*
 * Tests the app's single toast: how long it stays, what replaces it, whether it holds back
 * touches, and what becomes of it when its host view goes. Toasts are asked for through static
 * calls on a shared manager, which has one current display, and the tests look at that display
 * after letting time pass. Since each new toast takes over from the last, much of this is about
 * leftovers, such as timers, fades and delays, that must not touch a later toast.
 */
#include "Platform/System/Queues.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Fonts.h"
#include "Shared/Alerts/PLVUtilAlertView.h"
#include "Shared/Toast/PLVBookProgressHUD.h"
#include "Shared/Toast/PLVToastManager.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"

namespace pelio {
namespace {

using Toasts = PLVToastManager;

class Toast : public testing::Test {
protected:
    // The text that is up after that much time; empty when there is no toast.
    static QString textAfter(Duration time) {
        test::pump();
        test::step(time);
        // The display must also be in a window: a toast the manager counts as visible but that
        // nobody can see gives an empty text.
        return Toasts::sharedManager().isVisible() && hud().isInWindow() ? hud().text() : QString();
    }

    static PLVBookProgressHUD& hud() { return Toasts::sharedManager().hud(); }

    Window* m_window = ui::mainWindow();
    const QString m_loading = localized("StringToastLoading");
};

TEST_F(Toast, ANoticeFromAnyThreadStaysForTwoSeconds) {
    Queue::background().run([] { Toasts::showNotReachableErrorToastInView(); });
    test::settle();

    EXPECT_EQ(textAfter(1950ms), localized("StringToastNotReachableError"));
    EXPECT_EQ(hud().type(), PLVToastMark::Error);
    EXPECT_EQ(hud().superview(), m_window);
    // 2250ms after it came up, so the two seconds and the fade are both over.
    EXPECT_EQ(textAfter(300ms), "");
}

TEST_F(Toast, NeitherTheTimerNorTheFadeOfOneToastClosesTheNext) {
    Toasts::showNoticeToastWithMsg("first", PLVToastMark::Success);
    EXPECT_EQ(textAfter(1s), "first");
    const QString firstSession = hud().sessionID();
    Toasts::showIndicatorToastWithName("StringToastLoading");
    // The first notice would have run out one second into this wait; its timer must not close the
    // spinner toast that took its place.
    EXPECT_EQ(textAfter(30s), m_loading);
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{32}$").match(firstSession).hasMatch()) << firstSession.toStdString();
    EXPECT_NE(hud().sessionID(), firstSession);

    Toasts::dismissToast();
    // 100ms into the fade the old text is still up. The next toast starts from there and must be
    // fully opaque later, not carried away by that fade.
    EXPECT_EQ(textAfter(100ms), m_loading);
    Toasts::showToastAfterIndicator("done", PLVToastMark::None);
    EXPECT_EQ(textAfter(1900ms), "done");
    EXPECT_EQ(hud().panelView()->shownAlpha(), 1);
    EXPECT_EQ(hud().indicatorView(), nullptr);
    EXPECT_EQ(textAfter(400ms), "");
}

TEST_F(Toast, ADelayedNoticeReplacesWhatCameMeanwhile) {
    Toasts::showNoticeToastWithName("StringRetry", PLVToastMark::Error, 3s);
    EXPECT_EQ(textAfter(1s), "");
    Toasts::showToast("waiting", nullptr, 0ms, PLVToastMark::Spinner);
    Toasts::changeToastMassage("still waiting");

    // 2.9s after the first call, just before the delayed notice is due. It appears at 3s and is
    // still up at 4.9s, so its two seconds count from when it appears and not from the call.
    EXPECT_EQ(textAfter(1900ms), "still waiting");
    EXPECT_EQ(textAfter(2s), localized("StringRetry"));
    EXPECT_EQ(textAfter(400ms), "");
}

TEST_F(Toast, OnlyItsOwnIdentifierDismissesIt) {
    Toasts::showIndicatorToastWithName("StringToastLoading");
    test::pump();
    Toasts::sharedManager().setToastIdentifier(7);

    // Another identifier leaves the toast up, so a late dismissal cannot close a toast that has a
    // different one.
    Toasts::dismissToastWithIdentifier(0);
    EXPECT_EQ(textAfter(1s), m_loading);
    Toasts::dismissToastWithIdentifier(7);
    EXPECT_EQ(textAfter(1s), "");
}

TEST_F(Toast, BlocksTouchesOnlyWhenAsked) {
    int taps = 0;
    m_window->onTap([&] { ++taps; });

    // The blocking toast comes first, so the second round also shows that its successor does not
    // go on blocking. The count carries over: 0, then 1.
    for (const bool blocks : {true, false}) {
        Toasts::showIndicatorToastWithName("StringToastLoading", nullptr, blocks);
        textAfter(500ms);
        ui::tapAt(m_window->center());
        EXPECT_EQ(taps, blocks ? 0 : 1);
    }
}

// The app's own display lets touches through in its font; the plain one keeps the display's own look and holds them.
TEST_F(Toast, ThePlainDisplayHasNoneOfTheAppsLook) {
    const PLVBookProgressHUD app(PLVToastMark::Success);
    const PLVBookProgressHUD plain(PLVBookProgressHUD::PlainLook(), PLVToastMark::Success);
    EXPECT_EQ(app.textLabel()->font(), appFont(14));
    EXPECT_NE(plain.textLabel()->font(), appFont(14));
    EXPECT_FALSE(app.isUserInteractionEnabled());
    EXPECT_TRUE(plain.isUserInteractionEnabled());
    for (const PLVBookProgressHUD* hud : {&app, &plain}) {
        EXPECT_EQ(hud->type(), PLVToastMark::Success);
        EXPECT_TRUE(hud->indicatorView());
        EXPECT_EQ(hud->textLabel()->textColor(), QColor(Qt::white));
    }
}

TEST_F(Toast, CopesWithHostsThatAreDeleted) {
    auto* host = m_window->add<View>(screenBounds());
    Toasts::showIndicatorToastWithName("StringToastLoading", host, true);
    EXPECT_EQ(textAfter(500ms), m_loading);

    Toasts::showIndicatorToastWithName("StringToastLoading", host, true);
    // The host goes right after the call, before any time has passed for the toast.
    delete host;
    EXPECT_EQ(textAfter(500ms), "") << "a wait on a screen that has gone must not block the app";

    host = m_window->add<View>(screenBounds());
    Toasts::showNoticeToastWithMsg("saved", PLVToastMark::Success, host);
    delete host;
    // Unlike the blocking wait, a notice is still shown when its host has gone: its news would
    // otherwise be lost.
    EXPECT_EQ(textAfter(500ms), "saved");
}

TEST_F(Toast, TheAnswerToAnAlertOutlivesTheAlertsWindow) {
    auto* alert = new PLVUtilAlertView;
    alert->setupWithTitle("Buy?", {}, {}, "No", {"Yes"});
    QObject::connect(alert, &PLVUtilAlertView::clickedButtonAtIndex,
                     [] { Toasts::showIndicatorToastWithName("StringToastLoading", nullptr, true); });
    alert->show();
    ui::tap("Yes");

    EXPECT_EQ(textAfter(3s), m_loading);
    // The toast asked for in the alert's own answer must sit in the main window; in the alert's
    // window it would vanish with the alert.
    EXPECT_EQ(hud().superview(), m_window);
}

} // namespace
} // namespace pelio
