#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace pelio::server {

// The threads that make the answers, so that the thread reading and writing the sockets never waits for an endpoint,
// the database or a test's hold. Threads are started as work finds none idle, up to a limit; beyond it work queues.
class Workers {
public:
    explicit Workers(int most) : m_most(most) {}
    ~Workers() { close(); }
    Q_DISABLE_COPY_MOVE(Workers)

    // Queues `job` unless the workers are closed. `whenTaken` runs first, before any worker can start the job, so that
    // what the job undoes (a suspended connection it resumes) is in place by then. Whether the job was taken.
    bool post(std::function<void()> job, const std::function<void()>& whenTaken = {});
    // Takes nothing more, lets what is queued or running finish, and ends the threads.
    void close();

private:
    void work();

    const int m_most;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_jobs;
    std::vector<std::thread> m_threads;
    int m_idle = 0;
    bool m_isClosed = false;
};

} // namespace pelio::server
