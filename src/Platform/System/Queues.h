#pragma once

#include "Platform/System/Clock.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <type_traits>

class QThreadPool;

namespace pelio {

bool isMainThread();

// Runs `step` on a later turn of the main loop unless `owner` is gone by then. Callable from any thread, as long as
// the owner is alive during the call; workers that cannot know that use processOwner() or Queue::run below.
void onMain(const QObject* owner, std::function<void()> step);

// Marks work under way outside the main loop (a worker, a request, a page load), so that whoever wants the app at
// rest knows to wait. Copies count as one each.
class Activity {
public:
    Activity();
    Activity(const Activity&) : Activity() {}
    Activity& operator=(const Activity&) = default;
    ~Activity();

    static bool isIdle();
};

// Worker threads. Workers get values and give values back.
class Queue {
public:
    // With one thread the queue is serial: jobs run in the order given.
    explicit Queue(int threads = 1);
    ~Queue(); // waits for the jobs

    // The shared concurrent queue.
    static Queue& background();
    // Waits until every queue has run dry, at most `milliseconds`. For the exit.
    static void drainAll(int milliseconds);

    void run(std::function<void()> work);

    // Runs `work` here, then `done` with its result on the main thread unless `owner` is gone.
    template <class Work, class Done>
    void run(Work work, const QObject* owner, Done done) {
        using Value = std::invoke_result_t<Work>;
        if constexpr (std::is_void_v<Value>) {
            runThenReport(std::move(work), owner, std::move(done));
        } else {
            auto value = std::make_shared<std::unique_ptr<Value>>();
            runThenReport([value, work = std::move(work)]() mutable { *value = std::make_unique<Value>(work()); },
                          owner, [value, done = std::move(done)]() mutable { done(std::move(**value)); });
        }
    }

    void waitUntilDone();

private:
    void runThenReport(std::function<void()> work, const QObject* owner, std::function<void()> done);

    std::unique_ptr<QThreadPool> m_pool;
};

} // namespace pelio
