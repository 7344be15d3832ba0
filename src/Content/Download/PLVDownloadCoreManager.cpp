/*
 * Moves download tasks between waiting, working, finished, failed and suspended queues, and lets
 * run() fill free working slots from the front of the waiting queue. Except for a held addition
 * and stopAllTask(), a change of the queues ends in run(). follow() relays a task's signals as the
 * manager's own, so it comes before the task can be started. m_allowRunning gates run():
 * stopAllTask() clears it, and adding, resuming, retrying or starting all sets it again.
 */
#include "Content/Download/PLVDownloadCoreManager.h"

#include "CommonLibs/Files/PLVFileManager.h"
#include "Content/Download/ResumableDownload.h"
#include "Platform/System/Queues.h"

#include <QDir>
#include <QFileInfo>

namespace pelio {
namespace {

// Unlinks the first task with this id and keeps the order of the rest. Null means the id is not in
// this queue, which callers use to do nothing.
PLVCommonDownloadTask* take(QList<PLVCommonDownloadTask*>& queue, const QString& taskID) {
    for (qsizetype i = 0; i < queue.size(); ++i) {
        if (queue[i]->taskID() == taskID)
            return queue.takeAt(i);
    }
    return nullptr;
}

} // namespace

QString PLVDownloadCoreManager::destinationForTaskID(const QString& taskID) {
    return PLVCommonDownloadTask::defaultDestinationForTaskID(taskID);
}

bool PLVDownloadCoreManager::addTask(const QString& url, const QString& taskID, const QString& destDir, bool autoRun) {
    // Set before the checks, so even a refused or held addition lifts an earlier stopAllTask().
    m_allowRunning = true;
    const QUrl source(url);
    if (taskID.isEmpty() || !ResumableDownload::canFetch(source))
        return false;

    const QString fileName = PLVCommonDownloadTask::fileNameForTaskID(taskID);
    QString taskDir;
    if (!destDir.isEmpty()) {
        // Only the task's own folder is made: a directory that is not there is a mistake of the caller's.
        taskDir = QDir(destDir).filePath(fileName);
        // mkdir() makes one level and does not create parents, so a missing destDir ends in false
        // here.
        if (!QFileInfo(taskDir).isDir() && !QDir().mkdir(taskDir))
            return false;
    }
    // The file carries the same name as its folder: with destDir "/books" and a file name of "b1"
    // it is "/books/b1/b1".
    const QString destination = taskDir.isEmpty() ? destinationForTaskID(taskID) : taskDir + '/' + fileName;
    auto* task = new PLVCommonDownloadTask(taskID, source, destination, taskDir, this);
    follow(task);
    if (!autoRun) {
        // Held until it is resumed or all are started.
        m_suspended.append(task);
        return true;
    }
    m_waiting.append(task);
    run();
    return true;
}

PLVCommonDownloadTask* PLVDownloadCoreManager::taskByID(const QString& taskID) const {
    for (const TaskQueue* queue : {&m_working, &m_waiting, &m_finished, &m_failed, &m_suspended}) {
        for (PLVCommonDownloadTask* task : *queue) {
            if (task->taskID() == taskID)
                return task;
        }
    }
    return nullptr;
}

int PLVDownloadCoreManager::totalTaskCount() const {
    return static_cast<int>(m_waiting.size() + m_working.size() + m_finished.size() + m_suspended.size() +
                            m_failed.size());
}

// Copies of a task are followed too, but only the manager's own tasks go into its queues: a copy belongs to whoever
// made it, and may be gone before the queue is read.
void PLVDownloadCoreManager::follow(PLVCommonDownloadTask* task) {
    using Task = PLVCommonDownloadTask;
    // Undone in removeTask(), together with the connections made below.
    task->m_delegate = this;
    connect(task, &Task::started, this, [this, task] { emit taskStarted(*task); });
    connect(task, &Task::progressed, this, [this, task] { emit taskProgress(*task); });
    connect(task, &Task::statusChanged, this, [this, task] { emit taskStatusChanged(*task); });

    // A task restarted where it already lay ends there again: it is not listed twice.
    connect(task, &Task::finished, this, [this, task] {
        if (task->parent() == this && !m_finished.contains(task)) {
            // The queues are settled before the signal goes out, so a listener that counts tasks
            // sees this one as finished and its slot as free.
            m_working.removeOne(task);
            m_finished.append(task);
        }
        emit taskFinished(*task);
        // Comes after taskFinished, so allTasksFinished follows the report of the last task. The
        // task itself is not touched again here, since a listener may have removed it.
        run();
    });
    connect(task, &Task::failed, this, [this, task] {
        if (task->parent() == this && !m_failed.contains(task)) {
            // A failed task gives up its slot too; it stays in m_failed until it is retried or
            // removed, and holds back allTasksFinished meanwhile.
            m_working.removeOne(task);
            m_failed.append(task);
        }
        emit taskFailed(*task);
        run();
    });
}

void PLVDownloadCoreManager::stopTask(const QString& taskID) {
    for (TaskQueue* queue : {&m_working, &m_waiting}) {
        if (PLVCommonDownloadTask* task = take(*queue, taskID)) {
            // Listed as suspended before stop() is called, so whoever reacts to the stop finds the
            // task in its new queue.
            m_suspended.append(task);
            task->stop();
        }
    }
    run();
}

void PLVDownloadCoreManager::resumeTask(const QString& taskID) {
    requeue(m_suspended, taskID);
}

void PLVDownloadCoreManager::retryTask(const QString& taskID) {
    requeue(m_failed, taskID);
}

void PLVDownloadCoreManager::startAllTask() {
    // Walks a copy, because resumeTask() takes tasks out of m_suspended during the loop.
    for (const PLVCommonDownloadTask* task : TaskQueue(m_suspended))
        resumeTask(task->taskID());
    m_allowRunning = true;
    run();
}

void PLVDownloadCoreManager::stopAllTask() {
    // Cleared first, so that a run() set off while the tasks are being stopped starts nothing.
    m_allowRunning = false;
    // The working queue is emptied before the first stop. A task whose start is still pending is
    // thereby no longer in it, and the check in run() drops that start.
    for (PLVCommonDownloadTask* task : std::exchange(m_working, {})) {
        task->stop();
        m_suspended.append(task);
    }
    // Waiting tasks have nothing running to stop: they are held as they are.
    m_suspended.append(std::exchange(m_waiting, {}));
}

void PLVDownloadCoreManager::requeue(TaskQueue& queue, const QString& taskID) {
    m_allowRunning = true;
    if (PLVCommonDownloadTask* task = take(queue, taskID)) {
        // Joins at the back: a resumed or retried task waits behind those already queued.
        m_waiting.append(task);
        task->setStatus(PLVDownloadStatus::Waiting);
    }
    run();
}

void PLVDownloadCoreManager::removeTask(const QString& taskID) {
    for (TaskQueue* queue : {&m_working, &m_waiting, &m_finished, &m_failed, &m_suspended}) {
        if (PLVCommonDownloadTask* task = take(*queue, taskID)) {
            // Cleared while the signals are still connected, so that the stop is reported; after
            // disconnect() nothing more of this task reaches the manager.
            task->clear();
            task->disconnect(this);
            task->m_delegate = nullptr;
            // Deleted later rather than at once, since the removal may come from a listener to one
            // of the task's own signals.
            task->deleteLater();
        }
    }
    run();
}

void PLVDownloadCoreManager::run() {
    if (!m_allowRunning)
        return;
    // Finished tasks do not count, and neither does having had any task: a call on an empty
    // manager announces the end as well, and may do so repeatedly.
    if (m_working.isEmpty() && m_waiting.isEmpty() && m_failed.isEmpty() && m_suspended.isEmpty()) {
        emit allTasksFinished();
        return;
    }
    // With a limit of 3, two tasks working and four waiting, one is moved and three go on waiting.
    // A lowered limit stops no running task; it holds back new ones until enough have ended.
    while (!m_waiting.isEmpty() && m_working.size() < m_maxConcurrent) {
        PLVCommonDownloadTask* task = m_waiting.takeFirst();
        m_working.append(task);
        // The slot is taken now but the start comes on a later turn. The task may be stopped or
        // removed in between, hence the second look at m_working.
        onMain(task, [this, task] {
            if (m_working.contains(task))
                task->start();
        });
    }
}

} // namespace pelio
