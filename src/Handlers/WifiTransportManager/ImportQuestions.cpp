/*
 * Turns import outcomes into HTTP statuses with message keys, and keeps a list of files whose
 * outcome is still open. `open` adds an entry under a random address, `answer` settles it, and
 * `verdictAt` reads it back. The three share one list under one mutex, so an outcome may arrive on
 * another thread than the one that asks for it.
 */
#include "Handlers/WifiTransportManager/ImportQuestions.h"

#include "Platform/System/Resources.h"

#include <QRandomGenerator>

#include <algorithm>
#include <microhttpd.h>

namespace pelio {

ImportVerdict ImportVerdict::of(ImportOutcome outcome) {
    switch (outcome) {
    case ImportOutcome::Asking:
        return {MHD_HTTP_ACCEPTED, "StringWifiReplyAsking"};
    case ImportOutcome::Imported:
        return {MHD_HTTP_OK, "StringWifiReplyImported"};
    case ImportOutcome::NotABook:
        return {MHD_HTTP_UNSUPPORTED_MEDIA_TYPE, "StringWifiReplyNotABook"};
    case ImportOutcome::Declined:
        return {MHD_HTTP_CONFLICT, "StringWifiReplyDeclined"};
    case ImportOutcome::ShelfFull:
        return {MHD_HTTP_METHOD_NOT_ALLOWED, "StringWifiReplyShelfFull"};
    // Shares the return below the switch, which also gives a value outside the enumeration a valid
    // verdict.
    case ImportOutcome::NotTaken:
        break;
    }
    return {MHD_HTTP_SERVICE_UNAVAILABLE, "StringWifiReplyNotTaken"};
}

QString ImportVerdict::line(const QString& fileName) const {
    const QString text = localized(messageKey);
    return text.contains("%1") ? text.arg(fileName) : text;
}

ImportQuestions& ImportQuestions::shared() {
    static ImportQuestions questions;
    return questions;
}

QString ImportQuestions::open(const QString& fileName, ImportVerdict waiting) {
    // Not to be guessed by another page that the computer shows, should one get past the server's own checks.
    quint32 random[4];
    // Four 32-bit numbers make 16 bytes, so 32 hex digits follow the path prefix.
    QRandomGenerator::system()->fillRange(random);
    const QString address =
        kPath.toString() +
        QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(random), sizeof random).toHex());

    const std::lock_guard lock(m_mutex);
    // Making room before adding keeps the list at 256 at most: the 257th question pushes out the
    // first.
    if (m_questions.size() >= kKept)
        m_questions.pop_front();
    m_questions.push_back({address, fileName, std::move(waiting), std::nullopt});
    return address;
}

void ImportQuestions::answer(const QString& address, ImportOutcome outcome) {
    const std::lock_guard lock(m_mutex);
    const auto question = std::find_if(m_questions.begin(), m_questions.end(),
                                       [&](const Question& each) { return each.address == address; });
    // The question may have been forgotten before its outcome came, which is no error. A settled
    // one stays as it is, so a late `Asking` cannot reopen it.
    if (question == m_questions.end() || question->outcome)
        return;
    // A file that the app took long over may come to a question to the user after all.
    if (outcome == ImportOutcome::Asking)
        question->waiting = ImportVerdict::of(outcome);
    else
        question->outcome = outcome;
}

std::optional<ImportVerdict> ImportQuestions::verdictAt(const QString& address, QString* fileName) const {
    const std::lock_guard lock(m_mutex);
    const auto question = std::find_if(m_questions.cbegin(), m_questions.cend(),
                                       [&](const Question& each) { return each.address == address; });
    if (question == m_questions.cend())
        return std::nullopt;
    *fileName = question->fileName;
    // `outcome` never holds `Asking`, so once it is set the verdict is final. `fileName` is
    // written just when the question exists.
    return question->outcome ? ImportVerdict::of(*question->outcome) : question->waiting;
}

} // namespace pelio
