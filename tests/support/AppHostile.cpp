#include "support/AppHostile.h"

#include "Platform/System/Resources.h"

#include <QElapsedTimer>

#include <algorithm>
#include <optional>

namespace pelio::test::hostile {

namespace {

// The request that kHeld holds: its silence is only counted once the request has reached the server, which on a
// loaded machine may be a while after the tap.
struct HeldRequest {
    TestServer* server = nullptr;
    QString path;
    int before = 0;
};

std::optional<HeldRequest>& heldRequest() {
    static std::optional<HeldRequest> held;
    return held;
}

} // namespace

const Fault kServerError{"ServerError", [](TestServer& s, const QString& p, int n) { s.fail(p, 500, n); }};
const Fault kNothing{"Nothing", [](TestServer& s, const QString& p, int n) { s.reply(p, server::Response{}, n); }};
const Fault kGarbage{"Garbage", [](TestServer& s, const QString& p, int n) {
                         s.reply(p, server::Response::bytes("\xff\xfe<{\"", "application/json"), n);
                     }};
const Fault kCut{"CutConnection", [](TestServer& s, const QString& p, int n) { s.cut(p, 5, n); }};
const Fault kHeld{"HeldUntilTheWaitEnds",
                  [](TestServer& s, const QString& p, int) {
                      heldRequest() = HeldRequest{&s, p, s.count(p)};
                      s.hold(p);
                  },
                  31s};
const Fault kTrickle{"Trickle", [](TestServer& s, const QString& p, int n) { s.trickle(p, 100ms, n); }, 31s};
const Fault kUnknownState{"UnknownState", [](TestServer& s, const QString& p, int n) {
                              s.replyScrambled(p, {{"state", 99999}, {"message", "?"}}, n);
                          }};
const Fault kUnknownPlainState{"UnknownState", [](TestServer& s, const QString& p, int n) {
                                   s.replyJson(p, {{"state", 99999}, {"message", "?"}}, n);
                               }};

std::string rowName(const testing::TestParamInfo<Row>& info) {
    return info.param.fault.name;
}

void PrintTo(const Row& row, std::ostream* stream) {
    *stream << row.fault.name;
}

bool isTold(const Row& row) {
    return isTold(row, [](const QString& text) { return ui::isShown(text); });
}

bool isTold(const Row& row, const std::function<bool(const QString& text)>& shows) {
    const auto told = [&] {
        return std::ranges::any_of(row.told, [&](const QString& key) { return shows(localized(key)); });
    };
    // The wait may have begun a little before the test saw the request go out, and the notice goes after a while: the
    // silence passes in small steps.
    constexpr Duration kSlice = 250ms;
    if (const std::optional<HeldRequest>& held = heldRequest(); held && row.fault.silence > 0s)
        (void)waitWithoutTime([&] { return held->server->count(held->path) > held->before; });
    for (Duration passed{0}; passed < row.fault.silence + 2s && row.fault.silence > 0s; passed += kSlice) {
        if (told())
            return true;
        step(kSlice);
    }
    if (row.fault.silence == 0s)
        return waitFor(told, 40s);
    // A loaded machine may deliver the end of the transfer late: the clock goes on in small steps, for a bounded while
    // of real time.
    QElapsedTimer real;
    real.start();
    while (real.elapsed() < 40'000) {
        if (told())
            return true;
        step(kSlice);
    }
    return told();
}

void heal(TestServer& server, const QString& path) {
    heldRequest().reset();
    server.release(path);
    server.clearScripts();
    step(2s);
    ui::settle();
}

} // namespace pelio::test::hostile
