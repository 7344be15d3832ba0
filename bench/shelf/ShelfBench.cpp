// Times a full shelf in the whole app, offscreen and drawn by the processor alone. "Ready" is the work on the main
// thread; "shown" adds drawing a frame of the whole screen and copying it out.
#include "Modules/BookShelfClasses/BookShelfViews/ShelfView.h"
#include "Modules/BookShelfClasses/PLVBookShelfRootViewController.h"
#include "support/AppHarness.h"
#include "support/CoreBooks.h"

#include <QElapsedTimer>

#include <cstdio>

namespace pelio::test {
namespace {

constexpr double kPointsPerFrame = 30; // a brisk flick

double millisecondsOf(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

void timeScrolling(ShelfGrid& grid) {
    std::vector<double> frames;
    for (double y = grid.minimumOffset().y(); y < grid.maximumOffset().y(); y += kPointsPerFrame) {
        frames.push_back(millisecondsOf([&] {
            grid.setContentOffset({0, y});
            pump();
            Screen::sharedInstance().grab();
        }));
    }
    std::ranges::sort(frames);
    std::printf("scrolled frame shown      median %.1f ms, 95%% %.1f ms, worst %.1f ms\n", frames[frames.size() / 2],
                frames[frames.size() * 95 / 100], frames.back());
}

void timeShelf() {
    App app;
    const double load = millisecondsOf([] { shelfData(); });
    std::printf("%lld books loaded          %.1f ms\n", shelfData().userBooks().size(), load);
    app.launch();

    PLVBookShelfRootViewController second;
    std::printf("screen built and filled   %.1f ms\n",
                millisecondsOf([&] { static_cast<ShelfView*>(second.view())->grid()->visibleCells(); }));
    std::printf("refresh ready             %.1f ms\n", millisecondsOf([&] { second.refreshBookShelf(); }));
    timeScrolling(*ui::find<ShelfGrid>());
}

} // namespace

TEST(ShelfBench, ThreeHundredBooks) {
    launches({fillShelfWithCoveredBooks, timeShelf});
}

} // namespace pelio::test
