/*
 * Turns entries of a font list into checked font items and works out where a font lies, on the
 * server and on the device. The file name ties these together: it is validated in parsing because
 * fontFilePath later builds a path from it, and isOffline looks for that path.
 */
#include "Reader/Fonts/EKOFontItem.h"

#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/Utilities/Text.h"
#include "Platform/System/AppPaths.h"
#include "Platform/System/Files.h"

#include <QFile>
#include <QUrl>

#include <algorithm>
#include <limits>

namespace pelio {

std::optional<EKOFontItem> EKOFontItem::parseFontsList(const QVariantMap& entry) {
    for (const char* key :
         {"fontId", "fontName", "fontFileName", "fontUrl", "fontImgDay", "fontImgNight", "fileSize"}) {
        // The size must be text as well: an entry with a bare number for it is refused whole.
        const QVariant value = entry.value(key);
        if (value.typeId() != QMetaType::QString || value.toString().isEmpty())
            return std::nullopt;
    }
    if (!isPlainPathComponent(entry["fontFileName"].toString()))
        return std::nullopt;

    const QVariant updateTime = entry.value("updateTime");
    return EKOFontItem{
        .fontFileName = entry["fontFileName"].toString(),
        .fontName = entry["fontName"].toString(),
        .fontURL = entry["fontUrl"].toString(),
        .fontImgDayURL = entry["fontImgDay"].toString(),
        .fontImgNightURL = entry["fontImgNight"].toString(),
        // Listed sizes are read as the number they begin with, so "12abc" is 12 bytes, not nothing.
        .fileSize = static_cast<qint64>(
            std::min<quint64>(unsignedIntegerValue(entry["fileSize"].toString()), std::numeric_limits<qint64>::max())),
        .updateTime =
            updateTime.typeId() == QMetaType::QString ? integerValue(updateTime.toString()) : updateTime.toLongLong(),
    };
}

// Only a path such as "/fonts/a.ttf" is resolved. An address with a scheme, or one without a
// leading slash, comes back unchanged, as does the path when the configured server has no scheme.
QString EKOFontItem::onFontsServer(const QString& address) {
    const QUrl url(address);
    if (!url.isRelative() || !address.startsWith('/'))
        return address;
    const QUrl server(appConfig("innerFontsServer"));
    return server.isRelative() ? address : server.resolved(url).toString();
}

QString EKOFontItem::fontDirectory() {
    return AppPaths::documents() + "/BookReaderRes/font";
}

QString EKOFontItem::fontFilePath() const {
    return fontDirectory() + '/' + fontFileName + ".ttf";
}

bool EKOFontItem::isOffline() const {
    return QFile::exists(fontFilePath());
}

} // namespace pelio
