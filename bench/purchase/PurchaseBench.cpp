// Times buying in the whole app, offscreen and drawn by the processor alone: from the moment the offer is at hand and
// the reader has tapped to the first frame that shows the purchase panel, and from the server's reply to a purchase to
// the first frame that shows the bought chapter's full first page.
#include "CommonLibs/Settings/PLVReaderSetManager.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Modules/Purchase/PLVPurchaseManager.h"
#include "Modules/Purchase/View/PLVBuyViewController.h"
#include "Platform/Ui/NavigationController.h"
#include "Platform/Ui/Screen.h"
#include "Shared/Base/PLVUIViewController.h"
#include "Shared/Navigator.h"
#include "support/AppHarness.h"
#include "support/AppReader.h"
#include "support/UiDriver.h"

#include <QElapsedTimer>

#include <cstdio>

namespace pelio::test {
namespace {

constexpr int kSamples = 40;

class Timings {
public:
    explicit Timings(const char* name) : m_name(name) {}

    ~Timings() {
        std::ranges::sort(m_milliseconds);
        std::printf("%-44s median %6.1f ms   worst %6.1f ms\n", m_name, m_milliseconds[m_milliseconds.size() / 2],
                    m_milliseconds.back());
    }

    void add(const QElapsedTimer& timer) { m_milliseconds.push_back(timer.nsecsElapsed() / 1e6); }

private:
    const char* m_name;
    std::vector<double> m_milliseconds;
};

TEST(PurchaseBench, PanelShownAfterTheTap) {
    App app;
    app.launch();
    auto* host = new PLVUIViewController;
    port<Navigator>().mainNavViewController()->pushViewController(host, false);
    settle();

    BatchBuyPtr offer;
    PLVPurchaseManager::staticGetBatchBuyInfoForBook("300", 3004, host,
                                                     [&](const BatchBuyPtr& fetched, OfferResult) { offer = fetched; });
    ASSERT_TRUE(waitFor([&] { return offer != nullptr; }));

    const auto show = [&](PLVBuyViewController* panel, QElapsedTimer& timer) {
        timer.start();
        panel->configWithModel(offer, BatchIndex::kSingleChapter, CouponId::kNone, PLVPurchaseManager::kChapter);
        panel->slideIntoViewController(host, nullptr, true);
        Screen::sharedInstance().grab();
    };
    {
        Timings first("panel built and shown: first frame");
        for (int sample = 0; sample < kSamples; ++sample) {
            auto* panel = new PLVBuyViewController;
            QElapsedTimer timer;
            show(panel, timer);
            first.add(timer);
            step(1s);
            panel->slideOutFromViewController(host, nullptr, true);
            step(1s);
            settle();
        }
    }
    {
        Timings again("panel kept and shown again: first frame");
        auto* panel = new PLVBuyViewController;
        panel->setParent(host);
        for (int sample = 0; sample < kSamples; ++sample) {
            QElapsedTimer timer;
            show(panel, timer);
            again.add(timer);
            step(1s);
            panel->slideOutFromViewController(host, nullptr, true);
            step(1s);
            settle();
        }
    }
}

// Each sample buys the next paid chapter of the serial from its page. The reply is held at the server and let go when
// the clock starts, so the figure holds the reply's way back, the chapter's file, the new layout and the drawing.
TEST(PurchaseBench, BoughtChapterShownAfterTheReply) {
    constexpr auto kBuy = "/iosapi/buy/index";
    constexpr qint64 kFirstPaid = 3;
    constexpr qint64 kBoughtSamples = 10;

    App app;
    app.launch();
    app.server.site()->payments().credit("9001", 100000);
    PLVUserManager::sharedInstance().wallet().updateBalance();
    reading::open(app, app.addServerBook("700"));

    Timings shown("bought chapter's first page: first frame");
    for (qint64 index = kFirstPaid; index < kFirstPaid + kBoughtSamples; ++index) {
        // The panel turns automatic buying on with each purchase; each sample buys through the panel.
        PLVReaderSetManager::sharedInstance().setAutoBuy("700", false);
        ASSERT_TRUE(reading::reader().gotoChapter(reading::hub().chapterByIndex(index)));
        ASSERT_TRUE(
            waitFor([&] { return reading::place().first == index && reading::hub().readingChapter->previewMode; }));
        reading::waitForPage();
        ASSERT_TRUE(ui::waitForView("page.buy"));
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
        ASSERT_TRUE(waitWithoutTime([&] { return !reading::hub().readingChapter->previewMode; }));
        reading::waitForPage();
        Screen::sharedInstance().grab();
        shown.add(timer);
        step(3s);
        settle();
    }
}

} // namespace
} // namespace pelio::test
