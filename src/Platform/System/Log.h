#pragma once

#include <QString>
#include <QStringList>

// The levelled log. Lines read "[tag] message". Never pass a secret, a signed value or a query string. Thread-safe.
namespace pelio::Log {

enum class Level { Debug, Info, Warning, Error };

void debug(const char* tag, const QString& message);
void info(const char* tag, const QString& message);
void warning(const char* tag, const QString& message);
void error(const char* tag, const QString& message);

// Until this is called, only warnings and errors are written, to the console.
void setLevel(Level level);
// The lines of a file for developers also name the app and pad the level, so that its viewer can colour them:
// "2026-05-01 08:30:00:250 Pelio [Warn] | [tag] message".
enum class LineStyle { Plain, Developer };

// Also writes to `path`, which rolls over at `maximumBytes`, keeping `keptFiles` older files beside it.
void addRollingFile(const QString& path, qint64 maximumBytes, int keptFiles, LineStyle style = LineStyle::Plain);

} // namespace pelio::Log
