#pragma once

#include "engine/document/Document.h"
#include "engine/style/StyleSheet.h"

#include <array>

namespace eko {

enum class Display { Inline, Block, ListItem, Table, TableRow, None };
enum class ListStyle { None, Disc, Circle, Square, Decimal, LowerAlpha, UpperAlpha, LowerRoman, UpperRoman };
enum Side { Top, Right, Bottom, Left };

/// The computed style of an element, in ems of the body text.
struct Style {
    struct Inherited {
        TextStyle text;
        Alignment alignment = Alignment::Default;
        std::optional<float> indent; ///< nothing: the book does not say
        ListStyle listStyle = ListStyle::Disc;
        bool keepsSpaces = false;
        bool keepsLineEnds = false;
    };

    Inherited inherited;
    Display display = Display::Inline;
    std::array<std::optional<float>, 4> margin{0.f, 0.f, 0.f, 0.f}; ///< nothing: the reader's paragraph gap
    std::array<float, 4> padding{};
    std::optional<Length> width;
    std::optional<Length> height;
    std::optional<Length> maxWidth;
    bool breaksPageBefore = false;
    bool breaksPageAfter = false;
};

/// The declarations come in rising order of precedence. Those that are not understood change nothing.
Style computeStyle(const Style::Inherited& parent, const std::vector<const Declaration*>& declarations);

} // namespace eko
