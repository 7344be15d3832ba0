#pragma once

#include <QMarginsF>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace pelio {

// What the reading screen is told when a book opens.
struct EKOReadConfig {
    static constexpr const char* kFontSizeSetting = "readerfontsize";
    static constexpr int kDefaultFontSize = 18;

    // Takes the font size from the app settings, and writes the default there when they have none.
    EKOReadConfig();

    QString configDir; // the engine's dictionaries and fonts
    QString cacheDir;
    QString skinDir;
    // Names the default font; the reader resolves it to the installed one when no such file is shipped.
    QString defaultFontPath;
    double screenWidth = 0; // pixels
    double screenHeight = 0;
    int fontSize = kDefaultFontSize;
    // Without any, the reader uses its own.
    std::optional<QMarginsF> margins;
    // Carried along for whoever opens the reader; the reader itself reads neither.
    double brightness = 0;
    std::optional<QVariantMap> otherConfigures;
};

} // namespace pelio
