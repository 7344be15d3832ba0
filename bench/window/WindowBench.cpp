// Times page turns from outside the app, as a person at the screen sees them: Pelio runs in a real window with a book,
// the input comes through the display as a keyboard's or a mouse's would, and the window is read back from the display
// until a visible share of its pixels has changed. Prints one JSON line.
//
//     xvfb-run -a build/bin/window-bench [--turns N] [--input key|tap|drag] [--back] [--mode curl|slide]
//         [--frames DIR] [BOOK]
//
// The whole window has to lie on the display's screen to be read back. --frames keeps the page at rest and the first
// frames that the first turn of each mode shows, as pictures, for a person to look at.
#include "Platform/System/PropertyList.h"
#include "bench/window/WindowWatch.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace pelio::bench {
namespace {

constexpr auto kWindowTimeout = 30s;
constexpr auto kRestTimeout = 10s;
constexpr auto kQuiet = 150ms;     // a screen that shows the same for this long is at rest
constexpr auto kSettling = 1200ms; // before the first turn: the page and what follows it are drawn
constexpr int kDragSteps = 6;
constexpr auto kDragDuration = 90ms;
constexpr int kKeptFrames = 3;
constexpr int kChapters = 120;
constexpr int kParagraphs = 30;

double percentile(std::vector<double> values, double share) {
    if (values.empty())
        return -1;
    std::ranges::sort(values);
    return values[std::min(values.size() - 1, static_cast<size_t>(share * static_cast<double>(values.size())))];
}

QByteArray sampleNovel() {
    const QString sentences[] = {
        "河面上起了薄雾，对岸的灯一盏一盏亮起来，船家把缆绳绕在木桩上，回头问道：“今晚还过河吗？”",
        "他望着水面，没有立刻回答，只把包袱从左肩换到右肩，听见远处有人唱着听不清的小调。",
        "镇上的铺子早早关了门，只有药铺的伙计还在柜台后面拨着算盘，一边数钱一边打着哈欠。",
    };
    QString text;
    for (int chapter = 1; chapter <= kChapters; ++chapter) {
        text += QString("第%1章 渡口\n").arg(chapter);
        for (int paragraph = 0; paragraph < kParagraphs; ++paragraph)
            text += "    " + sentences[(chapter + paragraph) % 3] + sentences[paragraph % 3] +
                    QString("第%1天。\n").arg(paragraph + 1);
    }
    return text.toUtf8();
}

class App {
public:
    App(const QString& home, const QStringList& arguments) {
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(QCoreApplication::applicationDirPath() + "/pelio", QStringList{"--data-dir", home} + arguments);
        if (m_process.waitForStarted())
            window = WindowWatch::find(static_cast<pid_t>(m_process.processId()), kWindowTimeout, {});
    }
    ~App() {
        m_process.terminate();
        if (!m_process.waitForFinished(30'000))
            m_process.kill();
    }

    std::optional<WindowWatch> window;

private:
    QProcess m_process;
};

// A home past the first start, whose reader has been opened before.
bool seedHome(const QString& home) {
    {
        App app(home, {});
        if (!app.window || !app.window->waitForRest(kQuiet, kRestTimeout))
            return false;
    }
    const QString path = home + "/Preferences/UserDefaults.plist";
    QVariantMap defaults = PropertyList::read(path).toMap();
    defaults["firstShowGuide"] = false;
    defaults["reader_first_open"] = true;
    return PropertyList::write(path, defaults);
}

bool copyHome(const QString& seed, const QString& home, bool curls) {
    std::error_code error;
    std::filesystem::copy(seed.toStdString(), home.toStdString(), std::filesystem::copy_options::recursive, error);
    QFile::remove(home + "/Documents/.lock");
    const QString path = home + "/Preferences/UserDefaults.plist";
    QVariantMap defaults = PropertyList::read(path).toMap();
    defaults["reader_scroll_type"] = curls;
    return !error && PropertyList::write(path, defaults);
}

// From the input to the first read-back frame with a visible change, and to the first with a visible turn.
WindowWatch::Answer timeTurn(WindowWatch& window, const QImage& rest, const QString& input, bool back, int keptFrames) {
    const QSize size = window.size();
    const int sign = back ? -1 : 1;
    const QPoint leaving(size.width() / 2 + sign * size.width() * 2 / 5, size.height() / 2);
    const QPoint arriving(size.width() / 2 - sign * size.width() * 3 / 8, size.height() / 2);
    const QPoint firstMove = leaving - QPoint(sign * size.width() / 12, 0);
    const double inputAt = input == "tap"    ? window.tap(leaving)
                           : input == "drag" ? window.beginDrag(leaving, firstMove)
                                             : window.pressKey(back ? XK_Left : XK_Right);
    WindowWatch::Answer answer = window.watchAnswer(rest, inputAt, keptFrames);
    if (input == "drag")
        window.endDrag(arriving, kDragSteps, kDragDuration);
    return answer;
}

struct Run {
    QString input;
    bool back = false;
    int turns = 0;
    QString framesDirectory;
};

bool measure(const QString& seed, const QString& home, const QString& book, bool curls, const Run& run,
             QJsonObject& figures) {
    if (!copyHome(seed, home, curls))
        return false;
    App app(home, {book});
    if (!app.window)
        return false;
    std::this_thread::sleep_for(kSettling);
    // Turns back need pages behind them.
    for (int turn = 0; run.back && turn < run.turns; ++turn) {
        if (!app.window->waitForRest(kQuiet, kRestTimeout))
            return false;
        app.window->pressKey(XK_Right);
    }
    const QString name = QString(curls ? "curl_" : "slide_") + run.input + (run.back ? "_back" : "");
    std::vector<double> firstChanges;
    std::vector<double> visible;
    for (int turn = 0; turn < run.turns; ++turn) {
        const std::optional<QImage> rest = app.window->waitForRest(kQuiet, kRestTimeout);
        if (!rest)
            return false;
        const bool keepsFrames = turn == 0 && !run.framesDirectory.isEmpty();
        const WindowWatch::Answer timed =
            timeTurn(*app.window, *rest, run.input, run.back, keepsFrames ? kKeptFrames : 0);
        if (timed.visible < 0)
            return false;
        for (qsizetype frame = 0; frame < timed.frames.size(); ++frame)
            timed.frames[frame].save(QString("%1/%2-%3.png").arg(run.framesDirectory, name).arg(frame));
        firstChanges.push_back(timed.firstChange);
        visible.push_back(timed.visible);
    }
    const auto figure = [](double value) { return qRound(value * 10) / 10.0; };
    figures[name + "_ms"] = figure(percentile(visible, 0.5));
    figures[name + "_ms_p90"] = figure(percentile(visible, 0.9));
    figures[name + "_first_change_ms"] = figure(percentile(firstChanges, 0.5));
    return true;
}

} // namespace
} // namespace pelio::bench

int main(int argc, char** argv) {
    using namespace pelio::bench;
    const QCoreApplication application(argc, argv);
    QCommandLineParser options;
    options.addOption({"turns", "turns in each mode", "N", "30"});
    options.addOption({"input", "key, tap or drag", "INPUT", "key"});
    options.addOption({"back", "turns back, after as many turns forward"});
    options.addOption({"mode", "curl or slide; both when left out", "MODE"});
    options.addOption({"frames", "where to keep the first frames of a turn", "DIR"});
    options.addPositionalArgument("book", "the book to turn the pages of; a sample novel when left out");
    options.addHelpOption();
    options.process(application);

    const QTemporaryDir scratch;
    QString book = options.positionalArguments().value(0);
    if (book.isEmpty()) {
        book = scratch.filePath("novel.txt");
        QFile file(book);
        if (!file.open(QIODevice::WriteOnly) || file.write(sampleNovel()) < 0)
            return 1;
    }
    const QString seed = scratch.filePath("seed");
    QJsonObject figures;
    bool measured = seedHome(seed);
    for (const bool curls : {true, false}) {
        if (options.isSet("mode") && (options.value("mode") == "curl") != curls)
            continue;
        const Run run{.input = options.value("input"),
                      .back = options.isSet("back"),
                      .turns = options.value("turns").toInt(),
                      .framesDirectory = options.value("frames")};
        measured = measured && measure(seed, scratch.filePath(curls ? "curls" : "slides"), book, curls, run, figures);
    }
    if (!measured)
        figures["error"] = "the app did not show its window, come to rest or turn its page";
    std::printf("%s\n", QJsonDocument(figures).toJson(QJsonDocument::Compact).constData());
    return measured ? 0 : 1;
}
