#include "Modules/Payment/PayCodes.h"
#include "Modules/Payment/PelioPaySDK.h"
#include "Platform/Services/PlatformStore.h"
#include "Platform/System/LifeCycle.h"
#include "support/AppHarness.h"
#include "support/AppPayments.h"
#include "support/TestSupportKilledRuns.h"

#include <QProcess>

#include <csignal>

// The app is killed outright at each step of a store recharge, also while the server is down or answers garbage, and
// started again. Every time the beans are credited exactly once and no receipt is left behind.
namespace pelio::test {
namespace {

using namespace payments;

const QString kCharge = "/sandbox/purchases/charge";

enum class KillPoint { AfterTheConfirm, ReceiptStored, CheckInFlight, CreditedBeforeTheReply, ServerDown, Garbage };

[[noreturn]] void killNow() {
    ::raise(SIGKILL);
    std::abort();
}

// Runs a recharge up to the point and dies there.
[[noreturn]] void work(KillPoint point) {
    App app;
    app.launch();
    switch (point) {
    case KillPoint::AfterTheConfirm:
        app.server.hold(kCharge);
        break;
    case KillPoint::ReceiptStored:
    case KillPoint::CheckInFlight:
    case KillPoint::ServerDown:
        app.server.hold(kReceiptCheck);
        break;
    case KillPoint::CreditedBeforeTheReply:
        // The server credits, and the connection breaks before a byte of the answer.
        app.server.cut(kReceiptCheck, 0);
        break;
    case KillPoint::Garbage:
        app.server.reply(kReceiptCheck, server::Response::bytes("<html>oops</html>", "text/html"));
        break;
    }
    Outcomes outcomes;
    PelioPaySDK::rechargeWithParams(rechargeParams(), outcomes.completion());
    EXPECT_TRUE(ui::waitForView(localized("StringStoreSheetBuy")));
    ui::tap(localized("StringStoreSheetBuy"));

    const auto until = [](const std::function<bool()>& condition) { EXPECT_TRUE(waitFor(condition)); };
    switch (point) {
    case KillPoint::AfterTheConfirm:
        until([&] { return app.server.count(kCharge) == 1; });
        break;
    case KillPoint::ReceiptStored:
        until([] { return storedReceipts().size() == 1; });
        break;
    case KillPoint::CheckInFlight:
        until([&] { return app.server.count(kReceiptCheck) == 1; });
        break;
    case KillPoint::CreditedBeforeTheReply:
        until([&] { return creditedReceipts(app.server) == 1; });
        break;
    case KillPoint::ServerDown:
        until([&] { return app.server.count(kReceiptCheck) == 1; });
        app.server.stop();
        until([&] { return outcomes.calls.size() == 2; });
        break;
    case KillPoint::Garbage:
        until([&] { return outcomes.calls.size() == 2; });
        EXPECT_EQ(outcomes.codes().last(), PayCode::kRechargeFailed);
        break;
    }
    killNow();
}

// Started again, the app first meets a server that answers garbage and then one that is unavailable; the receipt
// waits through both, and the next return to the foreground settles it.
void check() {
    App app;
    app.server.reply(kReceiptCheck, server::Response::bytes("<html>oops</html>", "text/html"));
    app.launch();
    EXPECT_TRUE(waitFor([&] { return app.server.count(kReceiptCheck) == 1; }));
    settle();
    EXPECT_EQ(storedReceipts().size(), 1) << "garbage settles nothing";
    app.server.fail(kReceiptCheck, 503);
    const auto returnToTheForeground = [] {
        LifeCycle::enterBackground();
        step(1s);
        LifeCycle::enterForeground();
    };
    returnToTheForeground();
    EXPECT_TRUE(waitFor([&] { return app.server.count(kReceiptCheck) == 2; }));
    settle();
    EXPECT_EQ(storedReceipts().size(), 1) << "an unavailable server settles nothing";
    returnToTheForeground();
    EXPECT_TRUE(waitFor([&] {
        return storedReceipts().isEmpty() && PlatformStore::queue().isEmpty() && creditedReceipts(app.server) == 1;
    })) << "receipts left: "
        << storedReceipts().size() << ", transactions left: " << PlatformStore::queue().size();
    EXPECT_EQ(creditedReceipts(app.server), 1);
    EXPECT_EQ(serverBalance(app.server, "9001"), kStartingHundredths + kSixYuanHundredths);
}

void trial(KillPoint point) {
    const QString role = killRole();
    if (role == "work")
        work(point);
    if (role == "check")
        return check();
    EXPECT_EQ(runTestAs("work"), QProcess::CrashExit) << "the working run did not die where it was meant to";
    runTestAs("check");
}

TEST(KilledRecharge, AfterTheConfirm) {
    trial(KillPoint::AfterTheConfirm);
}

TEST(KilledRecharge, AfterTheReceiptIsStored) {
    trial(KillPoint::ReceiptStored);
}

TEST(KilledRecharge, WhileTheCheckIsInFlight) {
    trial(KillPoint::CheckInFlight);
}

TEST(KilledRecharge, AfterTheServerCreditedBeforeTheReply) {
    trial(KillPoint::CreditedBeforeTheReply);
}

TEST(KilledRecharge, AfterTheServerWentDown) {
    trial(KillPoint::ServerDown);
}

TEST(KilledRecharge, AfterTheServerAnsweredGarbage) {
    trial(KillPoint::Garbage);
}

} // namespace
} // namespace pelio::test
