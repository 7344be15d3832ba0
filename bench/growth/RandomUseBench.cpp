// Resident memory of the real app over a long spell of random real use: the local server and the app each in a
// process of their own, the app in a real window, driven by taps, drags, long presses, keys, typed text and links
// handed to it by a second start, in real time. Prints one JSON line.
//
//     xvfb-run -a -s "-screen 0 1280x1024x24" build/bin/random-use-bench
//
// PELIO_BENCH_RANDOM_MINUTES (30) is how long the memory is watched after a warm-up of
// PELIO_BENCH_RANDOM_WARMUP_MINUTES (10, as in the hour of every feature); both may be fractions.
// PELIO_BENCH_RANDOM_SCREEN (320x568) is the screen in points, PELIO_BENCH_RANDOM_SEED the run's seed, and
// PELIO_BENCH_RANDOM_TRACE a file that gets each sample's second and resident megabytes. The app speaks the language of
// LANG.
#include "FakeInput.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

namespace {

constexpr double kDefaultMinutes = 30;
constexpr double kDefaultWarmUpMinutes = 10;
constexpr auto kDefaultScreen = "320x568";
constexpr quint32 kDefaultSeed = 20261229;
constexpr int kSampleEveryMs = 5000;
// A figure at a moment is the median of the samples of the half minute before it, so that a passing peak (a picture
// decoded, a page being drawn) does not count as growth.
constexpr int kSamplesPerFigure = 6;
constexpr int kServerStartMs = 15'000;
constexpr int kWindowShownMs = 30'000;
constexpr int kSecondStartMs = 15'000;
constexpr int kStopMs = 10'000;

// Where a link can take a person: the tabs, the game, recharging, books' covers and the store's pages.
const QStringList kLinks = {
    "vadavizudid://internal?module=mine&action=openmine",
    "vadavizudid://internal?module=bookstore&action=openbookstore",
    "vadavizudid://internal?module=bookshelf&action=openbookshelf",
    "vadavizudid://internal?module=bookshelf&action=opensignin",
    "vadavizudid://internal?module=mine&action=recharge&rechargetype=1",
    "vadavizudid://internal?module=mine&action=recharge&rechargetype=2",
    "vadavizudid://internal?module=bookstore&action=openbookcover&bookid=100",
    "vadavizudid://internal?module=bookstore&action=openbookcover&bookid=300",
    "vadavizudid://internal?module=bookstore&action=openbookcover&bookid=700",
};

double setting(const char* name, double fallback) {
    bool ok = false;
    const double value = qEnvironmentVariable(name).toDouble(&ok);
    return ok && value >= 0 ? value : fallback;
}

double residentMegabytes(qint64 pid) {
    QFile status(QString("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return 0;
}

QByteArray sampleNovel() {
    QByteArray text;
    for (int chapter = 1; chapter <= 40; ++chapter) {
        text += QString("第%1章 渡口\n").arg(chapter).toUtf8();
        for (int paragraph = 0; paragraph < 60; ++paragraph)
            text += QString("　　第%1章的第%2段，河水慢慢地流过渡口，船夫在岸边等人。\n")
                        .arg(chapter)
                        .arg(paragraph)
                        .toUtf8();
    }
    return text;
}

struct Sample {
    double seconds;
    double megabytes;
};

double medianBefore(const std::vector<Sample>& samples, double seconds) {
    std::vector<double> values;
    for (const Sample& sample : samples) {
        if (sample.seconds <= seconds)
            values.push_back(sample.megabytes);
    }
    if (values.size() > kSamplesPerFigure)
        values.erase(values.begin(), values.end() - kSamplesPerFigure);
    if (values.empty())
        return 0;
    std::ranges::sort(values);
    return values[values.size() / 2];
}

// Megabytes a minute, fitted through the samples after the warm-up.
double slopePerMinute(const std::vector<Sample>& samples, double from) {
    double count = 0, x = 0, y = 0, xx = 0, xy = 0;
    for (const Sample& sample : samples) {
        if (sample.seconds < from)
            continue;
        const double minute = sample.seconds / 60;
        ++count, x += minute, y += sample.megabytes, xx += minute * minute, xy += minute * sample.megabytes;
    }
    const double spread = count * xx - x * x;
    return count < 2 || spread == 0 ? 0 : (count * xy - x * y) / spread;
}

// Without an event loop, a process's end is noticed only when it is asked for.
bool isRunning(QProcess& process) {
    process.waitForFinished(0);
    return process.state() == QProcess::Running;
}

void stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(kStopMs)) {
        process.kill();
        process.waitForFinished(kStopMs);
    }
}

int fail(const QString& why) {
    std::printf("%s\n", QJsonDocument(QJsonObject{{"error", why}}).toJson(QJsonDocument::Compact).constData());
    return 1;
}

// A stranger's hands: mostly taps, then drags and flicks, going back, the arrow keys, typing, long presses, and now
// and then a link or the book handed over by a second start.
class Stranger {
public:
    Stranger(FakeInput& input, quint32 seed, QStringList secondStart)
        : m_input(input), m_random(seed), m_secondStart(std::move(secondStart)) {}

