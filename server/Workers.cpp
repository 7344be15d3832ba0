/*
 * Jobs pass from post() through one queue to threads that each loop in work(), sharing a mutex
 * that work() releases while a job runs; close() lets the queue drain.
 */
#include "server/Workers.h"

namespace pelio::server {

bool Workers::post(std::function<void()> job, const std::function<void()>& whenTaken) {
    const std::lock_guard lock(m_mutex);
    if (m_isClosed)
        return false;
    if (whenTaken)
        whenTaken();
    m_jobs.push_back(std::move(job));
    // Compared with the queue's length, since a woken thread counts as idle until it has the lock:
    // one idle thread and two queued jobs start another.
    if (m_idle < static_cast<int>(m_jobs.size()) && static_cast<int>(m_threads.size()) < m_most)
        m_threads.emplace_back([this] { work(); });
    m_changed.notify_one();
    return true;
}

void Workers::close() {
    std::vector<std::thread> threads;
    {
        const std::lock_guard lock(m_mutex);
        m_isClosed = true;
        threads.swap(m_threads);
        m_changed.notify_all();
    }
    // Joined without the lock, which work() needs to finish.
    for (std::thread& thread : threads)
        thread.join();
}

void Workers::work() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        ++m_idle;
        m_changed.wait(lock, [this] { return m_isClosed || !m_jobs.empty(); });
        --m_idle;
        if (m_jobs.empty())
            return; // closed, and nothing left to do
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
}

} // namespace pelio::server
