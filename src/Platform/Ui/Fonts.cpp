#include "Platform/Ui/Fonts.h"

#include <QFontDatabase>

namespace pelio {
namespace {

constexpr char kInterfaceFamily[] = "Noto Sans CJK SC";
constexpr char kHandwritingFamily[] = "LXGW WenKai";
// Figures that stand out, such as balances, are set in a serif.
constexpr char kFigureFamily[] = "Noto Serif CJK SC";
// The same face in its Japanese cut, whose quotes are proportional.
constexpr char kLatinPunctuationFamily[] = "Noto Sans CJK JP";

// The fonts' own line height has room for every script they cover, far more than the screens are laid out for.
constexpr double kLineHeightPerSize = 1.18;

// Emoji that a text's own face lacks are drawn in colour. Left to the system's fallbacks, the first face with a
// black-and-white drawing of them would win.
constexpr char kEmojiFamily[] = "Noto Color Emoji";

QFont fontOf(const QString& family, double size, QFont::Weight weight = QFont::Normal) {
    QFont font(family);
    static const bool hasEmoji = QFontDatabase::hasFamily(kEmojiFamily);
    if (hasEmoji)
        font.setFamilies({family, kEmojiFamily});
    font.setPixelSize(std::max(1, qRound(size)));
    font.setWeight(weight);
    // Without hinting, a text measures the same at every scale.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::NoSubpixelAntialias);
    return font;
}

} // namespace

QFont namedFont(const QString& name, double size) {
    if (name == u"FZMiaoWuS-R-GB")
        return fontOf(kHandwritingFamily, size);
    if (name == u"FZXiaoBiaoSong-B05S" || name == u"Times")
        return QFontDatabase::hasFamily(kFigureFamily) ? fontOf(kFigureFamily, size) : appFont(size);
    if (name.endsWith(u"-Light"))
        return fontOf(kInterfaceFamily, size, QFont::Light);
    if (name.endsWith(u"-Bold"))
        return boldSystemFont(size);
    if (name != u"FZLanTingHei-R-GBK" && QFontDatabase::hasFamily(name))
        return fontOf(name, size);
    return appFont(size);
}

QFont appFont(double size) {
    return fontOf(kInterfaceFamily, size);
}

QFont systemFont(double size) {
    return appFont(size);
}

QFont boldSystemFont(double size) {
    return fontOf(kInterfaceFamily, size, QFont::Bold);
}

QString latinPunctuationFamily(const QFont& font) {
    return font.family() == QLatin1String(kInterfaceFamily) ? QString(kLatinPunctuationFamily) : QString();
}

double fontSize(const QFont& font) {
    return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
}

double lineHeight(const QFont& font) {
    return fontSize(font) * kLineHeightPerSize;
}

} // namespace pelio
