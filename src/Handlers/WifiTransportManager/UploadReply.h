#pragma once

#include "Handlers/WifiTransportManager/TransportNotifications.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace pelio {

// The answer to an upload, which tells the browser what became of each of its files. It is given once the app has
// dealt with every file, so the request waits for the app meanwhile; but a file about which the user is asked first, or
// that the app takes too long over, becomes a question whose address the browser is given instead, to learn the
// outcome there. Safe on any thread.
class UploadReply : public std::enable_shared_from_this<UploadReply> {
public:
    // For a file that goes to the shelf.
    ImportAnswer expect(const QString& fileName);
    // For a file, or a whole body (empty name), that did not get that far.
    void refuse(const QString& fileName, unsigned status, const QString& messageKey);

    // True when some file is still with the app and `suspend` let the request wait: `resume` then runs once the last
    // one is dealt with, or once `stopWaiting` is called. When `suspend` refuses, the files still out count as not
    // taken.
    bool waitForTheApp(const std::function<bool()>& suspend, std::function<void()> resume);
    // The files still with the app become questions, and the request waits no more.
    void stopWaiting();

    bool isEmpty() const;
    // The status of the first file that went wrong or is still to be answered, else 200.
    unsigned status() const;
    // One line for each file.
    QByteArray message() const;
    // The addresses of the questions.
    QStringList questions() const;

private:
    struct Entry {
        QString fileName;
        std::optional<unsigned> status;
        QString messageKey;
        QString question; // where the outcome goes once the browser has been told to ask for it
    };

    void settle(qsizetype index, ImportOutcome outcome);
    // Under the lock.
    std::function<void()> resumeIfSettled();

    mutable std::mutex m_mutex;
    QList<Entry> m_entries;
    std::function<void()> m_resume;
};

} // namespace pelio
