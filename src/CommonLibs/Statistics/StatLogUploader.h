#pragma once

#include "CommonLibs/Statistics/StatLogFiles.h"
#include "Platform/System/Queues.h"

#include <deque>

namespace pelio {

// Writes batches of records to the usage log and uploads it, one file and one upload at a time. The files are touched
// in the background, one job after another.
class StatLogUploader : public QObject {
public:
    StatLogUploader();

    // Any thread; batches reach the file in the order of these calls.
    void write(const QJsonArray& records);
    // Main thread only.
    // Without a network, an upload is made up for when the network returns. The completion is called only when a
    // request was sent.
    void sendLogFile(std::function<void(bool)> completion = {});

private:
    void startUpload();
    void send(const QString& log);
    void finishUpload(std::optional<bool> accepted);

    StatLogFiles m_files;
    Queue m_fileQueue;
    // The completion of the running upload, then those of the uploads that wait for it.
    std::deque<std::function<void(bool)>> m_uploads;
    bool m_sendBlockNoReachable = false;
};

} // namespace pelio
