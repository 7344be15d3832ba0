/*
 * Drives a switch, a slider and a spinner in the main window with simulated touches and checks
 * what they report and show. The switch and the slider sit on a page 2000 points tall that could
 * scroll under the same drag, so the page's offset tells which of the two took the gesture.
 */
#include "Platform/Ui/ScrollView.h"
#include "Platform/Ui/Slider.h"
#include "Platform/Ui/Spinner.h"
#include "Platform/Ui/Switch.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"

namespace pelio {
namespace {

ScrollView* addScrollingPage() {
    auto* page = ui::mainWindow()->add<ScrollView>(screenBounds());
    page->setContentSize({375, 2000});
    return page;
}

TEST(Switch, ReportsOnlyTheUsersChanges) {
    ScrollView* page = addScrollingPage();
    auto* toggle = page->add<Switch>(QPointF(100, 300));
    QList<bool> reports;
    QObject::connect(toggle, &Switch::toggled, [&](bool on) { reports << on; });

    ui::tap(toggle);
    ui::drag({110, 315}, {150, 315}); // already on
    ui::drag({140, 315}, {20, 315});
    toggle->setOn(true);
    toggle->setEnabled(false);
    ui::tapAt({125, 315});
    toggle->setEnabled(true);
    // A drag straight up from the switch goes to the page, which scrolls by the finger's 100
    // points while the switch stays on.
    ui::drag({125, 315}, {125, 215});

    EXPECT_EQ(reports, (QList<bool>{true, false}));
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(page->contentOffset().y(), 100);
}

TEST(Slider, KeepsTheFingerWhereverItGoes) {
    ScrollView* page = addScrollingPage();
    auto* slider = page->add<Slider>(QRectF(50, 300, 224, 30));
    QStringList reports;
    QObject::connect(slider, &Slider::touchDown, [&] { reports << "down"; });
    QObject::connect(slider, &Slider::slidingEnded, [&] { reports << QString::number(slider->value()); });

    slider->setValue(0.25);
    ui::screenshot("slider");
    // The value runs over 200 of the slider's 224 points, so 0.25 puts the thumb's middle at 112.
    // The finger lands 5 points beside it and keeps that distance: moved by 50 to 167, it gives
    // 0.5.
    ui::tapAt({117, 315}); // on the thumb, beside its middle
    ui::drag({117, 315}, {167, 100});
    ui::tapAt({212, 315});
    ui::drag({212, 315}, {370, 315});

    EXPECT_EQ(reports.join(' '), "down 0.25 down 0.5 down 0.75 down 1");
    EXPECT_EQ(page->contentOffset().y(), 0);
}

TEST(Spinner, ShowsOnlyWhileItTurns) {
    auto* spinner = ui::mainWindow()->add<Spinner>();
    EXPECT_FALSE(ui::isShown(spinner));

    spinner->startAnimating();
    // Taken before any time passes, so that a different picture 200 ms later proves the turning.
    const QImage before = spinner->snapshot();
    test::step(200ms);
    EXPECT_TRUE(ui::isShown(spinner));
    EXPECT_NE(spinner->snapshot(), before);
    ui::screenshot("spinner");

    spinner->stopAnimating();
    EXPECT_FALSE(ui::isShown(spinner));
}

} // namespace
} // namespace pelio
