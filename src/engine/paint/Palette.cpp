/*
 * Adapts the colours a book asks for to the theme, by comparing grey levels. setColors() stores
 * the greys that isDark() and colorFor() rely on. colorFor() then blends in the theme's colour for
 * text or headings until the contrast suffices.
 */
#include "engine/paint/Palette.h"

#include <algorithm>
#include <cstdlib>

namespace eko {
namespace {

int channel(uint32_t color, int shift) {
    return static_cast<int>(color >> shift & 0xFF);
}

int greyOf(uint32_t color) {
    const int thousandths = 299 * channel(color, 16) + 587 * channel(color, 8) + 114 * channel(color, 0);
    // Alpha darkens the result, as if the colour lay on black.
    return thousandths * channel(color, 24) / (255 * 1000);
}

uint32_t mixed(uint32_t from, uint32_t to, int step, int steps) {
    uint32_t color = 0;
    for (const int shift : {24, 16, 8, 0})
        color |= static_cast<uint32_t>((channel(from, shift) * (steps - step) + channel(to, shift) * step) / steps)
                 << shift;
    return color;
}

bool isNearlyBlack(uint32_t color) {
    constexpr int kBrightest = 0x44;
    return std::max({channel(color, 16), channel(color, 8), channel(color, 0)}) <= kBrightest;
}

} // namespace

void Palette::setColors(uint32_t text, uint32_t background) {
    m_text = text;
    m_textGrey = greyOf(text);
    m_backgroundGrey = greyOf(background);
    if (m_textGrey <= 30 && m_backgroundGrey >= 225) {
        m_textGrey = 0;
        m_backgroundGrey = 255;
    }
}

uint32_t Palette::colorFor(uint32_t own, bool isHeading) const {
    // By black, a book means the ordinary colour of text.
    const uint32_t standard = isHeading && m_heading ? m_heading : m_text;
    if (own == 0 || isNearlyBlack(own))
        return standard;

    // Any other colour moves towards the theme's until it stands out enough from the page.
    constexpr int kSteps = 8;
    const int direction = isDark() ? 1 : -1;
    const int needed = std::abs(m_textGrey - m_backgroundGrey) * (isDark() ? 3 : 2) / 5;
    for (int step = 0; step < kSteps; ++step) {
        // Yellow, 0xFFFFFF00, has a grey of 225, but black text on white asks for 153 or less.
        // Step 2 gives 169 and step 3 gives 140, so 0xFF9F9F00 is returned.
        const uint32_t color = mixed(own, standard, step, kSteps);
        if ((greyOf(color) - m_backgroundGrey) * direction >= needed)
            return color;
    }
    return standard;
}

} // namespace eko
