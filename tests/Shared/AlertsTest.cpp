#include "Platform/System/Device.h"
#include "Platform/Ui/NavigationController.h"
#include "Shared/Alerts/PLVAlertView.h"
#include "Shared/Alerts/PLVCustomUserAlertView.h"
#include "Shared/Alerts/PLVUtilAlertView.h"
#include "Shared/Base/PLVUIViewController.h"
#include "Shared/Cells/PLVModalItemTableViewCell.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"

namespace pelio {
namespace {

// Shows an alert and writes down what it reports.
PLVUtilAlertView* showAlert(QStringList& log, const QString& cancel, const QStringList& others, int boldIndex = -1) {
    using Alert = PLVUtilAlertView;
    ui::mainWindow();
    auto* alert = new Alert(Alert::Scheme::Day, boldIndex);
    alert->setupWithTitle({}, "message", {}, cancel, others);

    QObject::connect(alert, &Alert::willPresentAlertView, [&log] { log << "willPresent"; });
    QObject::connect(alert, &Alert::didPresentAlertView, [&log] { log << "didPresent"; });
    QObject::connect(alert, &Alert::clickedButtonAtIndex, [&log](int i) { log << QString("clicked %1").arg(i); });
    QObject::connect(alert, &Alert::willDismissWithButtonIndex, [&log](int i) { log << QString("will %1").arg(i); });
    QObject::connect(alert, &Alert::didDismissWithButtonIndex, [&log](int i) { log << QString("did %1").arg(i); });
    alert->show();
    ui::settle();
    return alert;
}

TEST(UtilAlert, ArrangesNumbersAndEmphasisesItsButtons) {
    struct Case {
        QString cancel;
        QStringList others;
        int boldIndex;
        QString layout; // index:title@column,row with a star for bold and a stroke for a line under the row
    };
    const Case cases[] = {
        {"x", {}, -1, "0:x@0,0*"},
        {"x", {"a"}, -1, "0:x@0,0 1:a@1,0*"},
        {"x", {"a"}, 0, "0:x@0,0* 1:a@1,0"},
        {"x", {"a", "b", "c"}, -1, "0:x@0,3* 1:a@0,0_ 2:b@0,1_ 3:c@0,2_"},
        {"", {"a", "b", "c"}, -1, "0:a@0,0_ 1:b@0,1_ 2:c@0,2*"},
    };

    for (const Case& c : cases) {
        QStringList log;
        PLVUtilAlertView* alert = showAlert(log, c.cancel, c.others, c.boldIndex);
        const View* message = ui::find("message");
        EXPECT_EQ(message->y(), 40);

        QStringList layout;
        double bottom = 0;
        for (int i = 0; i < alert->numberOfButtons(); ++i) {
            PLVModalItemTableViewCell* cell = alert->buttonCellForIndex(i);
            ASSERT_TRUE(cell) << i;
            const QRectF frame = cell->convertTo(cell->bounds(), alert->contentView());
            layout << QString("%1:%2@%3,%4%5%6")
                          .arg(i)
                          .arg(cell->textLabel()->text())
                          .arg(frame.x() / 135)
                          .arg((frame.y() - message->bottom() - 28) / 44)
                          .arg(cell->textLabel()->font() == boldSystemFont(16) ? "*" : "")
                          .arg(cell->lineView()->isHidden() ? "" : "_");
            bottom = std::max(bottom, frame.bottom());
        }
        EXPECT_EQ(layout.join(' '), c.layout);
        EXPECT_EQ(alert->size(), QSizeF(270, bottom));
        alert->dismissWithClickedButtonIndex(0, false);
    }
}

// Pictures of the rows by day and by night, on the narrowest phone and a common one.
class UtilAlertLook : public testing::TestWithParam<int> {};

TEST_P(UtilAlertLook, RowsSitInsideThePanelByDayAndNight) {
    Device::setProfile({.screenSize = {GetParam(), GetParam() == 320 ? 568 : 667}});
    ui::mainWindow();
    for (const auto scheme : {PLVUtilAlertView::Scheme::Day, PLVUtilAlertView::Scheme::Night}) {
        const bool night = scheme == PLVUtilAlertView::Scheme::Night;
        for (const QStringList& others : {QStringList{"开通会员"}, QStringList{"充值", "开通会员"}}) {
            auto* alert = new PLVUtilAlertView(scheme);
            alert->setupWithTitle("购买提示", "本书为会员书籍，开通会员即可免费阅读全本。", "余额不足时请先充值",
                                  "取消", others);
            alert->show();
            ui::settle();
            const QRectF panel = alert->representationView()->screenFrame();
            for (int i = 0; i < alert->numberOfButtons(); ++i)
                EXPECT_TRUE(panel.contains(alert->buttonCellForIndex(i)->screenFrame())) << i;
            ui::screenshot(
                QString("util-alert-%1-%2-%3").arg(night ? "night" : "day").arg(others.size() + 1).arg(GetParam()));
            alert->dismissWithClickedButtonIndex(0, false);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, UtilAlertLook, testing::Values(320, 375));

TEST(UtilAlert, ReportsOneTapInOrderAndTakesNoneWhileItCloses) {
    QStringList log;
    const QPointer alert = showAlert(log, "No", {"Buy"});
    const QPointF buy = ui::find("Buy")->screenFrame().center();

    ui::tapAt(buy);
    test::step(50ms);
    ui::tapAt(buy);
    ASSERT_TRUE(alert && alert->isVisible());

    test::step(600ms);
    EXPECT_EQ(log, (QStringList{"willPresent", "didPresent", "clicked 1", "will 1", "did 1"}));
    EXPECT_TRUE(alert.isNull());
    EXPECT_TRUE(ui::mainWindow()->isKeyWindow());
}

TEST(UtilAlert, AlertsStackAndCloseOneByOne) {
    QStringList lowerLog;
    QStringList upperLog;
    PLVUtilAlertView* lower = showAlert(lowerLog, "lower", {});
    PLVUtilAlertView* upper = showAlert(upperLog, "upper", {});
    EXPECT_FALSE(ui::isReachable(ui::find("lower")));

    upper->window()->rootViewController()->dismiss();
    ui::settle();
    EXPECT_EQ(upperLog.mid(2), (QStringList{"will -1", "did -1"}));
    EXPECT_TRUE(lower->window()->isKeyWindow());

    lower->dismissWithClickedButtonIndex(0, false);
    lower->dismissWithClickedButtonIndex(0, false);
    EXPECT_EQ(lowerLog.mid(2), (QStringList{"will 0", "did 0"}));
    EXPECT_FALSE(ui::isShown("lower"));
}

TEST(UtilAlert, EscapeChoosesCancel) {
    QStringList log;
    showAlert(log, "No", {"Buy"});
    ui::pressKey(Qt::Key_Escape);
    ui::settle();
    EXPECT_EQ(log.mid(2), (QStringList{"clicked 0", "will 0", "did 0"}));
}

TEST(UtilAlert, GrowsAroundItsContentAndCanKeepItsTopEdge) {
    ui::mainWindow();
    auto* content = new ViewController;
    content->view()->setSize({200, 100});
    auto* alert = new PLVUtilAlertView(content);
    alert->show();
    ui::settle();
    EXPECT_EQ(alert->size(), QSizeF(200, 144));

    const double top = alert->representationView()->y();
    alert->setKeepTopAlignment(true);
    alert->setSize({200, 256}, true);
    ui::settle();
    EXPECT_EQ(content->view()->screenFrame(), QRectF(87.5, top, 200, 300));

    auto* form = new ViewController;
    form->view()->setSize({240, 160});
    auto* stacked = new PLVUtilAlertView(new NavigationController(form));
    EXPECT_EQ(stacked->size(), QSizeF(240, 204));
    stacked->dismissWithClickedButtonIndex(0, false);
}

TEST(ModalAlert, ConfirmLeavesItOpenAndCancelClosesIt) {
    ui::mainWindow();
    QStringList log;
    const QPointer dialog = new PLVAlertView({20, 200, 335, 206});
    dialog->configAlertView(
        "Question", new View, "Cancel", "Sure", [&] { log << "cancel"; }, [&] { log << "sure"; });
    dialog->show();

    ui::tap("Sure");
    ui::tap("Cancel");
    test::step(300ms);
    EXPECT_EQ(log, (QStringList{"sure", "cancel"}));
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(Screen::sharedInstance().hitTest({5, 300}), ui::mainWindow());
}

TEST(NoticeLine, TheLastNoticeStaysAndFollowsItsScreen) {
    const auto strip = [] { return &PLVCustomUserAlertView::shareInstance(); };
    auto* first = new PLVUIViewController;
    ui::show(first);

    strip()->showAlert("one", first);
    test::step(1s);
    strip()->showAlert("two", first);
    test::step(300ms);
    EXPECT_EQ(strip()->alertLabel()->text(), "one");
    test::step(10s);
    EXPECT_TRUE(ui::isShown("two"));

    auto* second = new PLVUIViewController;
    strip()->showAlert("three", second);
    ui::show(second); // deletes the first screen
    test::step(1s);
    EXPECT_TRUE(ui::isShown("three"));

    strip()->showAlert("withdrawn", second);
    strip()->disMissAlert();
    test::step(1s);
    EXPECT_EQ(strip()->superview(), nullptr);
}

} // namespace
} // namespace pelio
