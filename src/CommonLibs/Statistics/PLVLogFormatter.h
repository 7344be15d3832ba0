#pragma once

#include "Platform/System/Log.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

namespace pelio {

// The developer log's line: "2026-05-01 08:30:00:250 pelio [Warn] | PLVBookShelfFooterView closeBannerView line:42 |
// the text". The level tags are nine characters long, so the columns after them line up. One formatter serves every
// output of the log, and outputs call it from several threads at once.
class PLVLogFormatter : public Log::Formatter {
public:
    std::string formatLogMessage(const Log::Message& message) override;
    void didAddToLogger() override { m_atomicLoggerCount.fetch_add(1); }
    void willRemoveFromLogger() override { m_atomicLoggerCount.fetch_sub(1); }

    // "yyyy-MM-dd HH:mm:ss:SSS", in local time: a colon before the milliseconds.
    std::string stringFromDate(std::chrono::system_clock::time_point time);
    // The process's name, or "" when the system gives none.
    static const std::string& applicationName();
    // The tag of a level flag; a flag that is not one level alone counts as verbose.
    static const char* levelTag(int flag);

    int loggerCount() const { return m_atomicLoggerCount.load(); }

private:
    // Writes the date of one second once; the milliseconds are added to it each time.
    class DateFormatter {
    public:
        void append(std::chrono::system_clock::time_point time, std::string& line);

    private:
        std::time_t m_second = -1;
        std::string m_secondText;
    };

    std::atomic<int> m_atomicLoggerCount = 0;
    // Enough while one output alone calls; with more, each thread has its own.
    std::unique_ptr<DateFormatter> m_threadUnsafeDateFormatter;
};

} // namespace pelio
