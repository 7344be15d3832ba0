/*
 * Shows alerts and action sheets over the main window, taps or types at them and compares what
 * they report. watched() turns the dialog's signals and its click into words in one list, so a
 * single joined string checks order, index and number at once. Several tests also count taps on
 * what lies behind, to see where a touch ends up.
 */
#include "Platform/Ui/ActionSheet.h"
#include "Platform/Ui/AlertView.h"
#include "Platform/Ui/Screen.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"

namespace pelio {
namespace {

class Dialogs : public testing::Test {
protected:
    // Returns the dialog under its own type, so that a caller can go straight on to calls such as
    // showWithDuration(). The closures write into the fixture.
    template <class Kind>
    Kind* watched(Kind* dialog) {
        dialog->onClicked(ui::mainWindow(), [this](int index) { reports << QString("clicked %1").arg(index); });
        QObject::connect(dialog, &Dialog::willPresent, [this] { reports << "coming"; });
        QObject::connect(dialog, &Dialog::didPresent, [this] { reports << "shown"; });
        QObject::connect(dialog, &Dialog::willDismiss,
                         [this](int index) { reports << QString("going %1").arg(index); });
        QObject::connect(dialog, &Dialog::didDismiss, [this](int index) { reports << QString("gone %1").arg(index); });
        return dialog;
    }

    QStringList reports;
};

TEST_F(Dialogs, AnAlertBlocksTheScreenAndAnswersOnce) {
    int tapsBehind = 0;
    ui::mainWindow()->onTap([&] { ++tapsBehind; });
    auto* question = new AlertView("提示", "当前处于移动网络，继续下载会消耗流量。", "取消", {"继续"});
    // A dialog keeps one click handler: watched() sets another right after, so "replaced" must
    // never turn up in the reports.
    question->onClicked(ui::mainWindow(), [this](int) { reports << "replaced"; });
    const QPointer alert = watched(question);
    alert->show();
    ui::settle();
    ui::screenshot("alert");

    ui::tapAt({20, 600});
    // Taken before the first tap, as the button may be gone by the second. The second tap and the
    // Escape key arrive while the alert is closing and must not count as further answers.
    const QPointF button = ui::find("继续")->screenFrame().center();
    ui::tapAt(button);
    ui::tapAt(button);
    ui::pressKey(Qt::Key_Escape);
    ui::settle();
    EXPECT_EQ(reports.join(", "), "coming, shown, going 1, clicked 1, gone 1");
    EXPECT_EQ(tapsBehind, 0);
    EXPECT_FALSE(alert);

    // The same spot as before, now with no alert in the way, proves that the earlier tap was
    // blocked and hadn't just missed.
    ui::tapAt({20, 600});
    EXPECT_EQ(tapsBehind, 1);
}

// A dialog takes no press made before it stood drawn. One that came by itself lets the press through to what it was
// aimed at; one that a tap asked for lets it go nowhere, so that a second tap on what asked for it asks no more.
TEST_F(Dialogs, APressMadeWhileADialogComesInIsNotTheDialogs) {
    for (const bool unasked : {true, false}) {
        SCOPED_TRACE(unasked ? "unasked" : "asked");
        int tapsBehind = 0;
        View* behind = ui::mainWindow()->add<View>(screenBounds());
        behind->onTap([&] { ++tapsBehind; });
        const QPointer alert = watched(new AlertView("提示", "已经下载完了。", "好的", {}));
        if (unasked)
            alert->setArrivesUnasked();
        alert->show();
        const QPointF button = ui::find("好的")->screenFrame().center();
        // Guards the test itself: if the alert had already arrived, the taps below would be
        // ordinary ones.
        ASSERT_FALSE(alert->hostWindow()->hasArrived());
        ui::tapAt(button);
        test::step(40ms);
        ui::tapAt({20, 600});
        ui::settle();
        EXPECT_TRUE(alert && alert->isShowing()) << "its button was not there yet";
        // Two taps were made too early, one on the button's place and one beside it; both get
        // through or neither does.
        EXPECT_EQ(tapsBehind, unasked ? 2 : 0);

        ui::tapAt(button);
        ui::settle();
        EXPECT_FALSE(alert);
        EXPECT_EQ(tapsBehind, unasked ? 2 : 0);
        // Otherwise this view would stay in the window for the second round, and the old reports
        // with it.
        behind->discard();
        reports.clear();
    }
}

TEST_F(Dialogs, AnAlertKeepsItsButtonsInReachUnderALongMessage) {
    // Eighty lines are meant to be more than the screen holds, so the message has to give way and
    // leave the buttons where a tap can reach them.
    watched(new AlertView("新版本", QString("修复了一些问题。\n").repeated(80), "以后再说", {"更新", "忽略"}))->show();
    ui::settle();
    ui::screenshot("alert-long");
    ui::tap("以后再说");
    ui::settle();
    EXPECT_EQ(reports.join(", "), "coming, shown, going 0, clicked 0, gone 0");
}

TEST_F(Dialogs, ATimedAlertClosesWithoutAClick) {
    watched(new AlertView("已复制", {}, {}))->showWithDuration(3s);
    // Still open 100 ms before its time is up; the next 500 ms cover the rest and the closing. It
    // closes with index 0, but without a "clicked".
    test::step(2900ms);
    EXPECT_TRUE(ui::isShown("已复制"));
    test::step(500ms);
    EXPECT_EQ(reports.join(", "), "coming, shown, going 0, gone 0");
    EXPECT_EQ(Screen::sharedInstance().keyWindow(), ui::mainWindow());
}

TEST_F(Dialogs, ASheetNumbersItsButtonsFromTheTop) {
    // The destructive button is 0, the others follow, and cancel comes last with 2. A tap outside
    // the sheet and the Escape key both count as cancel.
    const std::vector<std::pair<std::function<void()>, int>> answers{
        {[] { ui::tap("删除"); }, 0},
        {[] { ui::tap("移到最后"); }, 1},
        {[] {
             ui::tapAt({200, 100});
         },
         2},
        {[] { ui::pressKey(Qt::Key_Escape); }, 2},
    };
    for (const auto& [answer, index] : answers) {
        watched(new ActionSheet("确定删除这 2 本书吗？", "取消", "删除", {"移到最后"}))->show();
        ui::settle();
        ui::screenshot("action-sheet");
        answer();
        ui::settle();
        // Empties the list for the next round. A single arg() fills in all three places, as they
        // share the number %1.
        EXPECT_EQ(std::exchange(reports, {}).join(", "),
                  QString("coming, shown, going %1, clicked %1, gone %1").arg(index));
    }
}

} // namespace
} // namespace pelio
