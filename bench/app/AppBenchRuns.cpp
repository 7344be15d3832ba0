// The measurements behind app-bench, each in the whole app, offscreen and drawn by the processor alone, but for those
// of the app's own process in a real window. Every run
// appends "name value" lines to the file that PELIO_BENCH_OUT names; app-bench gathers them into one JSON line.
#include "Content/Records/ReadingRecords.h"
#include "Modules/BookShelfClasses/BookShelfViews/ShelfView.h"
#include "Platform/System/Files.h"
#include "Reader/Core/BookTypesetter.h"
#include "Reader/Core/EKOReadPageViewControllerDataSource.h"
#include "Reader/Pages/EKOReadPageNormalViewController.h"
#include "Reader/Pages/EKOReadViewController.h"
#include "Reader/Root/ReaderTypography.h"
#include "bench/window/WindowWatch.h"
#include "support/AppReaderMenu.h"
#include "support/CoreBooks.h"
#include "support/TestMain.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QQuickWindow>
#include <QThread>

#include <X11/keysym.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace pelio::test::reading {
namespace {

constexpr int kTurnSamples = 200;
constexpr size_t kOpenings = 5;
constexpr int kChangeSamples = 40;
constexpr int kNovelChapters = 950;
constexpr int kParagraphsPerChapter = 80;
constexpr Duration kIdleTime = 10s;
// A jump or a new font size puts its page on the screen this long after it was asked for; the clock is stepped over
// that wait, so only the work is counted.
constexpr Duration kNewPageDelay = 100ms;
constexpr int kColdOpenChapters = 1100;
constexpr int kEnglishChapters = 160;
constexpr int kEnglishParagraphsPerChapter = 10;
constexpr int kColdOpenTimeoutMs = 30'000;
constexpr int kWindowTurns = 30;
constexpr auto kWindowTimeout = 30s;
constexpr auto kQuiet = 150ms; // a window that shows the same for this long is at rest
constexpr auto kRestTimeout = 10s;
constexpr int kFrameTimeoutMs = 1000;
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

// About 20 MB of UTF-8 in 1,100 chapters of long paragraphs, as a web novel has them.
QByteArray webNovel() {
    const QString sentences[] = {
        "河面上起了薄雾，对岸的灯一盏一盏亮起来，船家把缆绳绕在木桩上，回头问道：“今晚还过河吗？”",
        "他望着水面，没有立刻回答，只把包袱从左肩换到右肩，听见远处有人唱着听不清的小调。",
        "镇上的铺子早早关了门，只有药铺的伙计还在柜台后面拨着算盘，一边数钱一边打着哈欠。",
        "风从山口吹下来，带着松脂和雪的气味，路边的枯草伏倒又立起，像是有什么东西刚刚经过。",
    };
    QString text;
    for (int chapter = 1; chapter <= kColdOpenChapters; ++chapter) {
        text += QString("第%1章 渡口的灯\n").arg(chapter);
        for (int paragraph = 0; paragraph < 40; ++paragraph) {
            text += "    ";
            for (int sentence = 0; sentence < 4; ++sentence)
                text += sentences[(chapter + paragraph + sentence) % 4];
            text += QString("那是第%1天。\n").arg(paragraph + 1);
        }
    }
    return text.toUtf8();
}

// About 1.2 MB of English prose in chapters, a long English novel's size, whose first page is full of text.
QByteArray englishNovel() {
    const QString sentences[] = {
        "The fog came up off the river before dark, and the lamps on the far bank were lit one by one while the "
        "ferryman wound his rope around the post and asked whether anyone still meant to cross that night.",
        "He looked at the water for a long while without answering, shifted his bundle from one shoulder to the other, "
        "and listened to somebody singing a tune he could not make out somewhere down the shore.",
        "The shops in the town had closed early, all but the chemist's, where the boy behind the counter was still "
        "counting the day's coins and yawning between every handful of them.",
        "The wind came down from the pass smelling of pine and snow, and the dry grass along the road lay flat and "
        "rose again, as though something had only just gone by.",
    };
    QString text;
    for (int chapter = 1; chapter <= kEnglishChapters; ++chapter) {
        text += QString("Chapter %1. The Lamps at the Crossing\n").arg(chapter);
        for (int paragraph = 0; paragraph < kEnglishParagraphsPerChapter; ++paragraph) {
            for (int sentence = 0; sentence < 4; ++sentence)
                text += sentences[(chapter + paragraph + sentence) % 4] + ' ';
            text += QString("That was the %1th day.\n").arg(paragraph + 4);
        }
    }
    return text.toUtf8();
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

// Until the window has drawn a frame and handed it on, as a window on screen does: it draws only what has changed,
// and nothing reads the frame back, where a grab draws the whole window and copies it out.
void waitForSwappedFrame() {
    QQuickWindow& window = Screen::sharedInstance().quickWindow();
    bool swapped = false;
    const QMetaObject::Connection connection =
        QObject::connect(&window, &QQuickWindow::frameSwapped, [&swapped] { swapped = true; });
    window.update();
    const QDeadlineTimer deadline(kFrameTimeoutMs);
    while (!swapped && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, static_cast<int>(deadline.remainingTime()));
    QObject::disconnect(connection);
}

enum class FrameShown { Grabbed, Swapped };

// Until the change is on screen; then the worker is let finish before the next sample.
std::vector<double> samples(int count, const std::function<void(int)>& change, FrameShown shown = FrameShown::Grabbed) {
    std::vector<double> milliseconds;
    for (int sample = 0; sample < count; ++sample) {
        QElapsedTimer timer;
        timer.start();
        change(sample);
        if (shown == FrameShown::Grabbed)
            Screen::sharedInstance().grab();
        else
            waitForSwappedFrame();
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

// What the app's start-up trace wrote: each name with its values in order.
using Trace = QMap<QString, QList<double>>;

Trace readTrace(const QString& path) {
    Trace trace;
    for (const QByteArray& line : readFile(path).value_or(QByteArray()).split('\n')) {
        if (const QList<QByteArray> words = line.split(' '); words.size() == 2)
            trace[QString::fromUtf8(words[0])].append(words[1].toDouble());
    }
    return trace;
}

enum class Scale { OfTheTests, OfTheScreen };

// The real app in a process of its own, given a novel that it has not seen, on the data of a launch that is past the
// first-launch guide. In a real window when PELIO_BENCH_DISPLAY names a display, otherwise offscreen; at the tests'
// scale of two pixels a point, or at the screen's own, as on a desktop, unless PELIO_BENCH_WINDOW_SCALE gives another
// (2 for a phone's, on a display large enough for the window).
class ColdStart {
public:
    ColdStart(const QString& run, Scale scale, const QByteArray& novel = webNovel())
        : m_tracePath(scratchPath("trace-" + run)) {
        const QString data = scratchPath("data-" + run);
        std::filesystem::copy((testDirectory() + "/data").toStdString(), data.toStdString(),
                              std::filesystem::copy_options::recursive);
        QFile::remove(data + "/Documents/.lock");
        const QString book = scratchFile("novel-" + run + ".txt", novel);

        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PELIO_STARTUP_TRACE", m_tracePath);
        // Each start keeps its own copy of the mappings, named after its run.
        if (const QString mappings = environment.value("PELIO_STARTUP_TRACE_MAPPINGS"); !mappings.isEmpty())
            environment.insert("PELIO_STARTUP_TRACE_MAPPINGS", mappings + "-" + run);
        if (!display().isEmpty()) {
            environment.insert("DISPLAY", display());
            environment.remove("QT_QPA_PLATFORM");
            environment.remove("QT_QUICK_BACKEND");
        }
        if (const QString windowScale = qEnvironmentVariable("PELIO_BENCH_WINDOW_SCALE"); scale == Scale::OfTheScreen) {
            if (windowScale.isEmpty())
                environment.remove("QT_SCALE_FACTOR");
            else
                environment.insert("QT_SCALE_FACTOR", windowScale);
        }
        m_app.setProcessEnvironment(environment);
        m_app.setStandardOutputFile(QProcess::nullDevice());
        m_app.setStandardErrorFile(QProcess::nullDevice());
        at = bench::monotonicMilliseconds();
        m_app.start(QCoreApplication::applicationDirPath() + "/pelio", {"--data-dir", data, book});
    }
    ~ColdStart() {
        m_app.terminate();
        if (!m_app.waitForFinished(kColdOpenTimeoutMs))
            m_app.kill();
    }

    static QString display() { return qEnvironmentVariable("PELIO_BENCH_DISPLAY"); }

    // Until the trace has a line called `name`.
    bool waitFor(const QString& name) {
        const QDeadlineTimer deadline(kColdOpenTimeoutMs);
        while (!deadline.hasExpired() && m_app.state() != QProcess::NotRunning && !trace.contains(name)) {
            QThread::msleep(5);
            trace = readTrace(m_tracePath);
        }
        return trace.contains(name);
    }

    std::optional<bench::WindowWatch> window() const {
        return bench::WindowWatch::find(static_cast<pid_t>(m_app.processId()), kWindowTimeout, display().toUtf8());
    }

    double at = 0; // on the monotonic clock, as the trace has it
    Trace trace;

private:
    QString m_tracePath;
    QProcess m_app;
};

// The memory at the first page, under the names of the figures that begin with `prefix` and end with `suffix`.
void recordMemory(const ColdStart& started, const std::string& prefix, const std::string& suffix) {
    for (const char* kind : {"rss", "pss", "dirty"})
        record((prefix + kind + "_mb" + suffix).c_str(), started.trace[QString("first_page_%1_mb").arg(kind)].first());
}

// The 20 MB novel at the screen's own scale, as a user starts it, with its times; the same at the tests' two pixels a
// point, whose memory keeps names of its own; and an English novel at the screen's scale.
void coldOpen(int run) {
    ColdStart started(QString::number(run), Scale::OfTheScreen);
    ASSERT_TRUE(started.waitFor("first_page_rss_mb")) << "the app never showed the novel's page";
    record("cold_open_first_frame_ms", started.trace["first_frame_at"].first() - started.at);
    record("cold_open_to_page_ms", started.trace["first_page_at"].first() - started.at);
    recordMemory(started, "cold_open_", "");

    ColdStart doubled(QString("2x-%1").arg(run), Scale::OfTheTests);
    ASSERT_TRUE(doubled.waitFor("first_page_rss_mb")) << "the app never showed the novel's page at two pixels a point";
    recordMemory(doubled, "cold_open_", "_2x");

    ColdStart english(QString("english-%1").arg(run), Scale::OfTheScreen, englishNovel());
    ASSERT_TRUE(english.waitFor("first_page_rss_mb")) << "the app never showed the English novel's page";
    recordMemory(english, "cold_open_english_", "");
}

// From the right arrow, given through the display, to the first frame read back from it that shows the turn: one in
// which a visible share of the pixels differs from the page at rest. The first turn of the process is included. The
// window has the size that it has on a desktop, where the whole of it fits on the display.
void turnsInTheWindow(bool curls) {
    usePageCurl(curls);
    ColdStart started(curls ? "curls" : "slides", Scale::OfTheScreen);
    ASSERT_TRUE(started.waitFor("first_page_at")) << "the app never showed the novel's page";
    std::optional<bench::WindowWatch> window = started.window();
    ASSERT_TRUE(window) << "the app's window is not on the display";
    std::vector<double> turns;
    for (int turn = 0; turn < kWindowTurns; ++turn) {
        const std::optional<QImage> rest = window->waitForRest(kQuiet, kRestTimeout);
        ASSERT_TRUE(rest) << "the page did not come to rest";
        const double visible = window->watchAnswer(*rest, window->pressKey(XK_Right)).visible;
        ASSERT_GE(visible, 0) << "the page did not turn";
        turns.push_back(visible);
    }
    record(curls ? "key_to_curl_frame_ms" : "key_to_slide_frame_ms", percentile(turns, 0.5));
    record(curls ? "key_to_curl_frame_ms_p90" : "key_to_slide_frame_ms_p90", percentile(turns, 0.9));
}

TEST(AppBench, ColdOpenOfANovel) {
    launches({[] {
                  App app;
                  app.launch();
                  ReadingRecords::isFirstOpenBookReader(); // the reader's guide has been seen
                  LifeCycle::terminate();
              },
              [] {
                  for (int run = 0; run < static_cast<int>(kOpenings); ++run)
                      coldOpen(run);
                  // A turn is seen only on a display.
                  if (!ColdStart::display().isEmpty()) {
                      turnsInTheWindow(true);
                      turnsInTheWindow(false);
                  }
              }});
}

TEST(AppBench, TurningAndChanging) {
    App app;
    openLongNovel(app, std::nullopt);
    record("page_turn_ms_p99", percentile(samples(kTurnSamples, [](int) { turnForwardOnce(); }), 0.99));
    record("font_change_ms", percentile(samples(kChangeSamples,
                                                [](int sample) {
                                                    ReaderTypography::setFontSize(12 + 2 * (sample % 10));
                                                    reader().refreshView(true);
                                                    step(kNewPageDelay);
                                                }),
                                        0.5));
    record("chapter_change_ms", percentile(samples(kChangeSamples,
                                                   [](int sample) {
                                                       reader().gotoChapter(hub().chapterByIndex(10 + 13 * sample));
                                                       step(kNewPageDelay);
                                                   }),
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
    record("page_turn_while_paginating_swapped_ms_p99",
           percentile(samples(kTurnSamples, turnWhilePaginating, FrameShown::Swapped), 0.99));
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
