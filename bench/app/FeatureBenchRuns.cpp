// The figures of app-bench that buying and listening give, in the whole app, offscreen and drawn by the processor
// alone, and the resident memory over an hour of using every feature. The clock stands still: where the app waits a
// fixed time before it moves (a panel's slide, a pause between sentences), the clock is stepped, which costs nothing.
#include "CommonLibs/Settings/PLVReaderSetManager.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Modules/AudioBook/ListeningMode.h"
#include "Modules/MoreTabClasses/MineTabPorts.h"
#include "Platform/Services/Speech.h"
#include "Platform/System/Files.h"
#include "Platform/Ui/NavigationController.h"
#include "Platform/Ui/Screen.h"
#include "Platform/Web/WebView.h"
#include "Shared/Ports/LaterFeatures.h"
#include "support/AppReaderMenu.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>

#include <malloc.h>
#include <unistd.h>

#include <fstream>

namespace pelio::test::reading {
namespace {

constexpr auto kBuy = "/iosapi/buy/index";
constexpr qint64 kFirstPaid = 3;
constexpr int kPanelSamples = 20;
constexpr int kBoughtSamples = 10;
constexpr int kListeningSamples = 10;
constexpr Duration kHour = std::chrono::hours(1);
constexpr Duration kWarmUp = std::chrono::minutes(10);
constexpr auto kWebPagePatience = 10s;
constexpr auto kEngineAfterLeaving = 300ms;

void record(const char* name, double value) {
    std::ofstream(qgetenv("PELIO_BENCH_OUT").toStdString(), std::ios::app) << name << ' ' << value << '\n';
}

double millisecondsSince(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> values) {
    std::ranges::sort(values);
    return values[values.size() / 2];
}

double megabytes(size_t bytes) {
    return static_cast<double>(bytes) / (1024 * 1024);
}

double residentMegabytes() {
    const QList<QByteArray> pages = readFile("/proc/self/statm").value_or(QByteArray()).split(' ');
    return pages.value(1).toDouble() * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024 * 1024);
}

// Lets the app's own timers run in frame steps, without waiting for them, until the condition holds.
bool untilWithClock(const std::function<bool()>& condition) {
    for (int frame = 0; frame < 600; ++frame) {
        if (condition())
            return true;
        Clock::advance(kFrameInterval);
        pump();
    }
    return condition();
}

void openSerial(App& app) {
    app.launch();
    app.server.site()->payments().credit("9001", 100000);
    PLVUserManager::sharedInstance().wallet().updateBalance();
    open(app, app.addServerBook("700"));
}

// A tap that is skipped when its view is away or covered, as a wandering hour may find it.
bool tapIfThere(const QString& nameOrText) {
    View* view = ui::find(nameOrText);
    if (!view || !ui::isReachable(view))
        return false;
    ui::tapAt(view->screenFrame().center());
    return true;
}

bool showPaidChapter(qint64 index) {
    PLVReaderSetManager::sharedInstance().setAutoBuy("700", false);
    if (!reader().gotoChapter(hub().chapterByIndex(index)))
        return false;
    if (!waitFor([&] { return place().first == index && hub().readingChapter->previewMode; }))
        return false;
    waitForPage();
    return ui::waitForView("page.buy");
}

} // namespace

// From the tap on the page's buy button, its offer at hand, to the first frame that shows the purchase panel.
TEST(AppBench, PurchasePanelAfterTheTap) {
    App app;
    openSerial(app);
    ASSERT_TRUE(showPaidChapter(kFirstPaid));
    std::vector<double> milliseconds;
    for (int sample = 0; sample < kPanelSamples; ++sample) {
        QElapsedTimer timer;
        timer.start();
        ASSERT_TRUE(ui::tap("page.buy"));
        ASSERT_TRUE(untilWithClock([] { return ui::isShown("purchase.panel"); }));
        Screen::sharedInstance().grab();
        milliseconds.push_back(millisecondsSince(timer));
        ui::pressKey(Qt::Key_Escape);
        step(1s);
        settle();
        if (ui::isShown("purchase.panel"))
            ui::tapAt({screenWidth() / 2, 100});
        step(1s);
        settle();
    }
    record("purchase_panel_ms", median(milliseconds));
}

