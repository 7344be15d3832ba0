/*
 * Checks how the command line is read and how a second start passes its argument to the first. A
 * parse that may end the process runs in a forked child, whose exit status is then compared. The
 * single-instance tests play both processes inside one: the first instance claims a data
 * directory, and a later one hands over from another thread while the test's own thread waits and
 * serves.
 */
#include "App/Process/CommandLine.h"
#include "App/Process/SingleInstance.h"
#include "support/TestSupport.h"

#include <QDir>

#include <future>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pelio::test {
namespace {

// How `pelio ARGUMENTS` would end while reading its command line: -1 when it would go on to start.
int exitCodeFor(const QStringList& arguments) {
    // parse() ends the process itself for --help or a refused argument, so it runs in a child to
    // keep the test alive.
    const pid_t child = fork();
    if (child == 0) {
        std::fclose(stdout); // --help and --version write there
        CommandLine::parse(QStringList{"pelio"} + arguments);
        // Reached only when parse() returns. 99 stands for going on to start and becomes -1 below;
        // _exit skips the exit handlers and buffered output copied from the parent.
        _exit(99);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal gives -2, which no case expects, so a crash is not taken for a
    // refusal.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -2;
    return code == 99 ? -1 : code;
}

// Hands over from another thread while this one serves the first process.
bool handOverMeanwhile(SingleInstance& instance, const QString& argument) {
    // handOver waits for an answer, so calling it on this thread would keep the first instance
    // from answering.
    auto handedOver = std::async(std::launch::async, [&] { return instance.handOver(argument); });
    EXPECT_TRUE(waitWithoutTime([&] { return handedOver.wait_for(0s) == std::future_status::ready; }));
    return handedOver.get();
}

} // namespace

TEST(CommandLine, TakesItsOptionsAndOneBookOrLink) {
    const QString book = scratchFile("a book.txt", "第1章\n正文");
    const QString config = scratchFile("more.plist", R"(<plist version="1.0"><dict/></plist>)");
    const CommandLine line = CommandLine::parse(
        {"pelio", "--data-dir", "reading-data", "--config", config, "--screen", "360x640", "--developer", book});
    EXPECT_EQ(line.dataDirectory, "reading-data");
    EXPECT_EQ(line.configFiles, QStringList{config});
    EXPECT_EQ(line.screenSize, QSize(360, 640));
    EXPECT_TRUE(line.isDeveloper);
    EXPECT_EQ(line.linkOrPath, book);

    const QString link = "vadavizudid://internal?module=mine&action=openmine";
    EXPECT_EQ(CommandLine::parse({"pelio", link}).linkOrPath, link);
    EXPECT_EQ(CommandLine::parse({"pelio", "file://" + book}).linkOrPath, book);
    const CommandLine plain = CommandLine::parse({"pelio"});
    EXPECT_EQ(plain.screenSize, QSize(375, 667));
    EXPECT_TRUE(plain.linkOrPath.isEmpty());
}

TEST(CommandLine, AnswersHelpAndRefusesWhatMakesNoSense) {
    const QString notAPropertyList = scratchFile("bad.plist", "{}");
    const struct {
        QStringList arguments;
        int exitCode;
    } cases[] = {
        {{"--help"}, 0},
        {{"-v"}, 0},
        {{"--screen", "640x360"}, 2}, // not upright
        {{"--screen", "200x300"}, 2},
        {{"--screen", "wide"}, 2},
        {{"--config", notAPropertyList}, 2},
        {{"--config", "/no/such/file"}, 2},
        {{"/no/such/book.txt"}, 2},
        {{"a://one", "a://two"}, 2},
        {{"--colour"}, 2},
        {{"--screen", "320x480"}, -1},
    };
    for (const auto& [arguments, exitCode] : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        EXPECT_EQ(exitCodeFor(arguments), exitCode);
    }
}

TEST(SingleInstance, ALaterStartHandsItsArgumentToTheFirst) {
    const QString data = scratchPath("data");
    QDir().mkpath(data);
    QStringList received;
    SingleInstance first(data);
    ASSERT_TRUE(first.claim([&](const QString& argument) { received << argument; }));

    SingleInstance second(data);
    EXPECT_FALSE(second.claim([](const QString&) { ADD_FAILURE() << "two processes on one directory"; }));
    EXPECT_TRUE(handOverMeanwhile(second, "vadavizudid://internal?module=mine&action=openmine"));
    EXPECT_TRUE(handOverMeanwhile(second, ""));
    EXPECT_EQ(received, (QStringList{"vadavizudid://internal?module=mine&action=openmine", ""}));

    // A first process that does not get round to the argument has not taken it.
    auto late = std::async(std::launch::async, [&] { return second.handOver("/books/a.txt", 300ms); });
    // This thread blocks in get() and serves nobody, so the 300 ms run out and the hand-over
    // reports failure.
    EXPECT_FALSE(late.get());

    // Another directory is another app.
    const QString other = scratchPath("other");
    QDir().mkpath(other);
    EXPECT_TRUE(SingleInstance(other).claim([](const QString&) {}));
}

// A flood of connections elsewhere in the process can use up its descriptors; a hand-over must still get through,
// and the next one too.
TEST(SingleInstance, TakesHandOversWhenTheProcessIsOutOfDescriptors) {
    const QString data = scratchPath("data");
    QDir().mkpath(data);
    QStringList received;
    SingleInstance first(data);
    ASSERT_TRUE(first.claim([&](const QString& argument) { received << argument; }));
    SingleInstance second(data);

    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    // A limit of 256 keeps the filling short. The hard limit stays as it was, because the soft one
    // can be raised again only up to it.
    const rlimit lowered{256, limit.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    std::vector<int> filling;
    for (int file = ::open("/dev/null", O_RDONLY); file >= 0; file = ::open("/dev/null", O_RDONLY))
        filling.push_back(file);
    // EMFILE means this process's own table is full, rather than the whole system's. Nothing that
    // could change errno may come between the failed open and this line.
    ASSERT_EQ(errno, EMFILE);
    // One descriptor is given back for each of the two books.
    ASSERT_GE(filling.size(), 2u);
    for (const QString& book : {"/books/a.txt", "/books/b.txt"}) {
        ::close(filling.back()); // for the later process's end of the connection
        filling.pop_back();
        EXPECT_TRUE(handOverMeanwhile(second, book));
    }
    for (const int file : filling)
        ::close(file);
    // Put back before the last hand-over, which checks that the first instance still listens once
    // descriptors are plentiful.
    setrlimit(RLIMIT_NOFILE, &limit);
    EXPECT_EQ(received, (QStringList{"/books/a.txt", "/books/b.txt"}));
    EXPECT_TRUE(handOverMeanwhile(second, "/books/c.txt"));
}

} // namespace pelio::test
