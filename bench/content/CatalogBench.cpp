// Times storing a catalogue of 10,000 chapters, and loading it again with every digest verified.

#include "CommonLibs/Database/Database.h"
#include "Content/Catalogue/ChapterListTable.h"
#include "Platform/System/AppPaths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using namespace pelio;

constexpr int kChapters = 10'000;
// An odd number, so the middle sample is a true median: of nine sorted times, times[4] has four on
// each side.
constexpr int kRuns = 9;
// Printed next to the figures for comparison; a slower run does not change the exit code.
constexpr double kTargetMilliseconds = 150;

BookCatalog makeCatalog() {
    BookCatalog catalog;
    for (int i = 1; i <= kChapters; ++i) {
        PLVChapterModel chapter;
        chapter.bookID = "100";
        chapter.chapterId = QString::number(1'000'000 + i);
        chapter.volumeID = "1";
        chapter.chapterName = QString("第%1章 山高水长路漫漫").arg(i);
        chapter.chapterOrdid = i;
        chapter.payStatus = 3;
        chapter.chapterPrice = 12;
        chapter.wordCount = 3000;
        chapter.chapterUpdateTime = 1'700'000'000 + i;
        chapter.doVerification(true);
        catalog.add(chapter);
    }
    return catalog;
}

// False when the step failed.
bool measure(const char* name, const std::function<bool()>& step) {
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        // Started anew in each run, so a sample covers one call of the step and nothing else.
        timer.start();
        if (!step()) {
            std::fprintf(stderr, "%s failed\n", name);
            return false;
        }
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }

    std::ranges::sort(times);
    std::printf("%-32s median %6.1f ms, best %6.1f ms (target %.0f ms)\n", name, times[kRuns / 2], times.front(),
                kTargetMilliseconds);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const QCoreApplication application(argc, argv);
    const QTemporaryDir directory;
    // Set before the database and the table are made, so the data root is already the scratch
    // directory by then.
    AppPaths::setDataRoot(directory.path());

    // A fresh file of its own: nothing to repair.
    Database database(directory.filePath("bench.db"), [](const QString&) { return false; });
    const ChapterListTable table(PLVKeyValueStore(database, "1007"), "100");
    const BookCatalog catalog = makeCatalog();

    // The first run fills an empty table; the later ones replace the same catalogue with itself.
    const auto store = [&] { return table.replace(catalog); };
    const auto load = [&] {
        const ChapterListTable::Loaded loaded = table.load();
        // A load that is unverified or short of chapters counts as a failure, which ends the
        // measurement instead of giving a time for it.
        return loaded.isVerified && loaded.catalog.entries().size() == kChapters;
    };
    // The order matters: loading reads what storing left behind, and && skips it when storing
    // failed.
    return measure("store 10,000 chapters", store) && measure("load and verify 10,000 chapters", load) ? 0 : 1;
}
