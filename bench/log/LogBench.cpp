// Times one message through the log: dropped, as in every ordinary run, and written to the developer's daily file.

#include "CommonLibs/Statistics/PLVLogFormatter.h"
#include "Platform/System/Log.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace pelio;

constexpr int kMessages = 200'000;
constexpr int kRuns = 5;

// The median of the runs, in nanoseconds per message.
double perMessage(const QString& text) {
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kMessages; ++i)
            Log::debug("Bench", text);
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / kMessages);
    }
    std::ranges::sort(times);
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QTemporaryDir directory;
    const QString text = "PLVOperationRequest.startWithCompletionBlockWithSuccess";

    const double dropped = perMessage(text);
    Log::setLevel(Log::Level::Verbose);
    Log::addDailyFile(directory.filePath("pelio.log"), 7, std::make_shared<PLVLogFormatter>());
    const double written = perMessage(text);

    std::printf("{\"droppedNanoseconds\": %.1f, \"writtenNanoseconds\": %.1f}\n", dropped, written);
    return 0;
}
