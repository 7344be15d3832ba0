// Times the daily game in the whole app, offscreen and drawn by the processor alone: each frame of a watering
// animation (the scene stepped by one display refresh, drawn and copied out), and entering the game with the month's
// bundle already stored, from the tap to the first frame that shows the plant.
#include "Modules/SignIn/Controller/PLVSignInViewController.h"
#include "Modules/SignIn/Manager/PLVSignInResourceManager.h"
#include "Platform/Ui/Scene/Director.h"
#include "server/SignIn.h"
#include "support/AppHarness.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace pelio::test {
namespace {

using namespace scene;

double millisecondsOf(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Inside app-bench the figures go to its list as well as to the terminal.
void record(const char* name, double value) {
    if (const QByteArray out = qgetenv("PELIO_BENCH_OUT"); !out.isEmpty())
        std::ofstream(out.toStdString(), std::ios::app) << name << ' ' << value << '\n';
}

PLVSignIn* game() {
    return dynamic_cast<PLVSignIn*>(Director::shared().runningScene());
}

void prepareMonth(TestServer& server) {
    QList<int> days(8, server::SignInMonths::Watered);
    server::SignInMonths(server.site()->store()).setMonth("9001", Clock::now().date(), days, 3);
}

// The first visit fetches the bundle; the timed ones find it stored.
void fetchTheBundle() {
    App app;
    prepareMonth(app.server);
    app.launch();
    PLVSignInViewController::sharedInstance().showSignInView();
    if (!waitFor([] { return game() != nullptr; }))
        std::printf("the bundle did not arrive\n");
    LifeCycle::terminate();
}

void timeTheGame() {
    App app;
    prepareMonth(app.server);
    app.launch();
    std::vector<double> entries;
    for (int visit = 0; visit < 5; ++visit) {
        entries.push_back(millisecondsOf([] {
            PLVSignInViewController::sharedInstance().showSignInView();
            pump();
            Screen::sharedInstance().grab();
        }));
        if (!game() || !game()->seed())
            std::printf("the game did not show its plant\n");
        step(2s);
        PLVSignInViewController::sharedInstance().close();
        step(2s);
    }
    std::ranges::sort(entries);
    std::printf("entry to the plant shown  median %.1f ms, worst %.1f ms (target 300)\n", entries[entries.size() / 2],
                entries.back());
    record("signin_entry_ms", entries[entries.size() / 2]);
    record("signin_entry_max_ms", entries.back());

    PLVSignInViewController::sharedInstance().showSignInView();
    step(2s);
    Director& director = Director::shared();
    director.stopAnimation(); // the frames below step it by hand, one display refresh each
    std::vector<double> frames;
    game()->wateringAnimation({});
    for (Duration played{}; played < 2700ms; played += kFrameInterval)
        frames.push_back(millisecondsOf([&] {
            director.step(toSeconds(kFrameInterval));
            pump();
            Screen::sharedInstance().grab();
        }));
    std::ranges::sort(frames);
    std::printf("watering frame shown      median %.1f ms, 95%% %.1f ms, worst %.1f ms over %zu frames (target 16)\n",
                frames[frames.size() / 2], frames[frames.size() * 95 / 100], frames.back(), frames.size());
    record("watering_frame_ms", frames[frames.size() / 2]);
    record("watering_frame_max_ms", frames.back());
}

} // namespace

TEST(SignInBench, WateringFramesAndEntry) {
    launches({fetchTheBundle, timeTheGame});
}

} // namespace pelio::test
