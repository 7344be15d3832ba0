#pragma once

#include "support/AppHarness.h"

#include <functional>

// Hostile replies to a request that a screen waits on, as rows of a table:
//
//     class HostileNews : public testing::TestWithParam<hostile::Row> {};
//     TEST_P(HostileNews, IsToldAndTheNextTapWorks) {
//         GetParam().fault.inflict(app.server, "/api/news", 1);
//         ui::tap("news.more");
//         EXPECT_TRUE(hostile::isTold(GetParam()));
//         hostile::heal(app.server, "/api/news");
//         ...
//     }
//     INSTANTIATE_TEST_SUITE_P(Faults, HostileNews, testing::Values(hostile::Row{hostile::kServerError, {"..."}}, ...),
//                              hostile::rowName);
namespace pelio::test::hostile {

struct Fault {
    const char* name;
    std::function<void(TestServer&, const QString& path, int times)> inflict;
    // How long the app waits for an answer that does not come.
    Duration silence{0};
};

extern const Fault kServerError;
extern const Fault kNothing;
extern const Fault kGarbage;
// The honest answer broken off after a few bytes.
extern const Fault kCut;
// Not answered before heal(); its silence outlasts a request's wait.
extern const Fault kHeld;
// The honest answer a byte at a time, each well within any silence the app bears; the whole takes minutes.
extern const Fault kTrickle;
// A state that the app has no meaning for, in a scrambled answer and in a plain JSON one.
extern const Fault kUnknownState;
extern const Fault kUnknownPlainState;

struct Row {
    Fault fault;
    // The notice, or any of several where the network decides between them: whether the first bytes of a broken-off
    // answer arrive as a short answer or the connection's end comes first. Empty where nothing is said.
    QStringList told;
};

std::string rowName(const testing::TestParamInfo<Row>& info);
void PrintTo(const Row& row, std::ostream* stream);

// Waits for a shown text of one of the row's keys, through the fault's silence and then for the real time that a
// broken-off answer takes to fail on a loaded machine.
bool isTold(const Row& row);
// The same for a screen that draws its notices itself: `shows` says whether the text is shown.
bool isTold(const Row& row, const std::function<bool(const QString& text)>& shows);

// Held requests are let go, scripted answers are forgotten, and their effects are given time to settle.
void heal(TestServer& server, const QString& path);

} // namespace pelio::test::hostile
