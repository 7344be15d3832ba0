#include "Platform/System/Log.h"

#include <QCoreApplication>

#include <spdlog/logger.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/dist_sink.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

namespace pelio::Log {
namespace {

const char* const kPattern = "%Y-%m-%d %H:%M:%S.%e %L %v";
// %* is the padded level tag of LevelTag.
const char* const kDeveloperPattern = "%Y-%m-%d %H:%M:%S:%e %*%v";

// "[Error]| ", "[Warn] | ", "[Info] | ", "[Debug]| ": nine characters each, behind the app's name.
class LevelTag : public spdlog::custom_flag_formatter {
public:
    explicit LevelTag(std::string appName) : m_appName(std::move(appName)) {}

    void format(const spdlog::details::log_msg& message, const std::tm&, spdlog::memory_buf_t& line) override {
        const char* tag = "[Verb] | ";
        switch (message.level) {
        case spdlog::level::err:
            tag = "[Error]| ";
            break;
        case spdlog::level::warn:
            tag = "[Warn] | ";
            break;
        case spdlog::level::info:
            tag = "[Info] | ";
            break;
        case spdlog::level::debug:
            tag = "[Debug]| ";
            break;
        default:
            break;
        }
        line.append(m_appName.data(), m_appName.data() + m_appName.size());
        line.push_back(' ');
        line.append(tag, tag + std::char_traits<char>::length(tag));
    }

    std::unique_ptr<custom_flag_formatter> clone() const override { return std::make_unique<LevelTag>(m_appName); }

private:
    std::string m_appName;
};

struct Output {
    std::shared_ptr<spdlog::sinks::dist_sink_mt> sinks = std::make_shared<spdlog::sinks::dist_sink_mt>();
    spdlog::logger logger{"pelio", sinks};

    Output() {
        add(std::make_shared<spdlog::sinks::stderr_sink_mt>());
        logger.set_level(spdlog::level::warn);
        logger.flush_on(spdlog::level::debug);
    }

    void add(const spdlog::sink_ptr& sink) {
        sink->set_pattern(kPattern);
        sinks->add_sink(sink);
    }
};

Output& output() {
    static auto* shared = new Output;
    return *shared;
}

spdlog::level::level_enum nativeLevel(Level level) {
    return static_cast<spdlog::level::level_enum>(spdlog::level::debug + static_cast<int>(level));
}

void write(Level level, const char* tag, const QString& message) {
    if (!output().logger.should_log(nativeLevel(level)))
        return;
    const std::string line = '[' + std::string(tag) + "] " + message.toStdString();
    output().logger.log(nativeLevel(level), spdlog::string_view_t(line));
}

} // namespace

void debug(const char* tag, const QString& message) {
    write(Level::Debug, tag, message);
}

void info(const char* tag, const QString& message) {
    write(Level::Info, tag, message);
}

void warning(const char* tag, const QString& message) {
    write(Level::Warning, tag, message);
}

void error(const char* tag, const QString& message) {
    write(Level::Error, tag, message);
}

void setLevel(Level level) {
    output().logger.set_level(nativeLevel(level));
}

void addRollingFile(const QString& path, qint64 maximumBytes, int keptFiles, LineStyle style) {
    try {
        auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(path.toStdString(), maximumBytes, keptFiles);
        output().add(sink);
        if (style == LineStyle::Developer) {
            auto formatter = std::make_unique<spdlog::pattern_formatter>();
            formatter->add_flag<LevelTag>('*', QCoreApplication::applicationName().toStdString());
            formatter->set_pattern(kDeveloperPattern);
            sink->set_formatter(std::move(formatter));
        }
    } catch (const spdlog::spdlog_ex& failure) {
        error("Log", failure.what());
    }
}

} // namespace pelio::Log
