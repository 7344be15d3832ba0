/*
 * Carries closures between worker threads and the main loop, and counts them on the way. A job
 * runs in its queue's pool; one with a completion then posts it through onMain, and the owner is
 * checked on the main thread. unfinishedJobs counts pool jobs alone, which is what drainAll waits
 * for, while activities also counts steps still waiting in the main loop.
 */
#include "Platform/System/Queues.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <utility>

namespace pelio {
namespace {

std::atomic<int> activities{0};
std::atomic<int> unfinishedJobs{0};

} // namespace

QObject* processOwner() {
    static QObject* const owner = [] {
        // The first caller may be a worker, hence the move to the application's thread.
        auto* object = new QObject;
        if (const auto* application = QCoreApplication::instance())
            object->moveToThread(application->thread());
        return object;
    }();
    return owner;
}

bool isMainThread() {
    return QThread::currentThread() == processOwner()->thread();
}

void onMain(const QObject* owner, std::function<void()> step) {
    QMetaObject::invokeMethod(
        processOwner(),
        [owner = QPointer<const QObject>(owner), step = std::move(step), activity = Activity()] {
            if (owner)
                step();
        },
        Qt::QueuedConnection);
}

Activity::Activity() {
    ++activities;
}

Activity::~Activity() {
    --activities;
}

bool Activity::isIdle() {
    return activities == 0;
}

Queue::Queue(int threads) : m_pool(std::make_unique<QThreadPool>()) {
    m_pool->setMaxThreadCount(threads);
}

Queue::~Queue() = default;

Queue& Queue::background() {
    constexpr int kLeastThreads = 4;
    static auto* queue = new Queue(std::max(kLeastThreads, QThread::idealThreadCount()));
    return *queue;
}

void Queue::drainAll(int milliseconds) {
    const QDeadlineTimer deadline(milliseconds);
    while (unfinishedJobs > 0 && !deadline.hasExpired())
        QThread::msleep(1);
}

void Queue::run(std::function<void()> work) {
    ++unfinishedJobs;
    m_pool->start([work = std::move(work), activity = Activity()] {
        work();
        --unfinishedJobs;
    });
}

void Queue::runThenReport(std::function<void()> work, const QObject* owner, std::function<void()> done) {
    // The worker hands the completion over whole, so that what it captured is released on the main thread.
    run([work = std::move(work), owner = QPointer<const QObject>(owner), done = std::move(done)]() mutable {
        work();
        // A worker cannot tell whether the owner still lives, so processOwner() carries the post
        // and the real owner is checked inside.
        onMain(processOwner(), [owner, done = std::exchange(done, nullptr)] {
            if (owner)
                done();
        });
    });
}

void Queue::waitUntilDone() {
    m_pool->waitForDone();
}

} // namespace pelio
