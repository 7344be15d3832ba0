/*
 * Reads single CSS values: lengths into ems of the body text or shares, colors into opaque ARGB.
 * Both parsers expect lower case and give nothing for what they do not know, so that the caller
 * can decide what remains in force. Numbers for lengths and color channels go through
 * takeNumber(), which leaves the unit behind for them to look at.
 */
#include "engine/style/Values.h"

#include "engine/util/Strings.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace eko {
namespace {

constexpr uint32_t kOpaque = 0xFF000000;

/// Takes the number off the start of the text.
std::optional<float> takeNumber(std::string_view& text) {
    constexpr float kLargest = 1e5f;
    float number = 0;
    // The fixed format reads no exponents, so an `e` after the digits is left to the unit. Leading
    // spaces and a plus sign are not accepted. On failure the text is unchanged.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number, std::chars_format::fixed);
    // from_chars also accepts words such as `inf` and `nan`, which must not get into the layout.
    if (error != std::errc() || !std::isfinite(number))
        return std::nullopt;
    text.remove_prefix(end - text.data());
    return std::clamp(number, -kLargest, kLargest);
}

std::optional<uint32_t> parseHexColor(std::string_view digits) {
    if ((digits.size() != 3 && digits.size() != 6) || digits.find_first_not_of("0123456789abcdef") != digits.npos)
        return std::nullopt;
    const auto value = static_cast<uint32_t>(toInt(digits, 0, 16));
    // Three digits are spread to one per byte, then doubled by the factor 0x11: 3af becomes
    // 0x030A0F and then 0x33AAFF.
    return kOpaque | (digits.size() == 6 ? value : ((value & 0xF00) << 8 | (value & 0xF0) << 4 | (value & 0xF)) * 0x11);
}

std::optional<uint32_t> parseChannels(std::string_view text) {
    uint32_t color = kOpaque;
    for (const int shift : {16, 8, 0}) {
        // Skips the name, the bracket and separators, and the percent sign of the channel before.
        // At the end of the text nothing remains, and takeNumber fails.
        text.remove_prefix(std::min(text.size(), text.find_first_not_of("rgba(, %")));
        const std::optional<float> number = takeNumber(text);
        if (!number)
            return std::nullopt;
        // `50%` gives 50 * 2.55 = 127.5, cut to 127. Clamping comes before the cast, as a negative
        // float has no valid unsigned value. A fourth number, the alpha, is not read.
        color |= static_cast<uint32_t>(std::clamp(*number * (text.starts_with('%') ? 2.55f : 1), 0.f, 255.f)) << shift;
    }
    return color;
}

} // namespace

std::optional<Length> parseLength(std::string_view value, float fontSize) {
    const std::optional<float> number = takeNumber(value);
    if (!number)
        return std::nullopt;
    // A share of what is up to the caller: the parent's size for fonts, a usual line for margins.
    if (value == "%")
        return Length{*number / 100, true};

    constexpr float kPixel = 1 / kPixelsPerEm;
    constexpr float kInch = 96 * kPixel;
    const std::pair<std::string_view, float> units[] = {
        {"em", fontSize},      {"px", kPixel},       {"", kPixel},        {"rem", 1},
        {"pt", kInch / 72},    {"pc", kInch / 6},    {"in", kInch},       {"cm", kInch / 2.54f},
        {"mm", kInch / 25.4f}, {"ex", fontSize / 2}, {"ch", fontSize / 2}};
    // The whole rest must be a unit, so `1em 2em` gives nothing. At a font size of 1.2, 1.5em is
    // 1.8. 12pt is 12 * 96 / 72 = 16 pixels, which are then divided by kPixelsPerEm. A number
    // without a unit counts as pixels.
    for (const auto& [unit, ems] : units) {
        if (value == unit)
            return Length{*number * ems, false};
    }
    return std::nullopt;
}

// Anything else, `transparent` included, gives nothing, and applyToText() then keeps the color it
// has.
std::optional<uint32_t> parseColor(std::string_view value) {
    if (value.starts_with('#'))
        return parseHexColor(value.substr(1));
    if (value.starts_with("rgb"))
        return parseChannels(value);

    constexpr std::pair<std::string_view, uint32_t> kNames[] = {
        {"black", 0x000000},    {"white", 0xFFFFFF},    {"gray", 0x808080},      {"grey", 0x808080},
        {"silver", 0xC0C0C0},   {"dimgray", 0x696969},  {"darkgray", 0xA9A9A9},  {"red", 0xFF0000},
        {"maroon", 0x800000},   {"darkred", 0x8B0000},  {"crimson", 0xDC143C},   {"brown", 0xA52A2A},
        {"orange", 0xFFA500},   {"gold", 0xFFD700},     {"yellow", 0xFFFF00},    {"olive", 0x808000},
        {"green", 0x008000},    {"lime", 0x00FF00},     {"darkgreen", 0x006400}, {"teal", 0x008080},
        {"aqua", 0x00FFFF},     {"cyan", 0x00FFFF},     {"blue", 0x0000FF},      {"navy", 0x000080},
        {"darkblue", 0x00008B}, {"purple", 0x800080},   {"fuchsia", 0xFF00FF},   {"magenta", 0xFF00FF},
        {"indigo", 0x4B0082},   {"steelblue", 0x4682B4}};
    for (const auto& [name, color] : kNames) {
        if (value == name)
            return kOpaque | color;
    }
    return std::nullopt;
}

} // namespace eko
