#pragma once

#include <QString>

#include <chrono>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>

// The levelled log. Each message keeps the file, function and line that wrote it. Never pass a secret, a signed value
// or a query string. Thread-safe.
//
// Nothing is written anywhere until an output is added and a level set: an ordinary run pays no more for a message
// than one comparison.
namespace pelio::Log {

enum class Level { Verbose, Debug, Info, Warning, Error };

void verbose(const char* tag, const QString& message, std::source_location where = std::source_location::current());
void debug(const char* tag, const QString& message, std::source_location where = std::source_location::current());
void info(const char* tag, const QString& message, std::source_location where = std::source_location::current());
void warning(const char* tag, const QString& message, std::source_location where = std::source_location::current());
void error(const char* tag, const QString& message, std::source_location where = std::source_location::current());

// Messages below it are dropped. Until this is called, every message is.
void setLevel(Level level);
bool isEnabled(Level level);

// One message as an output sees it. The views are only good during the call that hands it out.
struct Message {
    std::chrono::system_clock::time_point time;
    // 1 error, 2 warning, 4 info, 8 debug, 16 verbose.
    int flag = 0;
    std::string_view tag;
    // Without directory and extension.
    std::string_view file;
    // The qualified name, without the app's namespace, return type or parameters.
    std::string_view function;
    unsigned line = 0;
    std::string_view text;
};

int flagOf(Level level);

// Turns a message into one line, without a line end. Outputs may call it from several threads at once.
class Formatter {
public:
    virtual ~Formatter() = default;

    virtual std::string formatLogMessage(const Message& message) = 0;
    // Each output that takes the formatter says so, and says so again when it lets go of it.
    virtual void didAddToLogger() {}
    virtual void willRemoveFromLogger() {}
};

// Standard error, in colours where it is a terminal that shows them.
void addConsole(std::shared_ptr<Formatter> formatter);
// An ANSI colour sequence, such as "\033[34m", for the console's lines of one level; empty for none.
void setConsoleColor(Level level, const std::string& foreground);
// The system's log, under the process's name.
void addSystemLog(std::shared_ptr<Formatter> formatter);
// A file that begins anew each day at midnight, named after `basePath` and the day ("pelio_2026-05-01.log" for
// ".../pelio.log"). Only the newest `keptFiles` are kept. False, and nothing added, when the file cannot be opened.
bool addDailyFile(const QString& basePath, int keptFiles, std::shared_ptr<Formatter> formatter);
// The file that the daily output writes now; empty without one.
QString currentDailyFile();
// The name that a daily file of `basePath` has on the day of `time`.
QString dailyFileName(const QString& basePath, std::chrono::system_clock::time_point time);

// Also writes "2026-05-01 08:30:00.250 W [tag] message" lines to `path`, which rolls over at `maximumBytes`, keeping
// `keptFiles` older files beside it.
void addRollingFile(const QString& path, qint64 maximumBytes, int keptFiles);

} // namespace pelio::Log
