/*
 * Follows the developer log from formatting a line, through console and file, to the viewer that
 * colours it. The formatter and the colouring are tested by themselves; the later tests launch the
 * app with its developer switch, which turns the log on, and then look at the output and the
 * screen. Dates are compared with those Qt formats, and the console is read by sending standard
 * error to a scratch file for a while.
 */
#include "App/Launch/PLVLogViewController.h"
#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/Statistics/PLVLogFormatter.h"
#include "CommonLibs/Statistics/PLVLogManager.h"
#include "Platform/System/Device.h"
#include "Platform/System/Files.h"
#include "Platform/System/Log.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/Screen.h"
#include "Platform/Ui/ScrollView.h"
#include "Platform/Ui/TextView.h"
#include "support/AppHarness.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace pelio::test {
namespace {

using namespace std::chrono;

QList<QColor> lineColors(const QString& text) {
    QList<QColor> colors;
    // Every run must carry a colour, since it is read without a check.
    for (const TextRun& run : PLVLogViewController::parseAttributedText(text))
        colors << *run.color;
    return colors;
}

// The fixed file, function and line come back in the text that the formatter test expects.
Log::Message message(int flag, std::string_view text = "the text") {
    return {
        .time = system_clock::now(), .flag = flag, .file = "Shelf", .function = "Grid::tap", .line = 42, .text = text};
}

QString expectedDate(system_clock::time_point time) {
    // In local time, with the milliseconds after a colon: 23 characters in all.
    return QDateTime::fromMSecsSinceEpoch(duration_cast<milliseconds>(time.time_since_epoch()).count())
        .toString("yyyy-MM-dd HH:mm:ss:zzz");
}

// What the process writes to its standard error meanwhile.
class StandardErrorCopy {
public:
    // Keeps a second descriptor of the real standard error, then points the usual number at the
    // file. The path is set first because the members are initialized in the order they are
    // declared.
    StandardErrorCopy() : m_path(scratchPath("stderr.txt")), m_saved(dup(STDERR_FILENO)) {
        const int file = open(m_path.toLocal8Bit(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(file, STDERR_FILENO);
        close(file);
    }
    ~StandardErrorCopy() { restore(); }

    // Ends the copying: what is written after this call goes to the real standard error again.
    QString text() {
        restore();
        return QString::fromUtf8(readFile(m_path).value_or(""));
    }

private:
    void restore() {
        // The exchange leaves -1 behind, so the destructor does nothing when `text` has already
        // restored the stream.
        if (m_saved >= 0)
            dup2(std::exchange(m_saved, -1), STDERR_FILENO);
    }

    QString m_path;
    int m_saved;
};

} // namespace

TEST(DeveloperLog, ColoursEachLineByTheLevelAboveIt) {
    const QColor red(0xff0000), blue(0x0000ff), darkGray(0x555555), brown(0x996633), gray(0x808080);
    // A line without a level takes the colour of the last one above it, here the red of the error.
    EXPECT_EQ(lineColors("x [Error]| a\n  more of a\nx [Info] | b"), (QList{red, red, blue}));
    // Before the first level the colour is dark gray. The break at the end opens one more, empty
    // line, which makes three runs.
    EXPECT_EQ(lineColors("before\nx [Warn] | c\n"), (QList{darkGray, brown, brown}));
    EXPECT_EQ(lineColors("[Verb] | d"), QList{gray});
    EXPECT_TRUE(PLVLogViewController::parseAttributedText("").isEmpty());

    // An empty line has a run too: the runs start at 0, 3 and 4.
    const QList<TextRun> runs = PLVLogViewController::parseAttributedText("ab\n\ncde");
    ASSERT_EQ(runs.size(), 3);
    EXPECT_EQ(runs[2].start, 4);
    EXPECT_EQ(runs[2].length, 3);
}

TEST(DeveloperLog, ALineNamesTheLevelFileFunctionAndLine) {
    PLVLogFormatter formatter;
    // Only the single flags 1, 2, 4 and 8 have a level of their own. A combination such as 3, or
    // 0, is written as verbose, like 16. The tags are padded to one width.
    const struct {
        int flag;
        const char* tag;
    } levels[] = {{1, "[Error]| "},  {2, "[Warn] | "}, {4, "[Info] | "}, {8, "[Debug]| "},
                  {16, "[Verb] | "}, {3, "[Verb] | "}, {0, "[Verb] | "}};
    for (const auto& [flag, tag] : levels) {
        const std::string line = formatter.formatLogMessage(message(flag));
        // Skips the 23 characters of the date and the space behind them, as the date has its own
        // check below.
        EXPECT_EQ(line.substr(24),
                  PLVLogFormatter::applicationName() + ' ' + tag + "Shelf Grid::tap line:42 | the text")
            << flag;
    }

    // The second's text is kept, so the next second must not take it over.
    const auto time = sys_days(2026y / May / 1) + 8h + 30min + 250ms;
    // The first two moments share a second and differ in milliseconds, 250 and 255; the third has
    // 255 again, a second later. A stale second or stale milliseconds would each show.
    for (const auto moment : {time, time + 5ms, time + 1s + 5ms}) {
        EXPECT_EQ(QString::fromStdString(formatter.stringFromDate(moment)), expectedDate(moment));
    }
}

TEST(DeveloperLog, OutputsOnSeveralThreadsGetTheirOwnDates) {
    PLVLogFormatter formatter;
    formatter.didAddToLogger();
    formatter.didAddToLogger();
    // The formatter counts the outputs that use it; two are announced before two threads share it.
    EXPECT_EQ(formatter.loggerCount(), 2);

    const auto checkDates = [&formatter](system_clock::time_point start) {
        for (int i = 0; i < 2000; ++i) {
            // Steps just short of a second change the second on nearly every call, so the kept
            // text is renewed all the time.
            const auto time = start + i * 997ms;
            if (QString::fromStdString(formatter.stringFromDate(time)) != expectedDate(time))
                return false;
        }
        return true;
    };
    bool otherThreadRight = false;
    std::thread other([&] { otherThreadRight = checkDates(sys_days(2024y / January / 1) + 3h); });
    // The two ranges lie years apart, so a date taken from the other thread's text cannot pass for
    // the right one.
    const bool thisThreadRight = checkDates(sys_days(2030y / December / 31) + 20h);
    // `otherThreadRight` is written by the other thread and may be read only after this.
    other.join();
    EXPECT_TRUE(otherThreadRight);
    EXPECT_TRUE(thisThreadRight);
    formatter.willRemoveFromLogger();
    EXPECT_EQ(formatter.loggerCount(), 1);
}

TEST(DeveloperLog, NothingIsWrittenUntilTheLogIsConfigured) {
    StandardErrorCopy console;
    for (const Log::Level level : {Log::Level::Verbose, Log::Level::Info, Log::Level::Error})
        EXPECT_FALSE(Log::isEnabled(level));
    Log::error("Probe", "an error nobody asked to see");
    EXPECT_EQ(console.text(), "");

    // The viewer then shows the newest file of an earlier run.
    const QString logs = PLVFileManager::sharedInstance().getLogsDir();
    // The newest day is written first and a middle one last, so neither the order of writing nor
    // the latest change picks the right file; the date in the name does.
    for (const char* day : {"2026-01-03", "2025-12-31", "2026-01-02"})
        writeFileAtomically(logs + "/pelio_" + day + ".log", day);
    EXPECT_EQ(PLVLogManager::currentLogPath(), logs + "/pelio_2026-01-03.log");
}

TEST(DeveloperLog, TheDeveloperSwitchWritesEveryLevelToConsoleAndFileAndOpensTheViewer) {
    App app;
    // Set up before the launch, so that a console output opened by it already writes to the copy.
    StandardErrorCopy console;
    app.launch({.options = {.developer = true}});
    // Must stay directly above the warning, whose line number the pattern below looks for.
    const int warningLine = __LINE__ + 1;
    Log::warning("Probe", "a warning");
    // Logged from within a lambda, yet the line is expected to name the enclosing TestBody.
    [] { Log::verbose("Probe", "a verbose line\n  of two lines"); }();
    const QString written = console.text();

    const QString path = PLVLogManager::currentLogPath();
    EXPECT_EQ(path,
              Log::dailyFileName(PLVFileManager::sharedInstance().getLogsDir() + "/pelio.log", system_clock::now()));
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith("pelio_" + QDate::currentDate().toString("yyyy-MM-dd")));
    const QString log = QString::fromUtf8(readFile(path).value_or(""));
    // `%1` becomes the line of the warning. With the multiline option `^` and `$` match at each
    // line of the file, not just at its ends.
    const QRegularExpression line(QString(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{3} \S+ \[Warn\] \| DeveloperLogTest )"
                                          R"(test::DeveloperLog_\w+_Test::TestBody line:%1 \| a warning$)")
                                      .arg(warningLine),
                                  QRegularExpression::MultilineOption);
    EXPECT_TRUE(log.contains(line)) << log.toStdString();
    EXPECT_TRUE(log.contains(QRegularExpression(R"(\[Verb\] \| DeveloperLogTest \S+TestBody line:\d+ \| a verbose)")));
    // The console's lines are the file's, in the same words.
    const QString warningText = line.match(log).captured(0);
    // Compared from behind the date, 24 characters in, so the time is left out of the comparison.
    EXPECT_TRUE(written.contains(warningText.mid(24))) << written.toStdString();

