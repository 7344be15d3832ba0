// The measurements behind app-bench, each in the whole app, offscreen and drawn by the processor alone. Every run
// appends "name value" lines to the file that PELIO_BENCH_OUT names; app-bench gathers them into one JSON line.
#include "Modules/BookShelfClasses/BookShelfViews/ShelfView.h"
#include "Platform/System/Files.h"
#include "Reader/Core/BookTypesetter.h"
#include "Reader/Core/EKOReadPageViewControllerDataSource.h"
#include "Reader/Pages/EKOReadPageNormalViewController.h"
#include "Reader/Pages/EKOReadViewController.h"
#include "Reader/Root/ReaderTypography.h"
#include "support/AppReaderMenu.h"
#include "support/CoreBooks.h"

#include <QElapsedTimer>
#include <QThread>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace pelio::test::reading {
namespace {

constexpr int kTurnSamples = 200;
constexpr size_t kOpenings = 5;
constexpr int kChangeSamples = 40;
constexpr int kNovelChapters = 950;
constexpr int kParagraphsPerChapter = 80;
constexpr Duration kIdleTime = 10s;
// Chapters of about 50,000 characters, and those of them that are paginated behind the turns, away from the reader.
constexpr int kLongChapters = 12;
constexpr int kParagraphsPerLongChapter = 700;
constexpr qint64 kFirstFarChapter = 5;
constexpr qint64 kFarChapters = 6;

void record(const char* name, double value) {
    std::ofstream(qgetenv("PELIO_BENCH_OUT").toStdString(), std::ios::app) << name << ' ' << value << '\n';
}

double millisecondsSince(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

double percentile(std::vector<double> values, double share) {
    std::ranges::sort(values);
    return values[std::min(values.size() - 1, static_cast<size_t>(share * static_cast<double>(values.size())))];
}

double residentMegabytes() {
    const QList<QByteArray> pages = readFile("/proc/self/statm").value_or(QByteArray()).split(' ');
    return pages.value(1).toDouble() * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024 * 1024);
}

// Since the kernel started this process, before the loader, Qt and the app's managers.
double millisecondsSinceProcessStart() {
    const QByteArray stat = readFile("/proc/self/stat").value_or(QByteArray());
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    const double startTicks = fields.value(19).toDouble(); // the 22nd field of the whole line
    const double uptime = readFile("/proc/uptime").value_or(QByteArray()).split(' ').value(0).toDouble();
    return (uptime - startTicks / static_cast<double>(sysconf(_SC_CLK_TCK))) * 1000;
}

double processorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A novel of numbered chapters in which no two paragraphs are alike: 19 MB of UTF-8.
QByteArray longNovel() {
    return sampleNovel(kNovelChapters, kParagraphsPerChapter);
}

void startFullShelf() {
    App app;
    QElapsedTimer shelfTimer;
    shelfTimer.start();
    shelfData();
    record("shelf_ready_ms", millisecondsSince(shelfTimer));
    app.launch();
    ASSERT_TRUE(ui::find<ShelfGrid>());
    ui::find<ShelfGrid>()->visibleCells();
    Screen::sharedInstance().grab();
    record("start_to_shelf_ms", millisecondsSinceProcessStart());
    record("shelf_rss_mb", residentMegabytes());
}

void turnForwardOnce() {
    reader().readViewController().pageViewController()->turnPage(TurnDirection::Forward);
}

// Until the change is on screen; then the worker is let finish before the next sample.
std::vector<double> samples(int count, const std::function<void(int)>& change) {
    std::vector<double> milliseconds;
    for (int sample = 0; sample < count; ++sample) {
        QElapsedTimer timer;
        timer.start();
        change(sample);
        Screen::sharedInstance().grab();
        milliseconds.push_back(millisecondsSince(timer));
        step(600ms);
        settle();
        Screen::sharedInstance().grab();
    }
    return milliseconds;
}

void openLongNovel(App& app, std::optional<bool> curls) {
    app.launch();
    if (curls)
        usePageCurl(*curls);
    open(app, app.importBook("long.txt", longNovel()));
}

} // namespace

