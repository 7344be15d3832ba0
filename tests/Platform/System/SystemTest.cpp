/*
 * Checks the platform layer: timers, queues, notifications, stored files, HTTP, the app's life
 * cycle and the heap. Timed steps run on a clock moved by Clock::advance, so hours and days need
 * no real waiting. The storage tests hand launches() a list of steps in which later ones check
 * what earlier ones left on disk. Failures are brought about by simulated disk space and network
 * state or by a real file size limit, while the memory tests measure the process itself and depend
 * on the block sizes and the order of steps they set up.
 */
#include "Platform/System/AppPaths.h"
#include "Platform/System/Device.h"
#include "Platform/System/Files.h"
#include "Platform/System/Http.h"
#include "Platform/System/LifeCycle.h"
#include "Platform/System/LocalNotifications.h"
#include "Platform/System/Memory.h"
#include "Platform/System/PropertyList.h"
#include "Platform/System/Queues.h"
#include "Platform/System/Reachability.h"
#include "Platform/System/SecretStore.h"
#include "Platform/System/UserDefaults.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QThread>
#include <QWindow>

#include <malloc.h>

#include <condition_variable>
#include <csignal>
#include <cstring>
#include <latch>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define PELIO_ADDRESS_SANITIZER
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PELIO_ADDRESS_SANITIZER
#endif
#endif

