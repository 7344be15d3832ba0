/*
 * Turns hex text and numbers into colours. Both text readers pass their digits through one strict
 * check before they build a colour from the number.
 */
#include "Platform/Ui/Colors.h"

#include <optional>

namespace pelio {
namespace {

constexpr qsizetype kRgbDigits = 6;
constexpr qsizetype kArgbDigits = 8;

std::optional<quint32> hexValue(QStringView digits) {
    // Checked by hand because toUInt in base 16 would also take a 0x prefix. Empty text passes and
    // gives 0, so callers must check the length.
    const auto isHexDigit = [](QChar digit) { return QStringView(u"0123456789abcdefABCDEF").contains(digit); };
    if (!std::ranges::all_of(digits, isHexDigit))
        return std::nullopt;
    return digits.toUInt(nullptr, 16);
}

} // namespace

QColor RGBColorFromHexString(QStringView text, double alpha) {
    if (text.size() <= kRgbDigits)
        return Qt::black;
    const auto rgb = hexValue(text.sliced(1, kRgbDigits));
    return rgb ? colorWithHex(*rgb, alpha) : QColor(Qt::white);
}

QColor colorWithHexString(QStringView text) {
    text = text.trimmed();
    if (text.startsWith(u"0x", Qt::CaseInsensitive))
        text = text.sliced(2);
    // Stripped after 0x, so "0x#112233" can be read, while "#0x112233" keeps its x and gives an
    // invalid colour.
    if (text.startsWith(u'#'))
        text = text.sliced(1);

    const auto value = hexValue(text);
    if (value && text.size() == kRgbDigits)
        return colorWithHex(*value);
    // The top byte is the alpha: "80FF0000" is red with an alpha of 128 out of 255.
    return value && text.size() == kArgbDigits ? QColor::fromRgba(*value) : QColor();
}

QColor colorWithHex(quint32 rgb, double alpha) {
    return withAlpha(QColor::fromRgb(rgb), alpha);
}

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
    return color;
}

} // namespace pelio