TEST(AppBench, StartToAFullShelf) {
    launches({fillShelfWithCoveredBooks, startFullShelf});
}

void openALongNovel() {
    App app;
    app.launch();
    const BookPtr book = app.importBook("long.txt", longNovel());
    QElapsedTimer timer;
    timer.start();
    port<Navigator>().showReaderWithBook(book, ReaderOrigin::Catalog, {});
    ASSERT_TRUE(waitWithoutTime([] { return reader().currentReadPageViewController()->hadLoadedFinish(); }));
    record("open_book_ms", millisecondsSince(timer));
}

// Each opening in a process of its own, with nothing cached from the one before.
TEST(AppBench, OpeningALongNovel) {
    launches(std::vector<std::function<void()>>(kOpenings, openALongNovel));
}

TEST(AppBench, TurningAndChanging) {
    App app;
    openLongNovel(app, std::nullopt);
    record("page_turn_ms_p99", percentile(samples(kTurnSamples, [](int) { turnForwardOnce(); }), 0.99));
    record("font_change_ms", percentile(samples(kChangeSamples,
                                                [](int sample) {
                                                    ReaderTypography::setFontSize(12 + 2 * (sample % 10));
                                                    reader().refreshView(true);
                                                }),
                                        0.5));
    record("chapter_change_ms",
           percentile(samples(kChangeSamples,
                              [](int sample) { reader().gotoChapter(hub().chapterByIndex(10 + 13 * sample)); }),
                      0.5));
}

void timeTurns(bool curls) {
    App app;
    openLongNovel(app, curls);
    record(curls ? "page_curl_ms_p99" : "page_slide_ms_p99",
           percentile(samples(kTurnSamples, [](int) { turnForwardOnce(); }), 0.99));
}

TEST(AppBench, TurningByCurlAndSlide) {
    launches({[] { timeTurns(true); }, [] { timeTurns(false); }});
}

TEST(AppBench, MemoryOverTwoThousandTurns) {
    App app;
    openLongNovel(app, true);
    double afterHundred = 0;
    for (int turn = 1; turn <= 2000; ++turn) {
        turnForwardOnce();
        Screen::sharedInstance().grab();
        settle();
        if (turn == 100)
            afterHundred = residentMegabytes();
    }
    record("turns_rss_growth_mb", residentMegabytes() - afterHundred);
}

// Each turn is made while the reader's worker is paginating a long chapter far from the page.
TEST(AppBench, TurningWhileAChapterPaginates) {
    App app;
    app.launch();
    open(app, app.importBook("long chapters.txt", sampleNovel(kLongChapters, kParagraphsPerLongChapter)));
    // The book stays open, and each job ends, before the test does.
    BookTypesetter* typesetter = &reader().pageDataSource()->typesetter();

    const auto turnWhilePaginating = [&](int sample) {
        const qint64 far = kFirstFarChapter + sample % kFarChapters;
        const auto started = std::make_shared<std::atomic<bool>>(false);
        BookTypesetter::queue().run([typesetter, far, started] {
            started->store(true);
            typesetter->paginateForChapter({.chapterID = far, .chapterIndex = far});
        });
        while (!started->load())
            QThread::yieldCurrentThread();
        turnForwardOnce();
    };
    record("page_turn_while_paginating_ms_p99", percentile(samples(kTurnSamples, turnWhilePaginating), 0.99));
}

// The clock runs at its real pace here, so that what the reading page does by itself (the footer's time, the
// battery, animations) costs what it would on a phone.
TEST(AppBench, IdleOnAReadingPage) {
    App app;
    openLongNovel(app, std::nullopt);
    QElapsedTimer wall;
    wall.start();
    const double processorBefore = processorSeconds();
    Duration passed{0};
    while (wall.elapsed() < kIdleTime.count()) {
        QThread::msleep(kFrameInterval.count());
        const Duration now(wall.elapsed());
        Clock::advance(now - passed);
        passed = now;
        QCoreApplication::processEvents();
    }
    record("idle_cpu_percent",
           100 * (processorSeconds() - processorBefore) / (static_cast<double>(wall.elapsed()) / 1000));
}

} // namespace pelio::test::reading
