// Times the reading screen in the whole app, offscreen and drawn by the processor alone. "Ready" is the work on the
// main thread until the page has its picture; "shown" adds drawing a frame of the whole screen and copying it out.
#include "Platform/System/Files.h"
#include "Reader/Pages/EKOReadPageNormalViewController.h"
#include "Reader/Pages/EKOReadViewController.h"
#include "Reader/Root/ReaderTypography.h"
#include "support/AppReaderMenu.h"

#include <QElapsedTimer>

#include <cstdio>
#include <optional>
#include <unistd.h>

namespace pelio::test::reading {
namespace {

constexpr int kChapters = 1000;
constexpr int kParagraphsPerChapter = 80; // about 20 MB in all
constexpr int kSamples = 60;

class Timings {
public:
    explicit Timings(const char* name) : m_name(name) {}

    ~Timings() {
        std::ranges::sort(m_milliseconds);
        std::printf("%-34s median %6.1f ms   worst %6.1f ms\n", m_name, m_milliseconds[m_milliseconds.size() / 2],
                    m_milliseconds.back());
    }

    void add(const QElapsedTimer& timer) { m_milliseconds.push_back(timer.nsecsElapsed() / 1e6); }

private:
    const char* m_name;
    std::vector<double> m_milliseconds;
};

bool pageIsReady() {
    const auto* page = reader().currentReadPageViewController();
    return page && page->hadLoadedFinish();
}

// Runs `change` again and again, with the worker at rest before each. A change that builds its page on the worker is
// ready when the page that is shown has its picture.
// With a name for it, the frame after the first is timed as well, from its step to the end of its drawing, since work
// that waits for the first movement shows there.
enum class Wait { None, ForPage };
void measure(const char* readyName, const char* shownName, const std::function<void(int)>& change,
             Wait wait = Wait::None, const char* secondFrameName = nullptr) {
    std::optional<Timings> secondFrame;
    if (secondFrameName)
        secondFrame.emplace(secondFrameName);
    Timings shown(shownName);
    Timings ready(readyName);
    for (int sample = 0; sample < kSamples; ++sample) {
        QElapsedTimer timer;
        timer.start();
        change(sample);
        if (wait == Wait::ForPage && !waitWithoutTime(pageIsReady))
            ADD_FAILURE() << readyName << ": the page never came";
        ready.add(timer);
        Screen::sharedInstance().grab();
        shown.add(timer);
        if (secondFrame) {
            timer.restart();
            step(kFrameInterval);
            Screen::sharedInstance().grab();
            secondFrame->add(timer);
        }

        step(600ms);
        settle();
        Screen::sharedInstance().grab();
    }
}

void startTurn(int) {
    reader().readViewController().pageViewController()->turnPage(TurnDirection::Forward);
}

double residentMegabytes() {
    const QList<QByteArray> pages = readFile("/proc/self/statm").value_or(QByteArray()).split(' ');
    return pages.value(1).toDouble() * sysconf(_SC_PAGESIZE) / (1024 * 1024);
}

void openLongNovel(App& app, bool curls) {
    app.launch();
    usePageCurl(curls);
    open(app, app.importBook("long.txt", sampleNovel(kChapters, kParagraphsPerChapter)));
}

void measureDragFrames(const char* name) {
    Timings frames(name);
    ui::press({360, 600});
    for (int frame = 0; frame < kSamples; ++frame) {
        QElapsedTimer timer;
        timer.start();
        ui::moveTo({340.0 - 5 * frame, 590.0 - 2 * frame});
        Screen::sharedInstance().grab();
        frames.add(timer);
    }
    ui::release();
}

TEST(ReaderBench, Opening) {
    App app;
    app.launch();
    const BookPtr book = app.importBook("long.txt", sampleNovel(kChapters, kParagraphsPerChapter));

    Timings opening("20 MB text, first page ready");
    QElapsedTimer timer;
    timer.start();
    port<Navigator>().showReaderWithBook(book, ReaderOrigin::Catalog, {});
    ASSERT_TRUE(waitWithoutTime([] { return reader().currentReadPageViewController()->hadLoadedFinish(); }));
    opening.add(timer);
}

TEST(ReaderBench, Sliding) {
    App app;
    openLongNovel(app, false);
    measure("slide, page ready", "slide, first frame shown", startTurn);
    measureDragFrames("slide, frame under the finger");
}

TEST(ReaderBench, Curling) {
    App app;
    openLongNovel(app, true);
    measure("curl, page ready", "curl, first frame shown", startTurn, Wait::None, "curl, second frame shown");
    measureDragFrames("curl, frame under the finger");
}

TEST(ReaderBench, Changes) {
    App app;
    openLongNovel(app, true);
    measure(
        "chapter change, ready", "chapter change, shown",
        [](int sample) { reader().gotoChapter(hub().chapterByIndex(10 + 13 * sample)); }, Wait::ForPage);
    measure(
        "font size change, ready", "font size change, shown",
        [](int sample) {
            ReaderTypography::setFontSize(12 + 2 * (sample % 10));
            reader().refreshView(true);
        },
        Wait::ForPage);
}

TEST(ReaderBench, Catalogue) {
    App app;
    app.launch();
    open(app, app.importBook("long.txt", sampleNovel(10'000, 2)));
    reader().gotoChapter(hub().chapterByIndex(5000));
    {
        Timings shown("10,000 rows, catalogue shown");
        Timings ready("10,000 rows, catalogue ready");
        for (int sample = 0; sample < 10; ++sample) {
            tapPage();
            const QPointF button = ui::find("menu.catalog")->screenFrame().center();
            QElapsedTimer timer;
            timer.start();
            ui::tapAt(button);
            ready.add(timer);
            Screen::sharedInstance().grab();
            shown.add(timer);

            step(1s);
            ui::pressKey(Qt::Key_Escape);
            step(1s);
        }
    }

    openCatalog();
    Timings frames("10,000 rows, scrolling frame");
    ui::flick({150, 600}, {150, 150});
    for (int frame = 0; frame < kSamples; ++frame) {
        QElapsedTimer timer;
        timer.start();
        step(kFrameInterval);
        Screen::sharedInstance().grab();
        frames.add(timer);
    }
}

TEST(ReaderBench, Memory) {
    App app;
    openLongNovel(app, true);
    for (int turn = 1; turn <= 2000; ++turn) {
        startTurn(turn);
        Screen::sharedInstance().grab();
        settle();
        if (turn == 100 || turn % 500 == 0)
            std::printf("resident after %4d turns           %6.1f MB\n", turn, residentMegabytes());
    }
}

} // namespace
} // namespace pelio::test::reading
