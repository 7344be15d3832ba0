#pragma once

#include <cstdint>

namespace eko {

/// The theme's colours, as ARGB.
class Palette {
public:
    void setColors(uint32_t text, uint32_t background);
    void setHeadingColor(uint32_t color) { m_heading = color; }

    uint32_t text() const { return m_text; }
    bool isDark() const { return m_backgroundGrey < m_textGrey; }

    /// What to draw text in that the book wants in `own`, or in no colour of its own when that is 0.
    uint32_t colorFor(uint32_t own, bool isHeading) const;

private:
    uint32_t m_text = 0xFF000000;
    uint32_t m_heading = 0; ///< 0: like the text
    int m_textGrey = 0;
    int m_backgroundGrey = 255;
};

} // namespace eko
