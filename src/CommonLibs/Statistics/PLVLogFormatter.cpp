/*
 * Builds one line per log message from its local time, the process name, a level tag, the source
 * position and the text. The number of attached outputs decides which date cache is used: a shared
 * one for at most one output, otherwise one per thread, which needs no lock.
 */
#include "CommonLibs/Statistics/PLVLogFormatter.h"

#include <cerrno>
#include <cstdio>
#include <ctime>

namespace pelio {

const char* PLVLogFormatter::levelTag(int flag) {
    switch (flag) {
    case 1:
        return "[Error]| ";
    case 2:
        return "[Warn] | ";
    case 4:
        return "[Info] | ";
    case 8:
        return "[Debug]| ";
    default:
        return "[Verb] | ";
    }
}

const std::string& PLVLogFormatter::applicationName() {
    static const std::string name = program_invocation_short_name ? program_invocation_short_name : "";
    return name;
}

void PLVLogFormatter::DateFormatter::append(std::chrono::system_clock::time_point time, std::string& line) {
    using namespace std::chrono;
    const auto sinceEpoch = time.time_since_epoch();
    const std::time_t second = duration_cast<seconds>(sinceEpoch).count();
    // Messages at 08:30:00:250 and 08:30:00:900 share one formatted text; only a new second pays
    // for localtime_r and strftime.
    if (second != m_second) {
        std::tm local{};
        localtime_r(&second, &local);
        char text[32];
        const size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
        m_secondText.assign(text, length);
        m_second = second;
    }
    const auto milliseconds = duration_cast<std::chrono::milliseconds>(sinceEpoch).count() % 1000;
    char fraction[8];
    const int length = std::snprintf(fraction, sizeof fraction, ":%03d", static_cast<int>(milliseconds));
    line += m_secondText;
    line.append(fraction, static_cast<size_t>(length));
}

std::string PLVLogFormatter::stringFromDate(std::chrono::system_clock::time_point time) {
    std::string text;
    if (m_atomicLoggerCount.load() > 1) {
        // Belongs to the thread and not to this object, so it outlives the call and keeps its
        // cached second.
        thread_local DateFormatter ownFormatter;
        ownFormatter.append(time, text);
    } else {
        if (!m_threadUnsafeDateFormatter)
            m_threadUnsafeDateFormatter = std::make_unique<DateFormatter>();
        m_threadUnsafeDateFormatter->append(time, text);
    }
    return text;
}

std::string PLVLogFormatter::formatLogMessage(const Log::Message& message) {
    std::string line = stringFromDate(message.time);
    // The fixed parts take 21 characters: three spaces, a tag of nine, " line:" and " | ". The 32
    // therefore leave 11 for the line number.
    line.reserve(line.size() + applicationName().size() + message.file.size() + message.function.size() +
                 message.text.size() + 32);
    line += ' ';
    line += applicationName();
    line += ' ';
    line += levelTag(message.flag);
    line += message.file;
    line += ' ';
    line += message.function;
    line += " line:";
    line += std::to_string(message.line);
    line += " | ";
    line += message.text;
    return line;
}

} // namespace pelio
