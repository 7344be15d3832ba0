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
//
// With --forty-minutes it runs as long use does: ten minutes of warm-up and thirty more, over a store of many
// books and several books of one's own, so that more pages, books, covers and characters are seen as time goes on.
// Each minute's resident memory goes to the standard error, and PELIO_BENCH_RANDOM_MAPS names a directory that gets
// the process's memory map, summed by mapping, at the end of the warm-up and at the end. The figures then also say
// which kind of mapping grew: the heaps and other anonymous memory, the fonts' files, shared memory (the web engine's
// frames come from its page processes that way), and the other files.
#include "FakeInput.h"

#include <QCoreApplication>
#include <QCryptographicHash>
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
#include <map>
#include <vector>

namespace {

constexpr double kDefaultMinutes = 30;
constexpr double kDefaultWarmUpMinutes = 10;
// The whole of a long run, its warm-up included.
constexpr double kLongRunMinutes = 40;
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

// The variety of a long run: books on the store's shelves, and books of one's own handed over by a second start.
constexpr int kStoreBooks = 48;
constexpr int kOwnBooks = 12;
constexpr int kChaptersOfAStoreBook = 12;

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

// A page of text in the store's other books: Chinese from a wide range of characters, as a real novel has thousands,
// or English words, so that each book draws glyphs that another may not have.
QByteArray variedNovel(QRandomGenerator& random, bool chinese, int chapters) {
    static const QStringList kWords = {"the",   "river", "ferry", "boat", "waited", "slowly", "morning", "lantern",
                                       "north", "quiet", "shore", "rain", "stone",  "bridge", "market",  "voice"};
    QString text;
    for (int chapter = 1; chapter <= chapters; ++chapter) {
        text += chinese ? QString("第%1章\n").arg(chapter) : QString("Chapter %1\n").arg(chapter);
        for (int paragraph = 0; paragraph < 40; ++paragraph) {
            text += chinese ? QString("　　") : QString("    ");
            for (int word = 0; word < 60; ++word) {
                if (chinese)
                    text += QChar(0x4E00 + static_cast<int>(random.bounded(0x1A00)));
                else
                    text += kWords[static_cast<int>(random.bounded(kWords.size()))] + ' ';
            }
            text += chinese ? QString("。\n") : QString(".\n");
        }
    }
    return text.toUtf8();
}

// The id that the local server gives a book of its library directory, from the file's name.
QString storeBookId(const QString& fileName) {
    constexpr quint32 kSmallest = 1000000;
    const QByteArray digest = QCryptographicHash::hash(fileName.toUtf8(), QCryptographicHash::Md5).toHex();
    return QString::number(kSmallest + digest.left(8).toUInt(nullptr, 16) % (9 * kSmallest));
}

// Resident and private dirty kilobytes, summed by what a mapping holds.
struct MappedKinds {
    std::map<QString, std::pair<qint64, qint64>> byMapping;
    qint64 anonymousKb = 0, fontsKb = 0, sharedKb = 0, otherFilesKb = 0;
};

bool isFont(const QString& path) {
    return path.endsWith(".ttf", Qt::CaseInsensitive) || path.endsWith(".otf", Qt::CaseInsensitive) ||
           path.endsWith(".ttc", Qt::CaseInsensitive) || path.endsWith(".woff", Qt::CaseInsensitive);
}

MappedKinds readMemoryMap(qint64 pid) {
    MappedKinds kinds;
    QFile maps(QString("/proc/%1/smaps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return kinds;
    QString mapping;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 5 && fields[0].contains('-') && !fields[0].endsWith(':')) {
            mapping = fields.size() >= 6 ? QString::fromUtf8(fields.mid(5).join(' ')) : QString("[anonymous]");
            continue;
        }
        if (fields.size() < 2 || (fields[0] != "Rss:" && fields[0] != "Private_Dirty:"))
            continue;
        const qint64 kb = fields[1].toLongLong();
        auto& [rss, dirty] = kinds.byMapping[mapping];
        if (fields[0] == "Private_Dirty:") {
            dirty += kb;
            continue;
        }
        rss += kb;
        if (!mapping.startsWith('/'))
            kinds.anonymousKb += kb;
        else if (isFont(mapping))
            kinds.fontsKb += kb;
        else if (mapping.startsWith("/dev/shm/") || mapping.startsWith("/memfd:"))
            kinds.sharedKb += kb;
        else
            kinds.otherFilesKb += kb;
    }
    return kinds;
}

void writeMemoryMap(const MappedKinds& kinds, const QString& path) {
    std::vector<std::pair<QString, std::pair<qint64, qint64>>> rows(kinds.byMapping.begin(), kinds.byMapping.end());
    std::ranges::sort(rows, [](const auto& a, const auto& b) { return a.second.first > b.second.first; });
    std::ofstream out(path.toStdString());
    out << "rss_kb private_dirty_kb mapping\n";
    out << kinds.anonymousKb << " - (anonymous, heaps and stacks)\n"
        << kinds.fontsKb << " - (fonts' files)\n"
        << kinds.sharedKb << " - (shared memory, such as the web engine's frames)\n"
        << kinds.otherFilesKb << " - (other files)\n";
    for (const auto& [mapping, sizes] : rows)
        out << sizes.first << ' ' << sizes.second << ' ' << mapping.toStdString() << '\n';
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
    Stranger(FakeInput& input, quint32 seed, QStringList secondStart, QStringList links, QStringList books)
        : m_input(input), m_random(seed), m_secondStart(std::move(secondStart)), m_links(std::move(links)),
          m_books(std::move(books)) {}

    void act() {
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
            handOver(m_links[below(static_cast<int>(m_links.size()))]);
        else if (choice < 96)
            handOver(m_books[below(static_cast<int>(m_books.size()))]);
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
    QStringList m_links;
    QStringList m_books;
};

} // namespace

int main(int argc, char** argv) {
    const QCoreApplication application(argc, argv);
    const QString display = qEnvironmentVariable("DISPLAY");
    std::optional<FakeInput> input = display.isEmpty() ? std::nullopt : FakeInput::open(display);
    if (!input)
        return fail("needs a display with the XTEST extension: run it under xvfb-run");

    const bool fortyMinutes = QCoreApplication::arguments().contains("--forty-minutes");
    const double warmUp = setting("PELIO_BENCH_RANDOM_WARMUP_MINUTES", kDefaultWarmUpMinutes) * 60;
    const double watched = setting("PELIO_BENCH_RANDOM_MINUTES",
                                   fortyMinutes ? kLongRunMinutes - kDefaultWarmUpMinutes : kDefaultMinutes) *
                           60;
    const QString mapsDirectory = qEnvironmentVariable("PELIO_BENCH_RANDOM_MAPS");
    const QString screen = qEnvironmentVariable("PELIO_BENCH_RANDOM_SCREEN", kDefaultScreen);
    const auto seed = static_cast<quint32>(setting("PELIO_BENCH_RANDOM_SEED", kDefaultSeed));

    const QTemporaryDir scratch;
    const QString bin = QCoreApplication::applicationDirPath();
    const QString config = scratch.filePath("server.plist");
    const QString book = scratch.filePath("渡口.txt");
    if (QFile file(book); !file.open(QIODevice::WriteOnly) || file.write(sampleNovel()) < 0)
        return fail("could not write the sample book");
    QStringList links = kLinks;
    QStringList books{book};
    QStringList serverArguments{"--port", "0", "--data-dir", scratch.filePath("server"), "--write-config", config};
    if (fortyMinutes) {
        QRandomGenerator random(seed);
        QDir().mkpath(scratch.filePath("library"));
        for (int index = 0; index < kStoreBooks + kOwnBooks; ++index) {
            const bool own = index >= kStoreBooks;
            const QString name = QString(own ? "own-%1.txt" : "store-%1.txt").arg(index);
            const QString path = scratch.filePath((own ? "" : "library/") + name);
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) ||
                file.write(variedNovel(random, index % 2 == 0, own ? 4 : kChaptersOfAStoreBook)) < 0)
                return fail("could not write the books of a long run");
            if (own)
                books << path;
            else
                links << "vadavizudid://internal?module=bookstore&action=openbookcover&bookid=" + storeBookId(name);
        }
        serverArguments << "--library" << scratch.filePath("library");
    }

    QProcess server;
    server.setStandardOutputFile(scratch.filePath("server.log"));
    server.setStandardErrorFile(scratch.filePath("server.log"), QIODevice::Append);
    server.start(bin + "/pelio-server", serverArguments);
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
    Stranger stranger(*input, seed, QStringList{bin + "/pelio"} << appArguments, links, books);
    std::optional<MappedKinds> warmMap;
    int nextMinute = 1;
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
        if (seconds() >= nextMinute * 60) {
            std::fprintf(stderr, "minute %d: %.1f MB\n", nextMinute, residentMegabytes(app.processId()));
            ++nextMinute;
        }
        if (!warmMap && seconds() >= warmUp) {
            warmMap = readMemoryMap(app.processId());
            if (!mapsDirectory.isEmpty())
                writeMemoryMap(*warmMap, mapsDirectory + QString("/maps-%1.txt").arg(qRound(warmUp / 60)));
        }
        stranger.act();
        ++steps;
    }
    const bool survived = isRunning(app);
    samples.push_back({seconds(), residentMegabytes(app.processId())});
    const MappedKinds endMap = readMemoryMap(app.processId());
    if (survived && !mapsDirectory.isEmpty())
        writeMemoryMap(endMap, mapsDirectory + QString("/maps-%1.txt").arg(qRound(samples.back().seconds / 60)));
    stop(app);
    stop(server);
    if (!survived)
        return fail(QString("the app ended after %1 s of random use").arg(qRound(seconds())));

    const double warm = medianBefore(samples, warmUp);
    const double end = medianBefore(samples, samples.back().seconds);
    const auto peak = std::ranges::max(samples, {}, &Sample::megabytes).megabytes;
    const auto rounded = [](double value) { return qRound(value * 10) / 10.0; };
    const auto grownMb = [&](qint64 MappedKinds::*kind) {
        return warmMap ? rounded(static_cast<double>(endMap.*kind - (*warmMap).*kind) / 1024) : 0.0;
    };
    const QJsonObject figures{
        {"random_use_minutes", rounded((samples.back().seconds - warmUp) / 60)},
        {"random_use_rss_start_mb", rounded(samples.front().megabytes)},
        {"random_use_rss_warm_mb", rounded(warm)},
        {"random_use_rss_end_mb", rounded(end)},
        {"random_use_rss_peak_mb", rounded(peak)},
        {"random_use_rss_growth_mb", rounded(end - warm)},
        {"random_use_rss_mb_per_minute", qRound(slopePerMinute(samples, warmUp) * 100) / 100.0},
        {"random_use_steps", steps},
        {"random_use_anonymous_growth_mb", grownMb(&MappedKinds::anonymousKb)},
        {"random_use_fonts_growth_mb", grownMb(&MappedKinds::fontsKb)},
        {"random_use_shared_memory_growth_mb", grownMb(&MappedKinds::sharedKb)},
        {"random_use_other_files_growth_mb", grownMb(&MappedKinds::otherFilesKb)},
    };
    std::printf("%s\n", QJsonDocument(figures).toJson(QJsonDocument::Compact).constData());
    return 0;
}
