/*
 * Turns an ordered list of declarations into the computed style of one element. computeStyle()
 * copies what is inherited from the parent, settles the font size, then passes each declaration to
 * apply(), which tries text properties, then margins and padding, then the rest. Lengths end up in
 * ems of the body text, or stay shares in the case of width, height and max-width. Since
 * declarations are applied one after the other, the last one that is understood wins.
 */
#include "engine/style/Style.h"

#include "engine/style/Values.h"
#include "engine/util/Strings.h"

#include <algorithm>

namespace eko {
namespace {

// Limits for the computed size, in ems of the body text. They also stop nested relative sizes from
// shrinking or growing without end.
constexpr float kMinFontSize = 0.6f;
constexpr float kMaxFontSize = 3;
// Holds in both directions: at a font size of 1, a margin of -15em becomes -10.
constexpr float kMaxSpace = 10;

/// What percentages of margins and indents refer to: a phone's line, in ems.
constexpr float kUsualLineWidth = 20;

// Sets the target to the choice for the keyword. Without a match it returns false and leaves the
// target alone, which is how unknown values come to change nothing. Keywords are compared exactly,
// so the value must be in lower case.
template <typename T>
bool pick(T& target, std::string_view value, std::initializer_list<std::pair<std::string_view, T>> choices) {
    for (const auto& [keyword, choice] : choices) {
        if (keyword == value) {
            target = choice;
            return true;
        }
    }
    return false;
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// Here a percentage becomes a fixed length: 10% gives 0.1 * 20 = 2 ems. `auto` counts as a default
// Length and so overrides an earlier value, while text that cannot be read gives nothing.
std::optional<float> parseSpace(std::string_view value, float fontSize) {
    const std::optional<Length> length = value == "auto" ? Length{} : parseLength(value, fontSize);
    if (!length)
        return std::nullopt;
    return std::clamp(length->value * (length->isShare ? kUsualLineWidth : 1), -kMaxSpace, kMaxSpace);
}

// Relative sizes start from the parent's size, not from the one set so far, so several font-size
// declarations on one element replace each other and do not multiply. With a parent at 1.2, both
// 1.5em and 150% give 1.8. A value that is not understood keeps the current size.
void applyFontSize(float& size, std::string_view value, float parentSize) {
    if (const std::optional<Length> length = parseLength(value, parentSize))
        size = length->value * (length->isShare ? parentSize : 1);
    pick(size, value,
         {{"xx-small", 0.6f},
          {"x-small", 0.75f},
          {"small", 0.89f},
          {"medium", 1.f},
          {"large", 1.2f},
          {"x-large", 1.5f},
          {"xx-large", 2.f},
          {"smaller", parentSize / 1.2f},
          {"larger", parentSize * 1.2f},
          {"inherit", parentSize}});
    size = std::clamp(size, kMinFontSize, kMaxFontSize);
}

// Adds to the parent's rise, in proportion to the parent's size. In a sup of size 0.7 and rise
// 0.36, a further `super` gives 0.36 + 0.36 * 0.7 = 0.612. Other values, such as `baseline`, shift
// by 0 and so return to the parent's rise.
void applyRise(TextStyle& text, std::string_view value, const TextStyle& parent) {
    float shift = 0;
    pick(shift, value, {{"super", 0.36f}, {"top", 0.25f}, {"text-top", 0.25f}, {"sub", -0.18f}});
    text.rise = std::clamp(parent.rise + shift * parent.size, -1.f, 1.f);
}

// Returns whether the property belongs to text, even when its value changes nothing; apply() then
// looks no further. `inherit` goes back to the parent's value, because a weaker declaration may
// already have changed the text.
bool applyToText(TextStyle& text, std::string_view property, std::string_view value, const TextStyle& parent) {
    constexpr int kLightestBold = 600;
    if (property == "font-weight") {
        // `bold` and `bolder` pass by their beginning, numbers from 600 up.
        text.bold = value == "inherit" ? parent.bold : value.starts_with("bold") || toInt(value, 0) >= kLightestBold;
    } else if (property == "font-style") {
        text.italic = value == "inherit" ? parent.italic : value == "italic" || value == "oblique";
    } else if (property == "font-family") {
        text.monospace = value == "inherit" ? parent.monospace : contains(value, "mono") || contains(value, "courier");
    } else if (property == "font" && value != "inherit") {
        // The shorthand sets all three flags, so `font: 12px serif` also ends bold and italic. Its
        // size is not used.
        text.bold = hasWord(value, "bold");
        text.italic = hasWord(value, "italic");
        text.monospace = contains(value, "mono") || contains(value, "courier");
    } else if (property == "text-decoration" || property == "text-decoration-line") {
        // Decoration of the parent runs on through its children, so `none` cannot take it away
        // here.
        text.underline = parent.underline || hasWord(value, "underline");
        text.strike = parent.strike || hasWord(value, "line-through");
    } else if (property == "color") {
        text.color = value == "inherit" ? parent.color : parseColor(value).value_or(text.color);
    } else if (property == "vertical-align") {
        applyRise(text, value, parent);
    } else {
        return false;
    }
    return true;
}

/// `margin`, `padding`, and their forms for one side.
bool applyToBox(Style& style, std::string_view property, std::string_view value) {
    const bool isMargin = property.starts_with("margin");
    if (!isMargin && !property.starts_with("padding"))
        return false;

    // An empty margin means the reader's paragraph gap, so it is stored just for that keyword; any
    // other word that gives no length leaves the side as it was. Padding has no such state and is
    // kept from going below 0. Ems refer to the element's own font size, which must be final by
    // now.
    const auto set = [&](int side, std::string_view word) {
        const std::optional<float> space = parseSpace(word, style.inherited.text.size);
        if (isMargin && (space || word == "paragraph-gap"))
            style.margin[side] = space;
        else if (space)
            style.padding[side] = std::max(*space, 0.f);
    };
    if (const size_t dash = property.find('-'); dash != std::string_view::npos) {
        if (Side side = Top;
            pick(side, property.substr(dash + 1), {{"top", Top}, {"right", Right}, {"bottom", Bottom}, {"left", Left}}))
            set(side, value);
    } else if (const std::vector<std::string_view> values = words(value); !values.empty() && values.size() <= 4) {
        // The row is the number of values less one, the column is the side, and the entry says
        // which value to use. `1em 2em 3em` takes row 2, {0, 1, 2, 1}: top 1em, right 2em, bottom
        // 3em, left 2em.
        constexpr int kValueOfSide[4][4] = {{0, 0, 0, 0}, {0, 1, 0, 1}, {0, 1, 2, 1}, {0, 1, 2, 3}};
        for (const Side side : {Top, Right, Bottom, Left})
            set(side, values[kValueOfSide[values.size() - 1][side]]);
    }
    return true;
}

void applyListStyle(ListStyle& listStyle, std::string_view value) {
    using enum ListStyle;
    // The shorthand may hold other words too. In `square inside`, the first sets the marker and
    // the second matches nothing.
    for (const std::string_view word : words(value)) {
        pick(listStyle, word,
             {{"none", None},
              {"disc", Disc},
              {"circle", Circle},
              {"square", Square},
              {"decimal", Decimal},
              {"lower-alpha", LowerAlpha},
              {"lower-latin", LowerAlpha},
              {"upper-alpha", UpperAlpha},
              {"upper-latin", UpperAlpha},
              {"lower-roman", LowerRoman},
              {"upper-roman", UpperRoman}});
    }
}

void apply(Style& style, std::string_view property, std::string_view value, const Style::Inherited& parent) {
    Style::Inherited& inherited = style.inherited;
    const float fontSize = inherited.text.size;
    if (applyToText(inherited.text, property, value, parent.text) || applyToBox(style, property, value))
        return;

    if (property == "display") {
        // Layouts without a counterpart in Display fall back to the nearest: flex, grid and table
        // cells become blocks, inline-block becomes inline. An unknown keyword keeps what a weaker
        // declaration has set.
        pick(style.display, value,
             {{"none", Display::None},
              {"inline", Display::Inline},
              {"inline-block", Display::Inline},
              {"block", Display::Block},
              {"flex", Display::Block},
              {"grid", Display::Block},
              {"list-item", Display::ListItem},
              {"table", Display::Table},
              {"table-row", Display::TableRow},
              {"table-cell", Display::Block}});
    } else if (property == "text-align") {
        pick(inherited.alignment, value,
             {{"left", Alignment::Left},
              {"start", Alignment::Left},
              {"center", Alignment::Center},
              {"right", Alignment::Right},
              {"end", Alignment::Right},
              {"justify", Alignment::Justify}});
    } else if (property == "text-indent") {
        if (const std::optional<float> indent = parseSpace(value, fontSize))
            inherited.indent = indent;
    } else if (property == "white-space") {
        // `pre`, `pre-wrap` and `pre-line` keep line ends, and of these `pre-line` alone gives up
        // the spaces. Any other value, such as `normal`, clears both flags.
        inherited.keepsLineEnds = value.starts_with("pre");
        inherited.keepsSpaces = inherited.keepsLineEnds && value != "pre-line";
    } else if (property == "list-style" || property == "list-style-type") {
        applyListStyle(inherited.listStyle, value);
    } else if (property == "width") {
        // Assigned even when nothing could be parsed, so `auto` removes a width that an attribute
        // hint or a weaker rule has set. The same goes for height and max-width.
        style.width = parseLength(value, fontSize);
    } else if (property == "height") {
        style.height = parseLength(value, fontSize);
    } else if (property == "max-width") {
        style.maxWidth = parseLength(value, fontSize);
    } else if (property == "page-break-before" || property == "break-before") {
        style.breaksPageBefore = value == "always" || value == "page";
    } else if (property == "page-break-after" || property == "break-after") {
        style.breaksPageAfter = value == "always" || value == "page";
    }
}

} // namespace

// Display, margins, padding and the other fields outside Inherited start from their defaults, not
// from the parent. The parent is also passed on, since `inherit`, relative font sizes and raised
// text need its values.
Style computeStyle(const Style::Inherited& parent, const std::vector<const Declaration*>& declarations) {
    Style style;
    style.inherited = parent;

    // The size comes first: every other length depends on it.
    for (const Declaration* declaration : declarations) {
        if (declaration->property == "font-size")
            applyFontSize(style.inherited.text.size, declaration->value, parent.text.size);
    }
    for (const Declaration* declaration : declarations)
        apply(style, declaration->property, declaration->value, parent);

    // On a block, vertical-align places a cell's content and does not raise its text.
    if (style.display != Display::Inline)
        style.inherited.text.rise = 0;
    return style;
}

} // namespace eko
