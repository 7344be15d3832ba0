/*
 * Turns the program's arguments into a checked CommandLine, or ends the process. Requests for help
 * or the version are answered first, then the number of positional arguments, the configuration
 * files, the screen size and the book are checked in turn. The first thing found wrong is reported
 * and nothing after it is looked at.
 */
#include "App/Process/CommandLine.h"

#include "Platform/System/Device.h"
#include "Platform/System/PropertyList.h"
#include "Platform/System/Resources.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <cstdio>

namespace pelio {
namespace {

constexpr QSize kSmallestScreen{320, 480};
constexpr QSize kLargestScreen{1280, 2000};

const char* const kUsage = R"(Usage: pelio [options] [BOOK | LINK]
A reader for e-books and web novels.

  BOOK              A text, EPUB or HTML file to put on the shelf and open.
  LINK              An app link, such as vadavizudid://internal?module=mine&action=openmine

  --data-dir DIR    Keep all data in DIR in place of the XDG directories.
  --config FILE     Lay this property list over the shipped configuration.
  --screen WxH      The screen's size in points (375x667).
  --developer       Write a full log and open its viewer.
  -h, --help        Show this help.
  -v, --version     Show the version.
)";

// Goes to stderr with status 2, while an answer goes to stdout with success, so a script can tell
// them apart. Neither returns, so callers need no branch after them.
[[noreturn]] void refuse(const QString& reason) {
    std::fprintf(stderr, "pelio: %s\n", qPrintable(reason));
    std::exit(2);
}

[[noreturn]] void answer(const QString& text) {
    std::fputs(qPrintable(text), stdout);
    std::exit(EXIT_SUCCESS);
}

QSize parseScreenSize(const QString& text) {
    const QSize size(text.section('x', 0, 0).toInt(), text.section('x', 1).toInt());
    // Clamping changes any size out of range, so 300x700 becomes 320x700 and is refused. Text that
    // is no number reads as 0 and fails the same way, as does a missing height. A square is no
    // portrait either.
    if (size != size.expandedTo(kSmallestScreen).boundedTo(kLargestScreen) || size.width() >= size.height())
        refuse("--screen takes a portrait size from 320x480 to 1280x2000");
    return size;
}

QString parseLinkOrPath(const QString& argument) {
    static const QRegularExpression link("^[A-Za-z][A-Za-z0-9+.-]*://");
    const bool isFileLink = argument.startsWith("file://");
    if (argument.contains(link) && !isFileLink)
        return argument;
    // A file link is reduced to its local path and then checked like a plain one. The result is
    // absolute, so it holds whatever the working directory is later.
    const QFileInfo book(isFileLink ? QUrl(argument).toLocalFile() : argument);
    if (!book.isReadable())
        refuse("cannot read " + argument);
    return book.absoluteFilePath();
}

} // namespace

// The first argument is taken as the program's name and skipped.
CommandLine CommandLine::parse(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.addOptions({{"data-dir", {}, "DIR"}, {"config", {}, "FILE"}, {"screen", {}, "WxH"}});
    parser.addOption(QCommandLineOption("developer"));
    parser.addOption(QCommandLineOption(QStringList{"h", "help"}));
    parser.addOption(QCommandLineOption(QStringList{"v", "version"}));
    if (!parser.parse(arguments))
        refuse(parser.errorText());
    if (parser.isSet("help"))
        answer(kUsage);
    if (parser.isSet("version")) {
        const QVariantMap info = PropertyList::read(resourcePath("config/Info.plist")).toMap();
        answer("Pelio " + info["CFBundleShortVersionString"].toString() + '\n');
    }
    if (parser.positionalArguments().size() > 1)
        refuse("one book or link at a time");
    // The option may be repeated; every file must hold a dictionary, and their order is kept.
    for (const QString& file : parser.values("config")) {
        if (PropertyList::read(file).typeId() != QMetaType::QVariantMap)
            refuse(file + " is not a property list with a dictionary");
    }

    // Without an argument this is empty and skips the check below, which would refuse an empty
    // path.
    const QString argument = parser.positionalArguments().value(0);
    return {.dataDirectory = parser.value("data-dir"),
            .configFiles = parser.values("config"),
            .screenSize = parser.isSet("screen") ? parseScreenSize(parser.value("screen")) : DeviceProfile().screenSize,
            .isDeveloper = parser.isSet("developer"),
            .linkOrPath = argument.isEmpty() ? QString() : parseLinkOrPath(argument)};
}

} // namespace pelio