// From the server's reply to a purchase to the first frame that shows the bought chapter's full first page. The reply
// is held and let go when the clock starts, so the figure holds its way back, the chapter's file, the new layout and
// the drawing.
TEST(AppBench, BoughtChapterAfterTheReply) {
    App app;
    openSerial(app);
    std::vector<double> milliseconds;
    for (qint64 index = kFirstPaid; index < kFirstPaid + kBoughtSamples; ++index) {
        ASSERT_TRUE(showPaidChapter(index));
        ASSERT_TRUE(ui::tap("page.buy"));
        ASSERT_TRUE(ui::waitForView("purchase.panel"));
        ui::settle();
        app.server.hold(kBuy);
        app.server.clearReceived();
        ASSERT_TRUE(ui::tap("purchase.buy"));
        ASSERT_TRUE(waitWithoutTime([&] { return app.server.count(kBuy) == 1; }));
        QElapsedTimer timer;
        timer.start();
        app.server.release(kBuy);
        ASSERT_TRUE(waitWithoutTime([] { return !hub().readingChapter->previewMode; }));
        waitForPage();
        Screen::sharedInstance().grab();
        milliseconds.push_back(millisecondsSince(timer));
        step(3s);
        settle();
    }
    record("bought_page_ms", median(milliseconds));
}

// From the tap on the listening button to the first sentence handed to the synthesizer, which is the silent one of
// the tests: what is measured is the app's own way there.
TEST(AppBench, FirstSentenceAfterTheListeningButton) {
    App app;
    app.launch();
    open(app, app.importBook("渡口.txt", sampleNovel(30, 40)));
    Speech::SilentSynthesizer& synthesizer = *Speech::SilentSynthesizer::installed();
    std::vector<double> milliseconds;
    for (int sample = 0; sample <= kListeningSamples; ++sample) {
        tapPage();
        if (!ui::isShown("menu.listen"))
            tapPage();
        if (ui::isShown("audiobook.tip")) {
            ui::tapAt({screenWidth() / 2, 300});
            step(300ms);
        }
        const qsizetype before = synthesizer.spoken().size();
        QElapsedTimer timer;
        timer.start();
        ASSERT_TRUE(ui::tap("menu.listen"));
        // The first time, the guide stands in between; that sample is not counted.
        if (sample == 0) {
            step(600ms);
            for (const char* guide : {"audiobook.guide.first", "audiobook.guide.second"}) {
                if (ui::waitForView(guide)) {
                    step(400ms);
                    ui::tap(guide);
                }
            }
        }
        ASSERT_TRUE(untilWithClock([&] { return synthesizer.spoken().size() > before; }));
        if (sample > 0)
            milliseconds.push_back(millisecondsSince(timer));
        ListeningMode::sharedInstance().audioBookExit();
        step(1s);
        settle();
    }
    record("first_sentence_ms", median(milliseconds));
}

// An hour on the clock of reading, buying, listening, recharging, the balance, the membership's area, coupons, the
// billing records and the mine tab, round after round; resident memory after the first ten minutes, at the half hour
// and at the end. To find what grows, PELIO_BENCH_HOUR_FEATURES may name some of the features (a list such as
// "reading,coupons"; see `kHourFeatures`) to use alone, PELIO_BENCH_HOUR_MINUTES may shorten or lengthen the hour, and
// PELIO_BENCH_HOUR_TRACE may name a file that gets, after each round, the minute, the resident megabytes, and the
// megabytes that the allocator has handed out and that it holds from the system.
struct HourFeature {
    const char* name;
    std::function<void(App&, qint64& index)> use;
};

void backOut() {
    for (int back = 0; back < 4; ++back) {
        ui::pressKey(Qt::Key_Escape);
        step(700ms);
    }
    settle();
}

void showForAWhile(const std::function<void()>& show) {
    show();
    step(3s);
    backOut();
}

// The web engine works in real time, which the stepped clock does not give it. A web page that shows is let load, as
// a person would let it, before it is left, and the engine is let finish with it after. (Each engine view that goes
// while its page still loads leaves some 50 KB behind inside the engine.)
void letWebPageLoad() {
    const QDeadlineTimer loading(kWebPagePatience);
    std::ignore = waitWithoutTime([&] {
        const WebView* page = ui::find<WebView>();
        return !page || loading.hasExpired() || (page->hasRequest() && !page->isLoading());
    });
}

