#pragma once

#include "Content/Download/PLVCommonDownloadTask.h"

#include <QList>

namespace pelio {

// Runs download tasks, oldest first and a limited number at a time. Each task is in exactly one of five queues.
// An operation on an id that is not in the queue it concerns changes nothing. Main thread only.
class PLVDownloadCoreManager : public QObject {
    Q_OBJECT

public:
    // Where the task of this id writes its file.
    static QString destinationForTaskID(const QString& taskID);

    // False for an empty id or an address that cannot be fetched. Without `autoRun` the task waits to be resumed.
    // It never starts, let alone ends, during this call.
    bool addTask(const QString& url, const QString& taskID, bool autoRun);
    void stopTask(const QString& taskID);
    // A stopped task, or a failed one, waits for its turn again.
    void resumeTask(const QString& taskID);
    void retryTask(const QString& taskID);
    // Resumes every stopped task.
    void startAllTask();
    // Deletes its file and its partial data too.
    void removeTask(const QString& taskID);

    // Takes effect when the next task is due to start.
    void setMaxConcurrent(int count) { m_maxConcurrent = count; }
    int wokingTaskCount() const { return static_cast<int>(m_working.size()); }

signals:
    void taskStarted(const pelio::PLVCommonDownloadTask& task);
    void taskProgress(const pelio::PLVCommonDownloadTask& task);
    void taskStatusChanged(const pelio::PLVCommonDownloadTask& task);
    void taskFinished(const pelio::PLVCommonDownloadTask& task);
    void taskFailed(const pelio::PLVCommonDownloadTask& task);

private:
    using TaskQueue = QList<PLVCommonDownloadTask*>;

    void follow(PLVCommonDownloadTask* task);
    void requeue(TaskQueue& queue, const QString& taskID);
    void run();

    int m_maxConcurrent = 3;
    TaskQueue m_waiting;
    TaskQueue m_working;
    TaskQueue m_finished;
    TaskQueue m_suspended;
    TaskQueue m_failed;
};

} // namespace pelio
