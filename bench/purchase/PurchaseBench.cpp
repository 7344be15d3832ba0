// Times the purchase panel in the whole app, offscreen and drawn by the processor alone: from the moment the offer is
// at hand and the reader has tapped, to the first frame that shows the panel.
#include "Modules/Purchase/PLVPurchaseManager.h"
#include "Modules/Purchase/View/PLVBuyViewController.h"
#include "Platform/Ui/NavigationController.h"
#include "Platform/Ui/Screen.h"
#include "Shared/Base/PLVUIViewController.h"
#include "Shared/Navigator.h"
#include "support/AppHarness.h"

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

} // namespace
} // namespace pelio::test
