#pragma once

#include "Content/Download/PLVCommonDownloadTask.h"

#include <QList>

namespace pelio {

// Runs download tasks, oldest first and a limited number at a time. Each task is in exactly one of five queues.
// An operation on an id that is not in the queue it concerns changes nothing. Main thread only.
class PLVDownloadCoreManager : public QObject {
    Q_OBJECT

public:
    // Where the task of this id writes its file when it is given no directory.
    static QString destinationForTaskID(const QString& taskID);

    // False, and nothing added, for an empty id, an address that cannot be fetched, or a directory in which the task's
    // own folder (named by its id) cannot be made. Without a directory the file goes to the download cache. Without
    // `autoRun` the task waits to be resumed. It never starts, let alone ends, during this call.
    bool addTask(const QString& url, const QString& taskID, const QString& destDir, bool autoRun);
    void stopTask(const QString& taskID);
    // A stopped task, or a failed one, waits for its turn again.
    void resumeTask(const QString& taskID);
    void retryTask(const QString& taskID);
    // Resumes every stopped task.
    void startAllTask();
    // Stops every task that runs or waits, and starts none until a task is added, resumed or retried.
    void stopAllTask();
    // Deletes its file and its partial data too. Its stop is the last change of it that is reported.
    void removeTask(const QString& taskID);

    // Takes effect when the next task is due to start.
    void setMaxConcurrent(int count) { m_maxConcurrent = count; }
    bool allowRunning() const { return m_allowRunning; }
    int wokingTaskCount() const { return static_cast<int>(m_working.size()); }
    int finishedTaskCount() const { return static_cast<int>(m_finished.size()); }
    int totalTaskCount() const;
    // In whichever queue it is; null when there is none.
    PLVCommonDownloadTask* taskByID(const QString& taskID) const;

signals:
    void taskStarted(const pelio::PLVCommonDownloadTask& task);
    void taskProgress(const pelio::PLVCommonDownloadTask& task);
    void taskStatusChanged(const pelio::PLVCommonDownloadTask& task);
    void taskFinished(const pelio::PLVCommonDownloadTask& task);
    void taskFailed(const pelio::PLVCommonDownloadTask& task);
    // Nothing is left that runs, waits, failed or was stopped; finished tasks may remain.
    void allTasksFinished();

private:
    using TaskQueue = QList<PLVCommonDownloadTask*>;
    friend class PLVCommonDownloadTask;

    void follow(PLVCommonDownloadTask* task);
    void requeue(TaskQueue& queue, const QString& taskID);
    void run();

    bool m_allowRunning = true;
    int m_maxConcurrent = 3;
    TaskQueue m_waiting;
    TaskQueue m_working;
    TaskQueue m_finished;
    TaskQueue m_suspended;
    TaskQueue m_failed;
};

} // namespace pelio
