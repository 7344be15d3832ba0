#include "Handlers/WifiTransportManager/UploadReply.h"

#include "Platform/System/Resources.h"

#include <microhttpd.h>

#include <utility>

namespace pelio {
namespace {

struct Verdict {
    unsigned status;
    const char* messageKey;
};

Verdict verdictOn(ImportOutcome outcome) {
    switch (outcome) {
    case ImportOutcome::Imported:
        return {MHD_HTTP_OK, "StringWifiReplyImported"};
    case ImportOutcome::NotABook:
        return {MHD_HTTP_UNSUPPORTED_MEDIA_TYPE, "StringWifiReplyNotABook"};
    case ImportOutcome::Declined:
        return {MHD_HTTP_CONFLICT, "StringWifiReplyDeclined"};
    case ImportOutcome::ShelfFull:
        return {MHD_HTTP_METHOD_NOT_ALLOWED, "StringWifiReplyShelfFull"};
    case ImportOutcome::NotTaken:
        break;
    }
    return {MHD_HTTP_SERVICE_UNAVAILABLE, "StringWifiReplyNotTaken"};
}

} // namespace

ImportAnswer UploadReply::expect(const QString& fileName) {
    const std::lock_guard lock(m_mutex);
    m_entries.append({fileName, std::nullopt, {}});
    const qsizetype index = m_entries.size() - 1;
    return ImportAnswer([reply = shared_from_this(), index](ImportOutcome outcome) { reply->settle(index, outcome); });
}

void UploadReply::refuse(const QString& fileName, unsigned status, const QString& messageKey) {
    const std::lock_guard lock(m_mutex);
    m_entries.append({fileName, status, messageKey});
}

void UploadReply::settle(qsizetype index, ImportOutcome outcome) {
    std::function<void()> resume;
    {
        const std::lock_guard lock(m_mutex);
        if (m_entries[index].status)
            return; // the server has stopped meanwhile
        const Verdict verdict = verdictOn(outcome);
        m_entries[index].status = verdict.status;
        m_entries[index].messageKey = verdict.messageKey;
        const bool isSettled =
            std::all_of(m_entries.cbegin(), m_entries.cend(), [](const Entry& entry) { return entry.status; });
        if (isSettled)
            resume = std::exchange(m_resume, nullptr);
    }
    if (resume)
        resume();
}

bool UploadReply::waitForTheApp(const std::function<bool()>& suspend, std::function<void()> resume) {
    const std::lock_guard lock(m_mutex);
    const auto isOut = [](const Entry& entry) { return !entry.status; };
    if (std::none_of(m_entries.cbegin(), m_entries.cend(), isOut))
        return false;
    // Under the lock, so that the last file cannot be settled between the two steps.
    if (suspend()) {
        m_resume = std::move(resume);
        return true;
    }
    m_resume = nullptr;
    const Verdict verdict = verdictOn(ImportOutcome::NotTaken);
    for (Entry& entry : m_entries) {
        if (isOut(entry))
            entry = {entry.fileName, verdict.status, verdict.messageKey};
    }
    return false;
}

bool UploadReply::isEmpty() const {
    const std::lock_guard lock(m_mutex);
    return m_entries.isEmpty();
}

unsigned UploadReply::status() const {
    const std::lock_guard lock(m_mutex);
    for (const Entry& entry : m_entries) {
        if (entry.status && *entry.status != MHD_HTTP_OK)
            return *entry.status;
    }
    return MHD_HTTP_OK;
}

QByteArray UploadReply::message() const {
    const std::lock_guard lock(m_mutex);
    QStringList lines;
    for (const Entry& entry : m_entries) {
        const QString text = localized(entry.messageKey);
        lines << (text.contains("%1") ? text.arg(entry.fileName) : text);
    }
    return lines.join('\n').toUtf8();
}

} // namespace pelio
