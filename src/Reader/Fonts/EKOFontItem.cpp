#include "Reader/Fonts/EKOFontItem.h"

#include "CommonLibs/Settings/PLVAppSettings.h"
#include "Platform/System/AppPaths.h"
#include "Platform/System/Files.h"

#include <QFile>
#include <QUrl>

namespace pelio {

std::optional<EKOFontItem> EKOFontItem::parseFontsList(const QVariantMap& entry) {
    for (const char* key :
         {"fontId", "fontName", "fontFileName", "fontUrl", "fontImgDay", "fontImgNight", "fileSize"}) {
        const QVariant value = entry.value(key);
        if (value.typeId() != QMetaType::QString || value.toString().isEmpty())
            return std::nullopt;
    }
    if (!isPlainPathComponent(entry["fontFileName"].toString()))
        return std::nullopt;

    return EKOFontItem{
        .fontFileName = entry["fontFileName"].toString(),
        .fontName = entry["fontName"].toString(),
        .fontURL = entry["fontUrl"].toString(),
        .fontImgDayURL = entry["fontImgDay"].toString(),
        .fontImgNightURL = entry["fontImgNight"].toString(),
        .fileSize = entry["fileSize"].toLongLong(),
        .updateTime = entry["updateTime"].toLongLong(),
    };
}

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
