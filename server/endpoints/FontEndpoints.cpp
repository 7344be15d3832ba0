/*
 * Lists the fonts that the server can offer and serves their files and the pictures of their
 * names. One table drives both sides: the signed list request reports the entries whose installed
 * file exists, while a download route is registered for every entry at startup. The list and the
 * routes build their addresses with the same helper, so an address in the list always has a route
 * behind it.
 */
#include "Platform/System/Files.h"
#include "Platform/System/InstalledFonts.h"
#include "server/Site.h"

#include <QFileInfo>
#include <QJsonArray>

namespace pelio::server {
namespace {

// The server offers fonts that are installed beside it.
struct OfferedFont {
    // The name used in public addresses, for the font and its two pictures; the file on disk is
    // installedFile.
    QString fileName;
    QString name;
    QString installedFile;
};

const QList<OfferedFont> kFonts{
    {"wenkai", "霞鹜文楷", "LXGWWenKai-Regular.ttf"},
    {"notoserif", "思源宋体", "NotoSerifCJK-Regular.ttc"},
};

QString downloadPath(const OfferedFont& font) {
    // The address ends in ".ttf" whatever the installed file is: "notoserif" is served as
    // "/fonts/notoserif.ttf" from a ".ttc" file.
    return "/fonts/" + font.fileName + ".ttf";
}

Response fontList(Site& site, const Request& request) {
    // The digest covers the serial, the key and the time stamp joined in this order with nothing
    // between them.
    const QString signedText = request.param("sn") + site.protocol().key("signFonts") + request.param("timestamp");
    if (!Protocol::hasFreshStamp(request) || request.param("sign") != md5Hex(signedText))
        return Response::json({{"state", 302}});

    QJsonArray fonts;
    for (const OfferedFont& font : kFonts) {
        const QFileInfo file(installedFontFile(font.installedFile));
        if (!file.exists())
            continue;
        // The id is the place in this answer, not in the table: when the first font is not
        // installed, the second one gets "1".
        fonts.append(QJsonObject{
            {"fontId", QString::number(fonts.size() + 1)},
            {"fontName", font.name},
            {"fontFileName", font.fileName},
            {"fontUrl", site.url(downloadPath(font))},
            {"fontImgDay", site.url("/fonts/names/" + font.fileName + "_day.png")},
            {"fontImgNight", site.url("/fonts/names/" + font.fileName + "_night.png")},
            {"fileSize", QString::number(file.size())},
            {"updateTime", file.lastModified().toSecsSinceEpoch()},
        });
    }
    return Response::json({{"state", 200}, {"data", fonts}});
}

} // namespace

void addFontEndpoints(Site& site) {
    site.route("/api/tool/font", fontList);
    site.serveFiles("/fonts/names/", "server/fonts");

    for (const OfferedFont& font : kFonts) {
        // The handler keeps its own copy of the entry, as it runs long after the loop. It reads
        // the file on each request and answers 404 if that cannot be done.
        site.route(downloadPath(font), [font](Site&, const Request& request) {
            const auto content = readFile(installedFontFile(font.installedFile));
            return content ? Response::download(request, *content) : Response::error(404);
        });
    }
}

} // namespace pelio::server
