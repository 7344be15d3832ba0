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
    // The lists give the fonts server's files by their path alone where they cannot know its address: the list that
    // ships with the app. Such an address is taken on the fonts server of the settings; a whole one stays as it is.
    static QString onFontsServer(const QString& address);

    QString fontFilePath() const;
    // Its file is on the device.
    bool isOffline() const;
    bool isDefault() const { return fontFileName == kBuiltInFileName; }
};

} // namespace pelio
