#pragma once

#include <QString>

#include <chrono>
#include <functional>

class QSocketNotifier;

namespace pelio {

// Lets one process at a time work on a data directory; a later one hands its argument to the first.
class SingleInstance {
public:
    static constexpr std::chrono::milliseconds kHandOverTimeout{5000};

    explicit SingleInstance(const QString& dataDirectory);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // False while another process has the directory. The claim ends with the process, however that ends.
    bool claim(std::function<void(const QString& argument)> receiver);
    // True only once the first process has taken the argument.
    bool handOver(const QString& argument, std::chrono::milliseconds timeout = kHandOverTimeout);

private:
    void acceptWaiting();
    int acceptOne();
    void keepReserve();

    QString m_lockPath;
    QString m_socketPath;
    std::function<void(const QString&)> m_receiver;
    int m_listener = -1;
    // Given up for a moment when the process has run out of descriptors, so that a hand-over still gets through.
    int m_reserve = -1;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace pelio