    void act(const QString& book) {
        const QRect frame = m_input.windowFrame();
        const int choice = below(100);
        if (choice < 48)
            m_input.tap(anywhere(frame));
        else if (choice < 58)
            m_input.drag(anywhere(frame), anywhere(frame), 8, 12);
        else if (choice < 64)
            flick(frame);
        else if (choice < 72)
            m_input.key("Escape");
        else if (choice < 78)
            m_input.key(below(2) ? "Right" : "Left");
        else if (choice < 83)
            m_input.press(anywhere(frame), 700 + below(400));
        else if (choice < 88)
            typeSomething();
        else if (choice < 94)
            handOver(kLinks[below(static_cast<int>(kLinks.size()))]);
        else if (choice < 96)
            handOver(book);
        else
            QThread::msleep(500 + below(2500));
        QThread::msleep(150 + below(450));
    }

private:
    int below(int bound) { return static_cast<int>(m_random.bounded(bound)); }
    QPoint anywhere(const QRect& frame) {
        return {below(std::max(1, frame.width())), below(std::max(1, frame.height()))};
    }

    void flick(const QRect& frame) {
        const int x = below(std::max(1, frame.width()));
        const bool up = below(2);
        const int top = frame.height() / 5;
        const int bottom = frame.height() * 4 / 5;
        m_input.drag({x, up ? bottom : top}, {x, up ? top : bottom}, 4, 8);
    }

    void typeSomething() {
        static const QStringList kWords = {"river", "ferry", "abc", "hello", "2026", "13800138000", "abc123"};
        m_input.type(kWords[below(static_cast<int>(kWords.size()))]);
        if (below(2))
            m_input.key("Return");
    }

    // As a second start does: it hands its argument to the open window and exits.
    void handOver(const QString& argument) {
        QProcess second;
        second.setStandardOutputFile(QProcess::nullDevice());
        second.setStandardErrorFile(QProcess::nullDevice());
        second.start(m_secondStart.first(), m_secondStart.mid(1) << argument);
        if (!second.waitForFinished(kSecondStartMs))
            stop(second);
    }

    FakeInput& m_input;
    QRandomGenerator m_random;
    QStringList m_secondStart;
};

} // namespace