    ASSERT_TRUE(ui::waitForView("log.text"));
    auto* viewer = app.topScreen<PLVLogViewController>();
    ASSERT_TRUE(viewer);
    // Loads the text anew, so the lines logged since the launch are there to scroll through.
    viewer->reloadshowLogTextView();
    step(1s);
    ui::screenshot("developer-log");
    auto* text = ui::find<TextView>("log.text");
    ui::tap("log.top");
    EXPECT_EQ(text->scrollView()->contentOffset().y(), 0);
    ui::tap("log.bottom");
    EXPECT_EQ(text->scrollView()->contentOffset().y(), text->scrollView()->contentSize().height());
    ui::tap("log.close");
    step(1s);
    EXPECT_FALSE(ui::isShown("log.text"));
}

// The bar's titles fit and stay apart below the status strip on the small and the usual phone in both languages,
// each in the language of the app, and no line of the log runs under them.
class DeveloperLogLooks : public testing::TestWithParam<std::pair<int, Language>> {};

TEST_P(DeveloperLogLooks, TheBarFitsAndTheLogStaysBelowIt) {
    const auto [width, language] = GetParam();
    // The profile and the language are set before the app exists, so its screens are built with
    // them. A width of 320 goes with a height of 568, and 375 with 667.
    Device::setProfile({.screenSize = {width, width == 320 ? 568 : 667}});
    setLanguage(language);
    App app;
    app.launch({.options = {.developer = true}});
    // Long enough to wrap, so the screenshot shows how the log looks with broken lines.
    Log::error("Probe", "an error of a long line that has to wrap on the narrow screen of a small phone");
    ASSERT_TRUE(ui::waitForView("log.text"));
    app.topScreen<PLVLogViewController>()->reloadshowLogTextView();
    step(1s);
    ui::screenshot(QString("developer-log-%1-%2").arg(width).arg(language == Language::English ? "en" : "zh"));
    // In their order from left to right, which the comparison with the neighbour below relies on.
    const QList<const char*> names = {"log.close", "log.top", "log.bottom", "log.tests", "log.openbook"};
    for (qsizetype i = 0; i < names.size(); ++i) {
        auto* button = ui::find<Button>(names[i]);
        EXPECT_LE(button->screenFrame().right(), width) << names[i];
        EXPECT_GE(button->screenFrame().top(), kStatusBarHeight) << names[i] << " keeps out of the clock's row";
        // Holds both ways: a Chinese title must contain a Chinese character, and an English one
        // must not.
        EXPECT_EQ(button->title().contains(QRegularExpression("\\p{Han}")), language == Language::Chinese) << names[i];
        // The label is asked for the width it would like with the whole screen on offer; more than
        // the button has would cut the title.
        EXPECT_LE(button->titleLabel()->sizeThatFits({double(width), 40}).width(), button->width()) << names[i];
        if (i > 0)
            EXPECT_LE(ui::find(names[i - 1])->screenFrame().right(), button->screenFrame().left()) << names[i];
    }
    auto* text = ui::find<TextView>("log.text");
    // The log may begin where the bar ends, but not above it.
    EXPECT_GE(text->screenFrame().top(), ui::find("log.close")->superview()->screenFrame().bottom());
    // Below its buttons the half-clear bar has nothing dark under it.
    int faintest = 255;
    // Walks one row of the screen through the middle of each point and keeps the darkest gray. A
    // single dark spot, such as a letter showing through, would pull the value below 200.
    for (double x = 0.5; x < width; x += 1)
        faintest = std::min(faintest, qGray(ui::colorAt({x, 48}).rgb()));
    EXPECT_GE(faintest, 200);
}

// Both widths with both languages, four runs in all.
INSTANTIATE_TEST_SUITE_P(SmallAndUsualPhones, DeveloperLogLooks,
                         testing::Values(std::pair{320, Language::English}, std::pair{320, Language::Chinese},
                                         std::pair{375, Language::English}, std::pair{375, Language::Chinese}));

} // namespace pelio::test
