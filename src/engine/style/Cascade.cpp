/*
 * Works out which declarations reach one element and in what order, then hands them to
 * computeStyle. styleOf() turns the element into lookup keys, fetches candidate rules from the
 * built-in sheet and from each added sheet by those keys, and tests their selectors from the last
 * compound backwards. The matches, the attribute hints and the style attribute are then laid out
 * in rising precedence. The work on added sheets is paid from one budget that lasts as long as the
 * Cascade, so a result can depend on what earlier calls have spent.
 */
#include "engine/style/Cascade.h"

#include "engine/util/Strings.h"

#include <algorithm>
#include <limits>

namespace eko {
namespace {

// Headings are smaller and indents narrower than a browser's: a phone's line is short.
constexpr std::string_view kBuiltInCss = R"css(
address, article, aside, blockquote, body, caption, center, dd, details, div, dl, dt, fieldset, figcaption, figure,
footer, form, h1, h2, h3, h4, h5, h6, header, hgroup, hr, legend, main, nav, ol, p, pre, section, summary, tbody, td,
tfoot, th, thead, ul { display: block }
title, style, script, template, desc, metadata, annotation, annotation-xml, rp, [hidden] { display: none }
li { display: list-item; margin: .25em 0 }
table { display: table; margin: .8em 0; font-size: .9em; text-align: left; text-indent: 0 }
tr { display: table-row }
p { margin: paragraph-gap 0 }
li p, dd p, td p, th p { margin: .4em 0 }
h1, h2, h3, h4, h5, h6 { font-weight: bold; margin: 1.3em 0 .6em; text-indent: 0 }
h1 { font-size: 1.5em; margin: 1em 0 }
h2 { font-size: 1.3em }
h3 { font-size: 1.15em }
h6 { font-size: .9em }
blockquote { margin: .8em 1em .8em 1.5em }
figure, dl, ol, ul, pre, hr { margin: .8em 0 }
ol, ul { padding-left: 1.5em; text-indent: 0 }
ol { list-style: decimal }
ul { list-style: disc }
li ul { list-style: circle }
li ol, li ul { margin: .25em 0 }
dt { font-weight: bold; margin-top: .6em }
dd { margin-left: 1.5em }
caption, figcaption { text-align: center; font-size: .9em; margin: .4em 0 }
center { text-align: center }
math[display=block] { display: block; text-align: center; margin: .8em 0 }
b, strong, th { font-weight: bold }
i, em, cite, dfn, var, address { font-style: italic }
u, ins { text-decoration: underline }
s, strike, del { text-decoration: line-through }
code, kbd, samp, tt { font-family: monospace; font-size: .88em }
pre { font-family: monospace; font-size: .78em; white-space: pre; text-align: left; text-indent: 0 }
pre code, pre tt { font-size: 1em }
big { font-size: larger }
small { font-size: smaller }
sup, rt { vertical-align: super; font-size: .7em }
sub { vertical-align: sub; font-size: .7em }
a[href] { color: #00946a }
)css";

// Steps back through the parent's child array by pointer, so the element must be the very object
// stored there, not a copy. Text between elements is skipped. Null for a first element and for one
// without a parent.
const Node* previousElement(const ElementPath& path) {
    if (!path.parent)
        return nullptr;
    for (const Node* node = &path.element; node != path.parent->element.children.data();) {
        if (!(--node)->isText())
            return node;
    }
    return nullptr;
}

// Tests one compound against one element; its relation to the compound before it is left to
// matches().
bool fits(const Compound& compound, const ElementPath& path, int64_t& budget) {
    const Node& element = path.element;
    if ((!compound.element.empty() && compound.element != element.name) ||
        (compound.isFirstChild && previousElement(path)))
        return false;

    return std::all_of(compound.attributes.begin(), compound.attributes.end(), [&](const auto& test) {
        const std::string_view value = element.attribute(test.name);
        // The charge grows with the element and the value: four attributes and a value of 80
        // characters cost 4 + 10 = 14.
        budget -= static_cast<int64_t>(element.attributes.size() + value.size() / 8);
        // A word fits when it is the whole value or one of the words in it. A test without a word
        // asks just for the attribute to be there.
        return test.word ? value == *test.word || hasWord(value, *test.word) : element.hasAttribute(test.name);
    });
}

// Checks the compounds from `index` down to 0, moving to a sibling or an ancestor for each step to
// the left. For `ul > li em` the em comes first, then each li above it is tried until one has a ul
// as its parent. Such retries multiply with the length of the selector and the depth of the
// element, so every call costs budget. Once that is spent, the answer is no match.
bool matches(const std::vector<Compound>& selector, size_t index, const ElementPath& path, int64_t& budget) {
    if (--budget < 0 || !fits(selector[index], path, budget))
        return false;
    if (index == 0)
        return true;

    if (selector[index].relation == Compound::Relation::NextSibling) {
        const Node* sibling = previousElement(path);
        return sibling && matches(selector, index - 1, {*sibling, path.parent}, budget);
    }
    for (const ElementPath* ancestor = path.parent; ancestor && budget > 0; ancestor = ancestor->parent) {
        if (matches(selector, index - 1, *ancestor, budget))
            return true;
        // For a child relation just the direct parent counts, so one try is enough.
        if (selector[index].relation == Compound::Relation::Child)
            break;
    }
    return false;
}

// The spelling must agree with keyOf() in StyleSheet.cpp, or rules are not found. A p with the id
// a and the classes b and c gives "", "p", "#a", ".b" and ".c". The empty key fetches rules such
// as `[href]`, which name no element, class or id.
std::vector<std::string> keysOf(const Node& element) {
    std::vector<std::string> keys{"", element.name};
    if (const std::string_view id = element.attribute("id"); !id.empty())
        keys.push_back(std::string("#").append(id));
    for (const std::string_view name : words(element.attribute("class")))
        keys.push_back(std::string(".").append(name));
    return keys;
}

// Points into a sheet, so it is valid while the sheet lives and its rules stay in place. The sheet
// is needed as well because a rule holds just an index to its declarations.
struct Match {
    int specificity;
    const StyleSheet* sheet;
    const Rule* rule;
};

/// Appends in the order of the sheet.
void collect(const StyleSheet& sheet, const std::vector<std::string>& keys, const ElementPath& path, int64_t& budget,
             std::vector<Match>& found) {
    // The matches of earlier sheets lie before this position and must stay there, so the sort
    // below starts here.
    const size_t first = found.size();
    for (size_t key = 0; key < keys.size() && --budget > 0; ++key) {
        const auto candidates = sheet.rulesByKey.find(keys[key]);
        for (size_t at = 0; candidates != sheet.rulesByKey.end() && at < candidates->second.size(); ++at) {
            const Rule& rule = sheet.rules[candidates->second[at]];
            if (matches(rule.selector, rule.selector.size() - 1, path, budget)) {
                found.push_back({rule.specificity, &sheet, &rule});
                budget -= 4 * static_cast<int64_t>(sheet.declarations[rule.declarations].size());
            }
        }
    }
    // The rules arrive grouped by key. They all lie in one vector of the sheet, so comparing their
    // addresses brings back the order in which they were written.
    std::sort(found.begin() + first, found.end(), [](const Match& a, const Match& b) { return a.rule < b.rule; });
}

void append(std::vector<const Declaration*>& target, const std::vector<Declaration>& declarations) {
    for (const Declaration& declaration : declarations)
        target.push_back(&declaration);
}

// The sort must be stable: with equal specificity, the later sheet and the later rule have to stay
// behind and win.
void append(std::vector<const Declaration*>& target, std::vector<Match> found) {
    std::stable_sort(found.begin(), found.end(),
                     [](const Match& a, const Match& b) { return a.specificity < b.specificity; });
    for (const Match& match : found)
        append(target, match.sheet->declarations[match.rule->declarations]);
}

/// What older books say in attributes rather than in CSS.
std::vector<Declaration> attributeHints(const Node& element) {
    std::vector<Declaration> hints;
    // The values go through the same parsers as CSS, so a width of 50 is read as pixels and 50% as
    // a share. On a table, align places the table and not its text, so it is passed over.
    for (const auto& [name, value] : element.attributes) {
        if (name == "width" || name == "height" || name == "color")
            hints.push_back({name, lowerCased(trimmed(value))});
        else if (name == "align" && element.name != "table")
            hints.push_back({"text-align", lowerCased(trimmed(value))});
    }
    return hints;
}

} // namespace

Style Cascade::styleOf(const ElementPath& path, const Style::Inherited& parent) {
    static const StyleSheet builtInSheet = parseStyleSheet(kBuiltInCss);

    const std::vector<std::string> keys = keysOf(path.element);
    std::vector<Match> builtIn;
    std::vector<Match> authored;
    // The built-in sheet does not draw on m_budget, so its styles still arrive when the book's
    // selectors have used that up.
    int64_t unlimited = std::numeric_limits<int64_t>::max();
    collect(builtInSheet, keys, path, unlimited, builtIn);
    for (const auto& sheet : m_sheets)
        collect(*sheet, keys, path, m_budget, authored);

    // These two need names of their own: `declarations` points into them until computeStyle
    // returns.
    const std::vector<Declaration> hints = attributeHints(path.element);
    const std::vector<Declaration> own = parseDeclarations(path.element.attribute("style"));
    std::vector<const Declaration*> declarations;
    // A later entry overrides an earlier one, so a hint beats the built-in sheet, yet loses to any
    // rule of the book that sets the same property.
    append(declarations, std::move(builtIn));
    append(declarations, hints);
    append(declarations, std::move(authored));
    append(declarations, own);
    // Important declarations move behind all others, and both groups keep their order. A rule with
    // `color: red !important` thus beats `color: blue` in the style attribute.
    std::stable_partition(declarations.begin(), declarations.end(),
                          [](const Declaration* declaration) { return !declaration->important; });

    // The size of the body text and the margins of the page are the reader's choice.
    const bool isRoot = path.element.name == "html" || path.element.name == "body";
    // This runs on the merged list, so it also drops important declarations and those of the style
    // attribute. Color, alignment and the rest still apply to the root.
    std::erase_if(declarations, [&](const Declaration* declaration) {
        const std::string& property = declaration->property;
        return isRoot && (property == "font-size" || property.starts_with("margin") || property.starts_with("padding"));
    });
    return computeStyle(parent, declarations);
}

} // namespace eko