namespace pelio::test {

TEST(Clock, RunsStepsAtTheirOwnMomentAndDropsThemWithHandleOrOwner) {
    QObject owner;
    auto shortLived = std::make_unique<QObject>();
    const Duration start = Clock::uptime();
    QList<qint64> moments;
    const auto note = [&] { moments << (Clock::uptime() - start).count(); };

    after(3min, &owner, note);
    // The inner step is created while the clock is being advanced. Its 50 ms count from the moment
    // of the outer step, so it is due at 150 ms and not 50 ms after the whole hour.
    after(100ms, &owner, [&] { after(50ms, &owner, note); });
    after(10ms, shortLived.get(), note);
    Timer replaced = after(20ms, &owner, note);
    // Assigning a new handle drops the step of the old one, which is why 20 is absent from the
    // expected moments.
    replaced = after(30ms, &owner, note);
    Timer beat;
    // The step cancels its own timer from within. By the second beat the list holds 30, 150, 1000
    // and 2000, so the size is 4 and no beat follows at 3000.
    beat = every(1s, &owner, [&] {
        note();
        if (moments.size() == 4)
            beat.cancel();
    });
    // The owner ends before the clock moves, so its step at 10 ms must never run.
    shortLived.reset();
    Clock::advance(1h);

    // The three-minute step was created first but is due last: moments follow due time, not the
    // order of creation.
    EXPECT_EQ(moments, (QList<qint64>{30, 150, 1000, 2000, 180000}));
    EXPECT_FALSE(replaced.isActive());
}

TEST(Queue, KeepsOrderAndReportsOnlyToLivingOwners) {
    Queue queue;
    QObject owner;
    auto gone = std::make_unique<QObject>();
    QList<int> results;
    for (int job = 0; job < 4; ++job)
        queue.run([job] { return job; }, job == 2 ? gone.get() : &owner, [&](int value) { results << value; });
    // The owner of job 2 ends before settle() lets results arrive. Whether or not that job has
    // already run, its value must not be reported, while the jobs around it keep their order.
    gone.reset();
    settle();
    EXPECT_EQ(results, (QList<int>{0, 1, 3}));
}

TEST(Notification, SkipsAnObserverThatEndsDuringThePost) {
    constexpr Notification<int> kNumber{"Test.Number"};
    QObject first;
    auto second = std::make_unique<QObject>();
    int sum = 0;
    kNumber.observe(&first, [&](int number) {
        sum += number;
        // Ends the second observer's owner while the post is still under way. Calling that
        // observer regardless would make the sum 101.
        second.reset();
    });
    kNumber.observe(second.get(), [&] { sum += 100; });
    kNumber.post(1);
    kNumber.stopObserving(&first);
    // Nobody is left to hear this post: the first observer was removed and the second is gone. A
    // sum of 2 would mean that stopObserving had no effect.
    kNumber.post(1);
    EXPECT_EQ(sum, 1);
}

TEST(PropertyList, KeepsEveryTypeAndNeverHarmsTheFileOnFailure) {
    // The values sit at the edges of their types: markup characters in text and in a key, an
    // integer beyond 32 bits, bytes that are not text, and a map nested in a list. The comparison
    // after reading covers the types as well as the contents.
    const QVariantMap value{{"text", "三国 <&>"},
                            {"empty", ""},
                            {"negative", -5},
                            {"large", 1LL << 40},
                            {"real", 0.125},
                            {"flag", true},
                            {"date", QDateTime::fromSecsSinceEpoch(1700000000)},
                            {"data", QByteArray("\0\xff", 2)},
                            {"list", QVariantList{1, "two", QVariantMap{{"键 <", 3}}}}};
    const QString path = scratchPath("a/b.plist");
    ASSERT_TRUE(PropertyList::write(path, value));
    // A null pointer has no property list form, so the write must report failure and leave the
    // file from the previous line as it was.
    EXPECT_FALSE(PropertyList::write(path, QVariantMap{{"null", QVariant::fromValue(nullptr)}}));
    EXPECT_EQ(PropertyList::read(path), value);

    // Losing its last 20 bytes leaves the list incomplete. Reading must then give an invalid
    // value, and the damaged bytes must survive unchanged under the new name.
    const QByteArray cutOff = readFile(path)->chopped(20);
    ASSERT_TRUE(writeFileAtomically(path, cutOff));
    EXPECT_FALSE(PropertyList::readOrSetAside(path).isValid());
    EXPECT_EQ(readFile(path + ".damaged"), cutOff);
}

TEST(Storage, DefaultsAndSecretsSurviveAKilledProcess) {
    launches({[] {
                  UserDefaults::setValue("size", 20);
                  SecretStore::setValue("token", "s3cret");
              },
              [] {
                  EXPECT_EQ(UserDefaults::value("size"), 20);
                  EXPECT_EQ(SecretStore::value("token"), "s3cret");
                  const auto permissions = QFile::permissions(AppPaths::preferences() + "/Secrets.plist");
                  EXPECT_FALSE(permissions & (QFile::ReadGroup | QFile::ReadOther));
              }});
}

TEST(Storage, DefaultsStaySmallAndAreWrittenOnlyWhenTheyChange) {
    const QString file = AppPaths::preferences() + "/UserDefaults.plist";
    const QByteArray huge = *PropertyList::serialize(QVariantMap{{"junk", QByteArray(6 << 20, 'x')}});
    launches({[&] { ASSERT_TRUE(writeFileAtomically(file, huge)); },
              [&] {
                  // Far too large to rewrite at every change: set aside whole, and the app starts afresh.
                  EXPECT_FALSE(UserDefaults::contains("junk"));
                  EXPECT_EQ(readFile(file + ".damaged")->size(), huge.size());
                  EXPECT_EQ(QFile::permissions(file + ".damaged") & (QFile::ReadGroup | QFile::ReadOther), 0);
                  UserDefaults::setValue("size", 20);
                  // At 5 MiB this value must be refused outright, so it is missing from memory too
                  // and not just from the file.
                  UserDefaults::setValue("junk", QByteArray(5 << 20, 'y'));
                  EXPECT_FALSE(UserDefaults::contains("junk")) << "a value that would make the file too large";

                  // The file's time is moved back a minute, so that even a rewrite within the same
                  // clock tick would show. The inner block closes the file before the defaults are
                  // used again.
                  const QDateTime written = QFileInfo(file).lastModified();
                  {
                      QFile touched(file);
                      ASSERT_TRUE(touched.open(QIODevice::ReadWrite) &&
                                  touched.setFileTime(written.addSecs(-60), QFileDevice::FileModificationTime));
                  }
                  // Storing the value already held and removing a key that does not exist are both
                  // no change, so the old time must stand.
                  UserDefaults::setValue("size", 20);
                  UserDefaults::remove("absent");
                  EXPECT_EQ(QFileInfo(file).lastModified(), written.addSecs(-60)) << "nothing changed, nothing written";
                  EXPECT_EQ(QFile::permissions(file) & (QFile::ReadGroup | QFile::ReadOther), 0);
              },
              [&] {
                  EXPECT_EQ(UserDefaults::value("size"), 20);
                  EXPECT_LT(QFileInfo(file).size(), 4096);
              }});
}

// Past a file size limit every write fails as it does on a full disk, and that needs neither root nor a full disk.
void limitFileSize(rlim_t bytes) {
    // By default SIGXFSZ ends the process. With the signal ignored, the write that crosses the
    // limit returns an error instead, and that error is what the tests need.
    std::signal(SIGXFSZ, SIG_IGN);
    // The hard limit is lowered along with the soft one, so an unprivileged process cannot raise
    // it again and the limit lasts for the rest of its life.
    const rlimit limit{bytes, bytes};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
}

TEST(Storage, AFullDiskLeavesEveryFileWholeAndTellsTheUser) {
    const QByteArray large(1 << 20, 'x');
    const QString book = scratchPath("books/book.txt");
    const QString settings = scratchPath("settings.plist");
    const QVariantMap stored{{"size", 18}};
    launches({[&] {
                  ASSERT_TRUE(writeFileAtomically(book, "old"));
                  ASSERT_TRUE(PropertyList::write(settings, stored));
                  scratchFile("large.txt", large);
              },
              [&] {
                  int notices = 0;
                  kStorageFull.observe(processOwner(), [&] { ++notices; });
                  // One byte short: 101 bytes are to be written with 100 free. The copy of 1 MiB
                  // is refused for the same reason, and the user must be told.
                  Device::simulateFreeDiskSpace(100);
                  EXPECT_FALSE(writeFileAtomically(book, QByteArray(101, 'y')));
                  EXPECT_FALSE(copyFileReplacing(scratchPath("large.txt"), book));
                  ASSERT_EVENTUALLY(notices > 0);

                  // Lifts the simulated shortage, so that the failures below come from real writes
                  // breaking off at 64 KiB of a 1 MiB file.
                  Device::simulateFreeDiskSpace({});
                  limitFileSize(64 << 10);
                  notices = 0;
                  EXPECT_FALSE(writeFileAtomically(book, large));
                  EXPECT_FALSE(copyFileReplacing(scratchPath("large.txt"), book));
                  EXPECT_FALSE(PropertyList::write(settings, QVariantMap{{"text", QString(large)}}));
                  ASSERT_EVENTUALLY(notices > 0);
                  EXPECT_EQ(readFile(book), "old");
                  EXPECT_EQ(PropertyList::read(settings), stored);
                  // Three bytes fit under the limit, so saving must work again after the failures,
                  // with no state left over from them.
                  EXPECT_TRUE(writeFileAtomically(book, "new"));
              },
              [&] {
                  EXPECT_EQ(readFile(book), "new");
                  EXPECT_EQ(PropertyList::read(settings), stored);
                  // Hidden files are listed too, so a temporary file left behind by a failed write
                  // would be found.
                  EXPECT_EQ(QDir(QFileInfo(book).path()).entryList(QDir::Files | QDir::Hidden),
                            QStringList{"book.txt"});
              }});
}

TEST(Http, RefusesLocalFilesAndFailsWithoutANetwork) {
    const auto errorOf = [](const QUrl& url) {
        const std::unique_ptr<QNetworkReply> reply(startHttpGet(QNetworkRequest(url)));
        // Even a refused request must not be finished on return, so that a caller still has time
        // to connect to the reply's signals.
        EXPECT_FALSE(reply->isFinished());
        EXPECT_EVENTUALLY(reply->isFinished());
        return reply->error();
    };
    EXPECT_EQ(errorOf(QUrl::fromLocalFile(scratchFile("secret", "x"))), QNetworkReply::ProtocolUnknownError);
    Reachability::simulate(NetworkKind::None);
    // This error, and not a refused connection, shows that the answer follows from the simulated
    // network state.
    EXPECT_EQ(errorOf(QUrl("http://127.0.0.1:1/")), QNetworkReply::TemporaryNetworkFailureError);
}

TEST(LifeCycle, ASignalRunsTheBackgroundStepsToTheirEnd) {
    QWindow window;
    LifeCycle::follow(&window);
    QStringList steps;
    // Written on the background queue's thread and read on this one, hence atomic.
    std::atomic<bool> saved = false;
    LifeCycle::kWillResignActive.observe(&window, [&] { steps << "resign"; });
    LifeCycle::kDidEnterBackground.observe(&window, [&] {
        steps << "background";
        Queue::background().run([&] {
            // The delay makes the wait visible: saved is true at the end only if the background
            // work was waited for.
            QThread::msleep(50);
            saved = true;
        });
    });
    LifeCycle::kWillTerminate.observe(&window, [&] { steps << "terminate"; });

    // The default action of SIGTERM would end the test process, so getting past this line already
    // needs a handler in place.
    std::raise(SIGTERM);
    // Waits for the first step alone, yet the next line expects all three, so they have to run in
    // one go.
    ASSERT_TRUE(waitWithoutTime([&] { return !steps.isEmpty(); }));
    EXPECT_EQ(steps, (QStringList{"resign", "background", "terminate"}));
    EXPECT_TRUE(saved);
}

TEST(LifeCycle, OnlyWebAndStoreLinksLeaveTheApp) {
    for (const char* link : {"", "file:///etc/passwd", "javascript:1", "rm -rf"})
        EXPECT_FALSE(LifeCycle::openOutsideLink(link)) << link;
    EXPECT_TRUE(LifeCycle::openOutsideLink("https://example.invalid/"));
    // Handing a link to another program puts the app in the background, as following one away from
    // it would.
    EXPECT_EVENTUALLY(LifeCycle::state() == LifeCycle::State::Background);
}

TEST(LocalNotifications, ArriveWhenDueUnlessCancelled) {
    QStringList delivered;
    LocalNotifications::kDelivered.observe(processOwner(),
                                           [&](const LocalNotification& note) { delivered << note.alertBody; });
    LocalNotifications::schedule({.fireDate = Clock::now().addDays(5), .alertBody = "later", .badgeNumber = 2});
    LocalNotifications::schedule({.fireDate = Clock::now().addDays(1), .alertBody = "cancelled"});
    LocalNotifications::cancel(LocalNotifications::scheduled().last());
    // After four days the note due on day one would have arrived had it not been cancelled.
    // Another 25 hours bring the clock to five days and one hour, just past the remaining note.
    Clock::advance(4 * 24h);
    EXPECT_TRUE(delivered.isEmpty());
    Clock::advance(25h);
    EXPECT_EQ(delivered, QStringList{"later"});
    EXPECT_EQ(LocalNotifications::iconBadgeNumber(), 2);
}

// Workers that live side by side and draw a page picture each, one after another, as the pool's threads do: the
// memory that the process keeps afterwards is a few pictures, not one for every thread that ever drew one.
TEST(Memory, APictureFreedByOneThreadServesTheNextOfAnother) {
    constexpr int kWorkers = 12;
    constexpr size_t kPicture = 4 * 1024 * 1024;
    keepFreedMemoryForReuse();
    // The arena figure counts what malloc's heaps hold from the system, free blocks included, so
    // memory kept after free() shows in the difference.
    const size_t before = mallinfo2().arena;

    std::latch allThere(kWorkers);
    std::mutex mutex;
    std::condition_variable turnChanged;
    int turn = 0;
    std::vector<std::thread> workers;
    for (int index = 0; index < kWorkers; ++index) {
        workers.emplace_back([&, index] {
            // A thread's first allocation ties it to a heap. Volatile, so that the compiler leaves the blocks in.
            void* volatile tie = malloc(64);
            // No worker goes on until all twelve have allocated. Otherwise an early one could
            // finish and leave its heap to a later one, and the test would prove nothing.
            allThere.arrive_and_wait();
            std::unique_lock lock(mutex);
            turnChanged.wait(lock, [&] { return turn == index; });
            void* volatile picture = malloc(kPicture);
            std::memset(picture, 1, kPicture);
            free(picture);
            // The turn passes on only after the picture is freed, so at most one picture is in use
            // at a time and the next worker can reuse its memory.
            ++turn;
            turnChanged.notify_all();
            lock.unlock();
            free(tie);
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    // If each thread's heap kept its own picture, twelve of them would hold 48 MiB; the bound is
    // 12 MiB.
    EXPECT_LT(mallinfo2().arena - before, 3 * kPicture);
}

qint64 residentBytes() {
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    // The second field of statm is the number of resident pages, so it is multiplied by the page
    // size to get bytes.
    return statm.readAll().split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

// Blocks freed among others still in use stay resident for reuse, however long ago their screen went away. A while
// after a quiet moment they go back to the system, once for several moments together, and the blocks in use keep
// their contents.
TEST(Memory, AQuietMomentGivesBackWhatTheHeapsKeptAndKeepsWhatIsInUse) {
#ifdef PELIO_ADDRESS_SANITIZER
    GTEST_SKIP() << "the address sanitizer's allocator keeps freed blocks by rules of its own";
#endif
    constexpr int kBlocks = 256;
    constexpr size_t kBlock = 128 * 1024;
    constexpr int kKeepEvery = 8;
    // There are 32 runs of eight blocks with seven freed in each: 224 blocks of 128 KiB, or 28
    // MiB.
    constexpr qint64 kFreed = kBlocks / kKeepEvery * (kKeepEvery - 1) * kBlock;
    keepFreedMemoryForReuse();

    std::vector<char*> blocks;
    for (int index = 0; index < kBlocks; ++index) {
        blocks.push_back(static_cast<char*>(malloc(kBlock)));
        // Writing makes the pages resident, since untouched memory would not show in the
        // measurement. The fill value also marks each block for the check at the end.
        std::memset(blocks.back(), index, kBlock);
    }
    // The last block of each run stays, so that what is freed lies inside the heap, not at its top.
    for (int index = 0; index < kBlocks; ++index) {
        if (index % kKeepEvery != kKeepEvery - 1)
            free(std::exchange(blocks[index], nullptr));
    }
    const qint64 kept = residentBytes();

    // The second call comes one second after the first. At the check below two seconds have passed
    // in all, and resident memory may have fallen by less than a quarter of what was freed, 7 MiB.
    giveBackFreedMemoryWhenQuiet();
    Clock::advance(1s);
    giveBackFreedMemoryWhenQuiet();
    Clock::advance(1s);
    // Work on the background queue has to finish before measuring, or a release still under way
    // would be missed.
    Queue::background().waitUntilDone();
    EXPECT_GT(residentBytes(), kept - kFreed / 4) << "given back before the moment had settled";

    Clock::advance(5s);
    Queue::background().waitUntilDone();
    // Six seconds after the last quiet moment more than three quarters, 21 MiB, must be gone. The
    // rest allows for other changes in the process's memory.
    EXPECT_LT(residentBytes(), kept - kFreed * 3 / 4);
    // Visits the blocks that were kept: 7, 15 and so on up to 255. The first and last byte of each
    // must still hold its index, cast to char because memset stored a single byte.
    for (int index = kKeepEvery - 1; index < kBlocks; index += kKeepEvery) {
        EXPECT_EQ(blocks[index][0], static_cast<char>(index));
        EXPECT_EQ(blocks[index][kBlock - 1], static_cast<char>(index));
        free(blocks[index]);
    }
}

} // namespace pelio::test