void visitWebPage(const std::function<void()>& show) {
    show();
    step(500ms);
    letWebPageLoad();
    step(3s);
    backOut();
    const QDeadlineTimer leaving(kEngineAfterLeaving);
    std::ignore = waitWithoutTime([&] { return leaving.hasExpired(); });
}

const std::vector<HourFeature> kHourFeatures = {
    {"reading",
     [](App& app, qint64& index) {
         if (!reader().isShowing())
             open(app, app.addServerBook("700"));
         if (reader().isShowing() && showPaidChapter(index % 12 + kFirstPaid)) {
             tapIfThere("page.buy");
             step(2s);
             if (index % 3 == 0)
                 tapIfThere("purchase.buy");
             step(3s);
             ++index;
         }
         // Past the end of the serial comes its last page, a web page.
         turnForward(5);
         letWebPageLoad();
     }},
    {"listening",
     [](App& app, qint64&) {
         if (!reader().isShowing())
             open(app, app.addServerBook("700"));
         if (reader().isShowing()) {
             tapPage();
             if (tapIfThere("menu.listen"))
                 step(20s);
             ListeningMode::sharedInstance().audioBookExit();
         }
         backOut();
     }},
    {"recharge",
     [](App&, qint64&) {
         showForAWhile([] { port<Navigator>().GotoRecharge(RechargeKind::WithoutPartnerEntry, false); });
     }},
    {"coupons", [](App&, qint64&) { visitWebPage([] { port<PaidReadingPages>().showCouponInfo(); }); }},
    {"balance", [](App&, qint64&) { showForAWhile([] { port<RechargeScreens>().showMyBalance(); }); }},
    {"monthly", [](App&, qint64&) { visitWebPage([] { port<MonthlyScreens>().showMonthlyArea(); }); }},
    {"billing", [](App&, qint64&) { visitWebPage([] { port<PaidReadingPages>().showBillingRecords(); }); }},
    {"mine",
     [](App&, qint64&) {
         tapIfThere(localized("StringHomeTabMore"));
         step(3s);
         tapIfThere(localized("StringHomeTabBookShelf"));
     }},
};

TEST(AppBench, AnHourOfEveryFeature) {
    const QStringList chosen = qEnvironmentVariable("PELIO_BENCH_HOUR_FEATURES").split(',', Qt::SkipEmptyParts);
    std::vector<const HourFeature*> features;
    for (const HourFeature& feature : kHourFeatures) {
        if (chosen.isEmpty() || chosen.contains(feature.name))
            features.push_back(&feature);
    }
    ASSERT_FALSE(features.empty()) << "PELIO_BENCH_HOUR_FEATURES names none of the features";
    const Duration length =
        qEnvironmentVariableIsSet("PELIO_BENCH_HOUR_MINUTES")
            ? Duration(std::chrono::minutes(qEnvironmentVariableIntValue("PELIO_BENCH_HOUR_MINUTES")))
            : kHour;
    std::ofstream trace;
    if (const QString path = qEnvironmentVariable("PELIO_BENCH_HOUR_TRACE"); !path.isEmpty())
        trace.open(path.toStdString());

    App app;
    openSerial(app);
    Speech::SilentSynthesizer::installed();
    const Duration start = Clock::uptime();
    double warmedUp = 0;
    double halfway = 0;
    qint64 index = kFirstPaid;
    while (Clock::uptime() - start < length) {
        for (const HourFeature* feature : features)
            feature->use(app, index);
        step(30s);
        settle();
        // The local server runs in this process and keeps every request it has heard; that is not the app's.
        app.server.clearReceived();
        const Duration passed = Clock::uptime() - start;
        if (warmedUp == 0 && passed >= length * kWarmUp.count() / kHour.count())
            warmedUp = residentMegabytes();
        if (halfway == 0 && passed >= length / 2)
            halfway = residentMegabytes();
        if (trace.is_open()) {
            const struct mallinfo2 heap = mallinfo2();
            trace << std::chrono::duration<double, std::ratio<60>>(passed).count() << ' ' << residentMegabytes() << ' '
                  << megabytes(heap.uordblks + heap.hblkhd) << ' ' << megabytes(heap.arena + heap.hblkhd) << std::endl;
        }
    }
    record("hour_rss_mb", residentMegabytes());
    record("hour_rss_growth_mb", residentMegabytes() - warmedUp);
    record("hour_rss_growth_last_half_mb", residentMegabytes() - halfway);
}

} // namespace pelio::test::reading
