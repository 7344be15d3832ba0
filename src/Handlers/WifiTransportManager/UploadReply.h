#pragma once

#include "Handlers/WifiTransportManager/TransportNotifications.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace pelio {

// The answer to an upload, which tells the browser what became of each of its files. It is given only once the app has
// dealt with every file, so the request waits for the app meanwhile. Safe on any thread.
class UploadReply : public std::enable_shared_from_this<UploadReply> {
public:
    // For a file that goes to the shelf.
    ImportAnswer expect(const QString& fileName);
    // For a file, or a whole body (empty name), that did not get that far.
    void refuse(const QString& fileName, unsigned status, const QString& messageKey);

    // True when some file is still with the app and `suspend` let the request wait: `resume` then runs once the last
    // one is dealt with. When `suspend` refuses, the files still out count as not taken.
    bool waitForTheApp(const std::function<bool()>& suspend, std::function<void()> resume);

    bool isEmpty() const;
    // The status of the first file that went wrong, else 200, and one line for each file.
    unsigned status() const;
    QByteArray message() const;

private:
    struct Entry {
        QString fileName;
        std::optional<unsigned> status;
        QString messageKey;
    };

    void settle(qsizetype index, ImportOutcome outcome);

    mutable std::mutex m_mutex;
    QList<Entry> m_entries;
    std::function<void()> m_resume;
};

} // namespace pelio
