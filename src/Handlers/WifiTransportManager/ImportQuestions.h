#pragma once

#include "Handlers/WifiTransportManager/TransportNotifications.h"

#include <QByteArray>
#include <QString>

#include <deque>
#include <mutex>
#include <optional>

namespace pelio {

// What the browser is told about one file: a status and a line of text.
struct ImportVerdict {
    unsigned status;
    QString messageKey;

    static ImportVerdict of(ImportOutcome outcome);
    QString line(const QString& fileName) const;
};

// The outcomes of received files that the browser could not wait for, because the user was asked on the phone first,
// or because the app took too long. The answer to the upload gives each such file the address of its question, and
// the browser asks there until the outcome has come. Safe on any thread.
class ImportQuestions {
public:
    static ImportQuestions& shared();

    // Where the browser asks; the token follows.
    static constexpr QStringView kPath = u"/questions/";
    // Questions, answered or not, beyond this many are forgotten, the oldest first.
    static constexpr size_t kKept = 256;

    // A new question about the file, told by `waiting` until it has been answered. Gives its address.
    QString open(const QString& fileName, ImportVerdict waiting);
    // The first outcome counts; `Asking` before it only changes what the browser is told meanwhile.
    void answer(const QString& address, ImportOutcome outcome);
    // What the browser is told at `address`: the waiting verdict, or the outcome. Empty for an address that names no
    // question, or one that has been forgotten.
    std::optional<ImportVerdict> verdictAt(const QString& address, QString* fileName) const;

private:
    struct Question {
        QString address;
        QString fileName;
        ImportVerdict waiting;
        std::optional<ImportOutcome> outcome;
    };

    mutable std::mutex m_mutex;
    std::deque<Question> m_questions;
};

} // namespace pelio