int main(int argc, char** argv) {
    const QCoreApplication application(argc, argv);
    const QString display = qEnvironmentVariable("DISPLAY");
    std::optional<FakeInput> input = display.isEmpty() ? std::nullopt : FakeInput::open(display);
    if (!input)
        return fail("needs a display with the XTEST extension: run it under xvfb-run");

    const double warmUp = setting("PELIO_BENCH_RANDOM_WARMUP_MINUTES", kDefaultWarmUpMinutes) * 60;
    const double watched = setting("PELIO_BENCH_RANDOM_MINUTES", kDefaultMinutes) * 60;
    const QString screen = qEnvironmentVariable("PELIO_BENCH_RANDOM_SCREEN", kDefaultScreen);
    const auto seed = static_cast<quint32>(setting("PELIO_BENCH_RANDOM_SEED", kDefaultSeed));

    const QTemporaryDir scratch;
    const QString bin = QCoreApplication::applicationDirPath();
    const QString config = scratch.filePath("server.plist");
    const QString book = scratch.filePath("渡口.txt");
    if (QFile file(book); !file.open(QIODevice::WriteOnly) || file.write(sampleNovel()) < 0)
        return fail("could not write the sample book");

    QProcess server;
    server.setStandardOutputFile(scratch.filePath("server.log"));
    server.setStandardErrorFile(scratch.filePath("server.log"), QIODevice::Append);
    server.start(bin + "/pelio-server",
                 {"--port", "0", "--data-dir", scratch.filePath("server"), "--write-config", config});
    server.waitForStarted();
    for (const QDeadlineTimer deadline(kServerStartMs); !QFile::exists(config) && !deadline.hasExpired();)
        QThread::msleep(50);
    if (!QFile::exists(config)) {
        stop(server);
        return fail("the local server did not start");
    }

    const QStringList appArguments = {"--data-dir", scratch.filePath("app"), "--config", config};
    QProcess app;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.remove("QT_QPA_PLATFORM");
    environment.remove("QT_QUICK_BACKEND");
    app.setProcessEnvironment(environment);
    app.setStandardOutputFile(scratch.filePath("app.log"));
    app.setStandardErrorFile(scratch.filePath("app.log"), QIODevice::Append);
    app.start(bin + "/pelio", QStringList(appArguments) << "--screen" << screen);
    app.waitForStarted();
    bool shown = false;
    for (const QDeadlineTimer deadline(kWindowShownMs); !shown && !deadline.hasExpired();) {
        QThread::msleep(100);
        shown = isRunning(app) && input->findWindowOf(app.processId());
    }
    if (!shown) {
        stop(app);
        stop(server);
        return fail("the app's window did not appear");
    }

    std::ofstream trace;
    if (const QString path = qEnvironmentVariable("PELIO_BENCH_RANDOM_TRACE"); !path.isEmpty())
        trace.open(path.toStdString());
    Stranger stranger(*input, seed, QStringList{bin + "/pelio"} << appArguments);
    std::vector<Sample> samples;
    int steps = 0;
    QElapsedTimer clock;
    clock.start();
    qint64 nextSample = 0;
    const auto seconds = [&] { return static_cast<double>(clock.elapsed()) / 1000; };
    while (seconds() < warmUp + watched && isRunning(app)) {
        if (clock.elapsed() >= nextSample) {
            samples.push_back({seconds(), residentMegabytes(app.processId())});
            if (trace.is_open())
                trace << samples.back().seconds << ' ' << samples.back().megabytes << std::endl;
            nextSample += kSampleEveryMs;
        }
        stranger.act(book);
        ++steps;
    }
    const bool survived = isRunning(app);
    samples.push_back({seconds(), residentMegabytes(app.processId())});
    stop(app);
    stop(server);
    if (!survived)
        return fail(QString("the app ended after %1 s of random use").arg(qRound(seconds())));

    const double warm = medianBefore(samples, warmUp);
    const double end = medianBefore(samples, samples.back().seconds);
    const auto peak = std::ranges::max(samples, {}, &Sample::megabytes).megabytes;
    const auto rounded = [](double value) { return qRound(value * 10) / 10.0; };
    const QJsonObject figures{
        {"random_use_minutes", rounded((samples.back().seconds - warmUp) / 60)},
        {"random_use_rss_start_mb", rounded(samples.front().megabytes)},
        {"random_use_rss_warm_mb", rounded(warm)},
        {"random_use_rss_end_mb", rounded(end)},
        {"random_use_rss_peak_mb", rounded(peak)},
        {"random_use_rss_growth_mb", rounded(end - warm)},
        {"random_use_rss_mb_per_minute", qRound(slopePerMinute(samples, warmUp) * 100) / 100.0},
        {"random_use_steps", steps},
    };
    std::printf("%s\n", QJsonDocument(figures).toJson(QJsonDocument::Compact).constData());
    return 0;
}
