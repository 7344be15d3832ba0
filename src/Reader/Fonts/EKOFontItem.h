#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

namespace pelio {

// A font that the reader offers.
struct EKOFontItem {
    static constexpr const char* kBuiltInFileName = "fzlth";

    QString fontFileName; // without extension; also the id of its download and the saved choice
    QString fontName;
    QString fontURL;
    QString fontImgDayURL; // a picture of the name, set in the font
    QString fontImgNightURL;
    qint64 fileSize = 0;
    qint64 updateTime = 0;

    // One entry of a font list; nothing when a text is missing or the file name could lead out of the font folder.
    static std::optional<EKOFontItem> parseFontsList(const QVariantMap& entry);
    static QString fontDirectory();

    QString fontFilePath() const;
    // Its file is on the device.
    bool isOffline() const;
    bool isDefault() const { return fontFileName == kBuiltInFileName; }
};

} // namespace pelio
