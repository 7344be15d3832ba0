/*
 * Sends each message through one shared spdlog distribution sink to whatever outputs have been
 * added. The public level functions all end in write(), which compares the level with an atomic
 * threshold, builds a spdlog record and passes it on in the calling thread. Outputs with a
 * Formatter carry a FormatterAdapter, which turns the record back into a Message and appends the
 * line it gets. The sinks lock themselves; the mutex in Output only guards the two pointers kept
 * for later calls.
 */
#include "Platform/System/Log.h"

#include <spdlog/details/log_msg.h>
#include <spdlog/formatter.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/ansicolor_sink.h>
#include <spdlog/sinks/daily_file_sink.h>
#include <spdlog/sinks/dist_sink.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/syslog_sink.h>

#include <atomic>
#include <cerrno>
#include <mutex>

#include <syslog.h>

namespace pelio::Log {
namespace {

// %n prints the logger name, which write() fills with the tag, and %L prints the level as one
// letter.
const char* const kPlainPattern = "%Y-%m-%d %H:%M:%S.%e %L [%n] %v";
constexpr std::string_view kOwnNamespace = "pelio::";
constexpr std::string_view kAnonymousNamespace = "(anonymous namespace)";

spdlog::level::level_enum nativeLevel(Level level) {
    switch (level) {
    case Level::Verbose:
        return spdlog::level::trace;
    case Level::Debug:
        return spdlog::level::debug;
    case Level::Info:
        return spdlog::level::info;
    case Level::Warning:
        return spdlog::level::warn;
    case Level::Error:
        return spdlog::level::err;
    }
    return spdlog::level::off;
}

int flagOfNative(spdlog::level::level_enum level) {
    switch (level) {
    case spdlog::level::err:
        return 1;
    case spdlog::level::warn:
        return 2;
    case spdlog::level::info:
        return 4;
    case spdlog::level::debug:
        return 8;
    case spdlog::level::trace:
        return 16;
    default:
        return 0;
    }
}

// The result is a view into the path, so it lives no longer than the path does. "src/Log.cpp"
// gives "Log", "a.tar.gz" gives "a.tar", and a name whose only dot comes first, such as ".conf",
// stays whole.
std::string_view fileStem(std::string_view path) {
    if (const size_t slash = path.rfind('/'); slash != std::string_view::npos)
        path.remove_prefix(slash + 1);
    if (const size_t dot = path.rfind('.'); dot != std::string_view::npos && dot > 0)
        path.remove_suffix(path.size() - dot);
    return path;
}

// "void pelio::Foo::bar(int) const" and its lambdas give "Foo::bar". A name this does not understand stays whole.
std::string functionName(std::string_view pretty) {
    int depth = 0;
    size_t start = 0;
    size_t end = std::string_view::npos;
    // Finds the parameter list's opening bracket and the last space before it, both outside
    // template arguments. In "void pelio::Foo::bar(int) const" start becomes 5, just after "void
    // ", and end is the bracket after "bar".
    for (size_t i = 0; i < pretty.size() && end == std::string_view::npos; ++i) {
        const char c = pretty[i];
        if (c == '<') {
            ++depth;
        } else if (c == '>' && depth > 0) {
            --depth;
        } else if (c == ' ' && depth == 0) {
            start = i + 1;
        } else if (c == '(' && depth == 0) {
            // Two brackets belong to the name and must not end it: the one that opens an anonymous
            // namespace, whose inner space would also move start, and the pair in "operator()".
            // Both are stepped over whole.
            if (pretty.substr(i).starts_with(kAnonymousNamespace))
                i += kAnonymousNamespace.size() - 1;
            else if (pretty.substr(0, i).ends_with("operator") && pretty.substr(i).starts_with("()"))
                ++i;
            else
                end = i;
        }
    }
    // Without a usable bracket there is nothing to cut by. In "operator<(" the '<' raises depth,
    // so the bracket goes unseen; in "void (*f(int))(char)" the bracket stands right at start.
    if (end == std::string_view::npos || start >= end)
        return std::string(pretty);

    std::string name(pretty.substr(start, end - start));
    if (name.starts_with(kOwnNamespace))
        name.erase(0, kOwnNamespace.size());
    const std::string anonymous = std::string(kAnonymousNamespace) + "::";
    for (size_t found; (found = name.find(anonymous)) != std::string::npos;)
        name.erase(found, anonymous.size());
    return name;
}

// Lends one of our formatters to an output of the logging library.
class FormatterAdapter : public spdlog::formatter {
public:
    // The formatter must not be null, since it is called here at once. Each adapter, clones
    // included, announces itself once here and once in the destructor, so the two calls stay
    // balanced.
    FormatterAdapter(std::shared_ptr<Formatter> formatter, bool endsLines)
        : m_formatter(std::move(formatter)), m_endsLines(endsLines) {
        m_formatter->didAddToLogger();
    }
    ~FormatterAdapter() override { m_formatter->willRemoveFromLogger(); }

