/*
 * Implements the C functions that set up the one engine of the process. The setters check and
 * limit their arguments first and then write them in a single Engine::change, whose lock keeps
 * other threads from seeing half of a call's values. Fonts are looked up before that, because
 * Engine::faceOf takes the same lock. A call that is turned down leaves the settings as they were.
 */
#include "engine/api/Engine.h"
#include "engine/api/Guard.h"
#include "engine/eko.h"

#include <cmath>

using namespace eko;

namespace {

constexpr float kMinZoom = 0.0625f;
constexpr float kMaxZoom = 1000;
constexpr float kMaxFactor = 16;
constexpr unsigned kMaxPageSide = 1 << 15;

// The change runs while the engine's mutex is held, and that mutex is not recursive, so it must
// not call back into Engine.
template <typename Change>
int change(Change change) {
    return guarded<int>(EKO_ERROR_FAILED, [&] {
        Engine::instance().change(change);
        return EKO_OK;
    });
}

/// Negative values become 0, and so does one that is not a number.
float factor(float value) {
    // A NaN fails the comparison and so gives 0; std::min alone would let it through. 20 becomes
    // 16, and -1 becomes 0.
    return value > 0 ? std::min(value, kMaxFactor) : 0;
}

// Null stands both for a family that is not found and for a lookup that threw.
std::shared_ptr<const Face> faceOf(std::string_view family) {
    return guarded<std::shared_ptr<const Face>>(nullptr, [&] { return Engine::instance().faceOf(family); });
}

} // namespace

const char* eko_get_version() {
    return "1.0.0";
}

// Calling again with the same directory changes nothing; another one brings a new hyphenator.
int eko_engine_init(const char* configDirectory, const char*) {
    return guarded<int>(EKO_ERROR_FAILED, [&] {
        Engine::instance().start(std::string(textOf(configDirectory)));
        return EKO_OK;
    });
}

// The engine object lives on with fresh settings and no registered faces. Family names handed out
// by eko_add_font stay valid, as reset keeps their set.
void eko_engine_destroy() {
    Engine::instance().reset();
}

const char* eko_add_font(const char* path) {
    return guarded<const char*>(nullptr, [&] { return Engine::instance().addFont(std::string(textOf(path))); });
}

int eko_set_zoom(float zoom, float fontZoom) {
    // Written as a negation so that a NaN, which fails every such comparison, is refused too. A
    // zoom of 0.5 with a font zoom of 0.1 gives 0.05 and is refused as well.
    if (!(zoom >= kMinZoom && zoom * fontZoom >= kMinZoom))
        return EKO_ERROR_BAD_ARGUMENT;
    return change([&](Engine::Settings& settings) {
        settings.layout.zoom = std::min(zoom, kMaxZoom);
        settings.layout.fontZoom = std::min(fontZoom, kMaxZoom);
    });
}

int eko_set_page_geometry(unsigned width, unsigned height, unsigned horizontalDpi, unsigned verticalDpi) {
    if (width == 0 || height == 0 || horizontalDpi == 0 || verticalDpi == 0)
        return EKO_ERROR_BAD_ARGUMENT;
    return change([&](Engine::Settings& settings) {
        // The limit is applied while the value is still unsigned: 4000000000 becomes 32768, where
        // a bare cast to int would turn negative.
        settings.layout.pageWidth = static_cast<int>(std::min(width, kMaxPageSide));
        settings.layout.pageHeight = static_cast<int>(std::min(height, kMaxPageSide));
    });
}

int eko_set_default_style(const EkoDefaultStyle* style) {
    if (!style || textOf(style->cjkFamily).empty())
        return EKO_ERROR_BAD_ARGUMENT;

    const std::string_view western = textOf(style->westernFamily);
    // Without a western family "serif" is asked for, which Engine::faceOf can take from the
    // system's fonts when none is registered under that name.
    const FontPair fonts{faceOf(style->cjkFamily), faceOf(western.empty() ? "serif" : western)};
    if (!fonts.cjk || !fonts.western)
        return EKO_ERROR_UNAVAILABLE;

    return change([&](Engine::Settings& settings) {
        LayoutSettings& layout = settings.layout;
        layout.fonts.standard = fonts;
        for (size_t side = 0; side < layout.margins.size(); ++side)
            layout.margins[side] = std::max(0, style->margins[side]);
        layout.lineHeight = factor(style->lineHeight);
        layout.indent = factor(style->indent);
        layout.letterSpacing = factor(style->spacing);
        layout.paragraphGap = factor(style->paragraphGap);
    });
}

int eko_set_header_style(const EkoHeaderStyle* style) {
    constexpr float kSmallestTitle = 0.1f;
    if (!style)
        return EKO_ERROR_FAILED;

    // Centring wins when both flags are set, and left is what remains without either.
    const Alignment alignment = style->flags & EKO_HEADER_ALIGN_CENTER  ? Alignment::Center
                                : style->flags & EKO_HEADER_ALIGN_RIGHT ? Alignment::Right
                                                                        : Alignment::Left;
    return change([&](Engine::Settings& settings) {
        settings.palette.setHeadingColor(style->color);
        settings.layout.title = {std::max(factor(style->fontSize), kSmallestTitle), factor(style->lineSpacing),
                                 factor(style->spaceAbove), factor(style->spaceBelow), alignment};
    });
}

int eko_set_param(EkoParamType type, int value) {
    // One unknown bit refuses the whole value. The two known ones are written together, so leaving
    // a bit out switches its feature off.
    if (type != EKO_PARAM_LAYOUT_FLAGS || value & ~(EKO_LAYOUT_JUSTIFY | EKO_LAYOUT_HYPHENATE))
        return EKO_ERROR_BAD_ARGUMENT;
    return change([&](Engine::Settings& settings) {
        settings.layout.justifies = value & EKO_LAYOUT_JUSTIFY;
        settings.layout.hyphenates = value & EKO_LAYOUT_HYPHENATE;
    });
}

int eko_set_replace_font(const char* cjkFamily, const char* westernFamily) {
    const FontPair fonts{faceOf(textOf(cjkFamily)), faceOf(textOf(westernFamily))};
    // A missing face is an error only where a name was given. Null or empty names pass, so a call
    // with them can take a replacement away.
    if ((!fonts.cjk && !textOf(cjkFamily).empty()) || (!fonts.western && !textOf(westernFamily).empty()))
        return EKO_ERROR_UNAVAILABLE;
    return change([&](Engine::Settings& settings) { settings.layout.fonts.replacement = fonts; });
}

int eko_set_default_colors(uint32_t textColor, uint32_t backgroundColor) {
    return change([&](Engine::Settings& settings) { settings.palette.setColors(textColor, backgroundColor); });
}

int eko_set_sentence_mode(int mode, int minLength, int maxLength) {
    SentenceLimits limits;
    // std::clamp needs its lower bound not to exceed the upper, which the test of maxLength
    // ensures. Lengths of 50 and 20 become 20 and 20, and a minimum of -5 becomes 0. Otherwise the
    // default limits are stored.
    if (mode != EKO_SENTENCES_OFF && maxLength > 0)
        limits = {static_cast<uint32_t>(std::clamp(minLength, 0, maxLength)), static_cast<uint32_t>(maxLength)};
    return change([&](Engine::Settings& settings) { settings.sentences = limits; });
}
