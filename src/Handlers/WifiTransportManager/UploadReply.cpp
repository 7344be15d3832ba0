/*
 * Collects the outcome of each file in one upload and holds the browser's reply back until every
 * file has a status. Files enter through expect or refuse; waitForTheApp then suspends the request
 * if a file is still open, and the last settle or stopWaiting resumes it. A file whose outcome
 * comes after the reply gets a question, through which the browser can learn the rest. One mutex
 * guards the entries and the resume function.
 */
#include "Handlers/WifiTransportManager/UploadReply.h"

#include "Handlers/WifiTransportManager/ImportQuestions.h"

#include <microhttpd.h>

#include <algorithm>
#include <utility>

namespace pelio {
namespace {

const ImportVerdict kStillImporting{MHD_HTTP_ACCEPTED, "StringWifiReplyStillImporting"};

} // namespace

ImportAnswer UploadReply::expect(const QString& fileName) {
    const std::lock_guard lock(m_mutex);
    m_entries.append({fileName, std::nullopt, {}, {}});
    // An index stays valid when a later append moves the entries, as a pointer would not, and
    // entries are never removed.
    const qsizetype index = m_entries.size() - 1;
    return ImportAnswer([reply = shared_from_this(), index](ImportOutcome outcome) { reply->settle(index, outcome); });
}

void UploadReply::refuse(const QString& fileName, unsigned status, const QString& messageKey) {
    const std::lock_guard lock(m_mutex);
    m_entries.append({fileName, status, messageKey, {}});
}

void UploadReply::settle(qsizetype index, ImportOutcome outcome) {
    std::function<void()> resume;
    QString question;
    {
        const std::lock_guard lock(m_mutex);
        Entry& entry = m_entries[index];
        // The entry already has a status for the browser, so what comes now goes to the open
        // question instead.
        if (!entry.question.isEmpty()) {
            question = entry.question;
        } else if (!entry.status) {
            const ImportVerdict verdict = ImportVerdict::of(outcome);
            if (outcome == ImportOutcome::Asking)
                entry.question = ImportQuestions::shared().open(entry.fileName, verdict);
            // Asking fills the status too, so a file that waits for the user does not hold up the
            // reply.
            entry.status = verdict.status;
            entry.messageKey = verdict.messageKey;
            resume = resumeIfSettled();
        }
        // else the server has stopped meanwhile
    }
    // Both calls are made after the lock is released, so code that they run can use this reply
    // without a deadlock.
    if (!question.isEmpty())
        ImportQuestions::shared().answer(question, outcome);
    if (resume)
        resume();
}

// The caller holds the mutex. With two files, the first to settle gets an empty function and the
// second gets the resume function. The exchange hands it out only once.
std::function<void()> UploadReply::resumeIfSettled() {
    const bool isSettled =
        std::all_of(m_entries.cbegin(), m_entries.cend(), [](const Entry& entry) { return entry.status; });
    return isSettled ? std::exchange(m_resume, nullptr) : nullptr;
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
    // The request cannot wait, so files still open count as not taken and the reply can go out at
    // once. Their later outcomes find a status but no question, and settle ignores them.
    m_resume = nullptr;
    const ImportVerdict verdict = ImportVerdict::of(ImportOutcome::NotTaken);
    for (Entry& entry : m_entries) {
        if (isOut(entry))
            entry = {entry.fileName, verdict.status, verdict.messageKey, {}};
    }
    return false;
}

void UploadReply::stopWaiting() {
    std::function<void()> resume;
    {
        const std::lock_guard lock(m_mutex);
        for (Entry& entry : m_entries) {
            if (entry.status)
                continue;
            // Opened before the reply goes out, so that questions() can list it and settle can
            // pass the real outcome on.
            entry.question = ImportQuestions::shared().open(entry.fileName, kStillImporting);
            entry.status = kStillImporting.status;
            entry.messageKey = kStillImporting.messageKey;
        }
        resume = std::exchange(m_resume, nullptr);
    }
    if (resume)
        resume();
}

bool UploadReply::isEmpty() const {
    const std::lock_guard lock(m_mutex);
    return m_entries.isEmpty();
}

unsigned UploadReply::status() const {
    const std::lock_guard lock(m_mutex);
    // The first status other than OK speaks for the whole upload: 200, 202, 200 gives 202.
    for (const Entry& entry : m_entries) {
        if (entry.status && *entry.status != MHD_HTTP_OK)
            return *entry.status;
    }
    return MHD_HTTP_OK;
}

QByteArray UploadReply::message() const {
    const std::lock_guard lock(m_mutex);
    QStringList lines;
    for (const Entry& entry : m_entries)
        lines << ImportVerdict{entry.status.value_or(0), entry.messageKey}.line(entry.fileName);
    return lines.join('\n').toUtf8();
}

QStringList UploadReply::questions() const {
    const std::lock_guard lock(m_mutex);
    QStringList addresses;
    for (const Entry& entry : m_entries) {
        if (!entry.question.isEmpty())
            addresses << entry.question;
    }
    return addresses;
}

} // namespace pelio