    void format(const spdlog::details::log_msg& native, spdlog::memory_buf_t& dest) override {
        // Held in a local because Message only stores a view of it, which must stay good until
        // formatLogMessage() returns. The null checks matter, as a string_view cannot be made from
        // a null pointer.
        const std::string function = functionName(native.source.funcname ? native.source.funcname : "");
        const Message message{
            .time = native.time,
            .flag = flagOfNative(native.level),
            .tag = std::string_view(native.logger_name.data(), native.logger_name.size()),
            .file = fileStem(native.source.filename ? native.source.filename : ""),
            .function = function,
            .line = static_cast<unsigned>(native.source.line),
            .text = std::string_view(native.payload.data(), native.payload.size()),
        };
        const std::string line = m_formatter->formatLogMessage(message);
        // The console colours the whole line.
        native.color_range_start = dest.size();
        dest.append(line.data(), line.data() + line.size());
        native.color_range_end = dest.size();
        // Added after the colour range is closed, so the line end stays uncoloured.
        if (m_endsLines)
            dest.push_back('\n');
    }

    std::unique_ptr<spdlog::formatter> clone() const override {
        return std::make_unique<FormatterAdapter>(m_formatter, m_endsLines);
    }

private:
    std::shared_ptr<Formatter> m_formatter;
    bool m_endsLines;
};

struct Output {
    std::shared_ptr<spdlog::sinks::dist_sink_mt> sinks = std::make_shared<spdlog::sinks::dist_sink_mt>();
    // off ranks above every level that nativeLevel() maps, so all messages are dropped until
    // setLevel() lowers it.
    std::atomic<int> threshold = spdlog::level::off;

