#include "CommonLibs/Statistics/StatLogUploader.h"

#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Statistics/PLVSendUserStatLogRequest.h"

namespace pelio {

StatLogUploader::StatLogUploader()
    : m_files(PLVFileManager::sharedInstance().getUserStatLogFile(),
              PLVFileManager::sharedInstance().getUserStatLogBakFile()) {
    kNetworkReachabilityStatusDidChanged.observe(this, [this] {
        if (PLVNetWorkManager::isReachable() && std::exchange(m_sendBlockNoReachable, false))
            sendLogFile();
    });
}

void StatLogUploader::write(const QJsonArray& records) {
    m_fileQueue.run([this, records] { m_files.append(records); });
}

void StatLogUploader::sendLogFile(std::function<void(bool)> completion) {
    m_uploads.push_back(std::move(completion));
    if (m_uploads.size() == 1)
        startUpload();
}

void StatLogUploader::startUpload() {
    if (!PLVNetWorkManager::isReachable()) {
        m_sendBlockNoReachable = true;
        finishUpload(std::nullopt);
        return;
    }

    const auto sendIfAny = [this](const std::optional<QString>& log) {
        if (log)
            send(*log);
        else
            finishUpload(std::nullopt);
    };
    m_fileQueue.run([this] { return m_files.beginUpload(); }, this, sendIfAny);
}

void StatLogUploader::send(const QString& log) {
    const auto accepted = [this](PLVBaseRequest&) {
        m_fileQueue.run([this] { m_files.removeUploaded(); }, this, [this] { finishUpload(true); });
    };
    const auto failed = [this](PLVBaseRequest&) { finishUpload(false); };
    std::make_shared<PLVSendUserStatLogRequest>(log)->startWithCompletionBlockWithSuccess(this, accepted, failed);
}

void StatLogUploader::finishUpload(std::optional<bool> accepted) {
    const std::function<void(bool)> completion = std::move(m_uploads.front());
    m_uploads.pop_front();
    if (!m_uploads.empty())
        startUpload();
    if (accepted)
        complete(completion, *accepted);
}

} // namespace pelio
