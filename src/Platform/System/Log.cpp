#include "Platform/System/Log.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/dist_sink.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

namespace pelio::Log {
namespace {

const char* const kPattern = "%Y-%m-%d %H:%M:%S.%e %L %v";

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

void addRollingFile(const QString& path, qint64 maximumBytes, int keptFiles) {
    try {
        output().add(
            std::make_shared<spdlog::sinks::rotating_file_sink_mt>(path.toStdString(), maximumBytes, keptFiles));
    } catch (const spdlog::spdlog_ex& failure) {
        error("Log", failure.what());
    }
}

} // namespace pelio::Log