    std::mutex mutex; // for the two below
    std::shared_ptr<spdlog::sinks::ansicolor_stderr_sink_mt> console;
    std::shared_ptr<spdlog::sinks::daily_file_sink_mt> dailyFile;
};

// Never destroyed, so a message written while static objects are being torn down still finds its
// sinks.
Output& output() {
    static auto* shared = new Output;
    return *shared;
}

void write(Level level, const char* tag, const QString& message, const std::source_location& where) {
    const spdlog::level::level_enum native = nativeLevel(level);
    // With the threshold at warn, an info message stops here, before its text is converted.
    // Relaxed order is enough, because no other data depends on the threshold.
    if (native < output().threshold.load(std::memory_order_relaxed))
        return;
    // The record only points at this text and at the tag, so both must last until the sinks have
    // returned.
    const std::string text = message.toStdString();
    const spdlog::details::log_msg entry(
        spdlog::source_loc(where.file_name(), static_cast<int>(where.line()), where.function_name()),
        spdlog::string_view_t(tag), native, spdlog::string_view_t(text));
    output().sinks->log(entry);
    // At once, so that the end of a crashed run is in the file.
    output().sinks->flush();
}

const char* processName() {
    return program_invocation_short_name ? program_invocation_short_name : "";
}

} // namespace

// where has to be handed on: a default argument evaluated in this body would name this function
// instead of its caller.
void verbose(const char* tag, const QString& message, std::source_location where) {
    write(Level::Verbose, tag, message, where);
}

void debug(const char* tag, const QString& message, std::source_location where) {
    write(Level::Debug, tag, message, where);
}

void info(const char* tag, const QString& message, std::source_location where) {
    write(Level::Info, tag, message, where);
}

void warning(const char* tag, const QString& message, std::source_location where) {
    write(Level::Warning, tag, message, where);
}

void error(const char* tag, const QString& message, std::source_location where) {
    write(Level::Error, tag, message, where);
}

void setLevel(Level level) {
    output().threshold = nativeLevel(level);
}

bool isEnabled(Level level) {
    return nativeLevel(level) >= output().threshold.load(std::memory_order_relaxed);
}

int flagOf(Level level) {
    return flagOfNative(nativeLevel(level));
}

void addConsole(std::shared_ptr<Formatter> formatter) {
    auto sink = std::make_shared<spdlog::sinks::ansicolor_stderr_sink_mt>(spdlog::color_mode::automatic);
    // Set before the sink joins the others, because from then on other threads may write through
    // it.
    sink->set_formatter(std::make_unique<FormatterAdapter>(std::move(formatter), true));
    {
        const std::lock_guard lock(output().mutex);
        output().console = sink;
    }
    output().sinks->add_sink(sink);
}

// Does nothing before addConsole(), so call it afterwards. After a second addConsole() it reaches
// only the newer console, though both keep writing.
void setConsoleColor(Level level, const std::string& foreground) {
    const std::lock_guard lock(output().mutex);
    if (output().console)
        output().console->set_color(nativeLevel(level), foreground);
}

void addSystemLog(std::shared_ptr<Formatter> formatter) {
    // The last argument makes the sink use its formatter; without it the bare text would be
    // written.
    auto sink = std::make_shared<spdlog::sinks::syslog_sink_mt>(processName(), LOG_PID, LOG_USER, true);
    sink->set_formatter(std::make_unique<FormatterAdapter>(std::move(formatter), false));
    output().sinks->add_sink(sink);
}

bool addDailyFile(const QString& basePath, int keptFiles, std::shared_ptr<Formatter> formatter) {
    try {
        // Midnight is the 0, 0, and false appends to a file that is already there. keptFiles must
        // fit in 16 bits, and 0 sets no limit. The constructor opens the file and throws if it
        // cannot, before anything is stored or added.
        auto sink = std::make_shared<spdlog::sinks::daily_file_sink_mt>(basePath.toStdString(), 0, 0, false,
                                                                        static_cast<uint16_t>(keptFiles));
        sink->set_formatter(std::make_unique<FormatterAdapter>(std::move(formatter), true));
        {
            const std::lock_guard lock(output().mutex);
            output().dailyFile = sink;
        }
        output().sinks->add_sink(sink);
        return true;
    } catch (const spdlog::spdlog_ex&) {
        return false;
    }
}

QString currentDailyFile() {
    std::shared_ptr<spdlog::sinks::daily_file_sink_mt> sink;
    {
        const std::lock_guard lock(output().mutex);
        sink = output().dailyFile;
    }
    // The sink changes files when it writes, so after midnight this still names the previous day's
    // file until the first new message.
    return sink ? QString::fromStdString(sink->filename()) : QString();
}

QString dailyFileName(const QString& basePath, std::chrono::system_clock::time_point time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
    localtime_r(&seconds, &local);
    // Uses the calculator that the daily sink itself uses, with local time as there, so both
    // arrive at the same name.
    return QString::fromStdString(
        spdlog::sinks::daily_filename_calculator::calc_filename(basePath.toStdString(), local));
}

void addRollingFile(const QString& path, qint64 maximumBytes, int keptFiles) {
    try {
        auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(path.toStdString(), maximumBytes, keptFiles);
        sink->set_pattern(kPlainPattern);
        output().sinks->add_sink(sink);
    } catch (const spdlog::spdlog_ex&) {
        // Nothing to write the failure to.
    }
}

} // namespace pelio::Log
