#pragma once

#include <QSize>
#include <QStringList>

namespace pelio {

struct CommandLine {
    // Ends the process for --help, --version and arguments that make no sense. Needs no display.
    static CommandLine parse(const QStringList& arguments);

    QString dataDirectory;
    QStringList configFiles;
    QSize screenSize;
    bool isDeveloper = false;
    // A link as it was given, or a book's absolute path; may be empty.
    QString linkOrPath;
};

} // namespace pelio
