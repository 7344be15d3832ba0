/*
 * Parses CSS text into the rules, declarations and imports of a StyleSheet. Comments are removed
 * first, then parseRules() cuts the text into blocks, parseSelector() reads each selector of a
 * block, and parseDeclarations() reads the body, as it does for style attributes. The parsers work
 * on string views and cut what they have read off the front, so the position in the text is the
 * view itself. What goes into the sheet is copied, so the text need not outlive the call.
 */
#include "engine/style/StyleSheet.h"

#include "engine/util/Strings.h"
#include "engine/util/Unicode.h"

#include <algorithm>

namespace eko {
namespace {

// Counts all rules of one sheet, those inside @media included.
constexpr size_t kMaxRules = 20'000;
constexpr size_t kMaxSelectorLength = 512;
// One number orders selectors by ids, then classes, then elements: `#a .b p` weighs 1048576 + 1024
// + 1. Each part takes at least one character and kMaxSelectorLength is below 1024, so no count
// can spill over into the next and the sum fits an int.
constexpr int kIdWeight = 1 << 20;
constexpr int kClassWeight = 1 << 10;

// A comment leaves a space behind, so that the words on both sides do not grow together. One that
// is not closed swallows the rest of the text.
std::string withoutComments(std::string_view css) {
    std::string result;
    for (size_t start = 0; (start = css.find("/*")) != std::string_view::npos;) {
        result.append(css.substr(0, start)).append(" ");
        const size_t end = css.find("*/", start + 2);
        css.remove_prefix(end == std::string_view::npos ? css.size() : end + 2);
    }
    return result.append(css);
}

/// Takes the text up to the first of `stops` that is not in quotes or brackets. The stop itself stays.
std::string_view takeUntil(std::string_view& text, std::string_view stops) {
    // Stops count just at depth 0, so with `url(a;b);c` and the stop `;` this takes `url(a;b)` and
    // leaves `;c`. Without a stop, everything is taken.
    size_t index = 0;
    char quote = 0;
    for (int depth = 0; index < text.size(); ++index) {
        const char c = text[index];
        // A line end closes a quote as well, so a forgotten quote mark spoils one line and not the
        // rest of the sheet.
        if (quote)
            quote = c == quote || c == '\n' ? '\0' : quote;
        else if (depth == 0 && stops.find(c) != std::string_view::npos)
            break;
        else if (c == '"' || c == '\'')
            quote = c;
        else if (c == '{' || c == '(')
            ++depth;
        else if ((c == '}' || c == ')') && depth > 0)
            --depth;
    }
    const std::string_view taken = text.substr(0, index);
    text.remove_prefix(index);
    return trimmed(taken);
}

// Removes the prefix if the text starts with it; otherwise the text stays as it was.
bool take(std::string_view& text, std::string_view prefix) {
    const bool found = text.starts_with(prefix);
    text.remove_prefix(found ? prefix.size() : 0);
    return found;
}

// May be empty. Bytes above 0x7F count as part of a name, which keeps UTF-8 letters whole.
std::string_view takeName(std::string_view& text) {
    const auto end = std::find_if_not(text.begin(), text.end(), [](char c) {
        return isAsciiLetter(c) || isAsciiDigit(c) || c == '-' || c == '_' || c & 0x80;
    });
    const std::string_view name = text.substr(0, end - text.begin());
    text.remove_prefix(name.size());
    return name;
}

// For `url("a.css") screen` the text is first cut to `"a.css"`, then to `a.css`. If the closing
// bracket or quote is missing, the rest of the text is used.
std::string unquoted(std::string_view text) {
    text = trimmed(text);
    if (take(text, "url("))
        text = trimmed(text.substr(0, text.find(')')));
    if (const std::string_view quote = text.substr(0, 1); take(text, "\"") || take(text, "'"))
        text = text.substr(0, text.find(quote));
    return std::string(text);
}

// Understands `[name]`, `[name=word]` and `[name~=word]`; any other operator fails and with it the
// whole selector. Of a name with a namespace, as in `epub|type`, the part after the bar is kept.
bool parseAttributeTest(std::string_view test, Compound& compound) {
    std::string_view name = takeName(test);
    if (!test.starts_with("|=") && take(test, "|"))
        name = takeName(test);

    Compound::AttributeTest& attribute = compound.attributes.emplace_back();
    attribute.name = lowerCased(name);
    if (take(test, "=") || take(test, "~="))
        attribute.word = unquoted(test);
    return attribute.word || test.empty();
}

// Reads up to the first thing it does not know and succeeds if it has read anything at all. So
// `p::before` first gives a compound for p, and then fails in the next round, where `::before`
// yields nothing. Without that check, parseSelector() would loop on it for ever.
bool parseCompound(std::string_view& text, Compound& compound, int& specificity) {
    const size_t lengthBefore = text.size();
    if (!take(text, "*"))
        compound.element = lowerCased(takeName(text));
    specificity += !compound.element.empty();

    for (;; specificity += kClassWeight) {
        if (take(text, "#")) {
            compound.attributes.push_back({"id", std::string(takeName(text))});
            // The loop adds a class weight after every part, which is taken off here in advance.
            specificity += kIdWeight - kClassWeight;
        } else if (take(text, ".")) {
            compound.attributes.push_back({"class", std::string(takeName(text))});
        } else if (take(text, "[")) {
            if (!parseAttributeTest(takeUntil(text, "]"), compound) || !take(text, "]"))
                return false;
        } else if (take(text, ":first-child")) {
            compound.isFirstChild = true;
        } else if (take(text, ":link")) {
            compound.attributes.push_back({"href", std::nullopt});
        } else {
            return text.size() < lengthBefore;
        }
    }
}

// Gives one compound for each element, from left to right: `ul > li + li` becomes ul, li as a
// child, li as the next sibling. A rule that is returned has at least one compound, which
// collect() and keyOf() rely on. Its index of declarations is left for the caller to set.
std::optional<Rule> parseSelector(std::string_view text) {
    if (text.empty() || text.size() > kMaxSelectorLength)
        return std::nullopt;

    Rule rule;
    while (!text.empty()) {
        Compound& compound = rule.selector.emplace_back();
        if (take(text, ">"))
            compound.relation = Compound::Relation::Child;
        else if (take(text, "+"))
            compound.relation = Compound::Relation::NextSibling;
        text = trimmed(text);
        if (!parseCompound(text, compound, rule.specificity))
            return std::nullopt;
        text = trimmed(text);
    }
    return rule;
}

// Picks the first class or id, as these narrow the search more than an element's name: `p.note` is
// filed under ".note". That it must be a p is checked later, when the selector is matched.
std::string keyOf(const Compound& compound) {
    for (const Compound::AttributeTest& test : compound.attributes) {
        if (test.word && (test.name == "id" || test.name == "class"))
            return (test.name == "id" ? "#" : ".") + *test.word;
    }
    return compound.element;
}

// Each entry of the list is compared as a whole: `print, screen` applies, `screen and (min-width:
// 600px)` does not.
bool appliesToScreen(std::string_view media) {
    for (; !media.empty(); take(media, ",")) {
        if (const std::string medium = lowerCased(takeUntil(media, ",")); medium == "screen" || medium == "all")
            return true;
    }
    return false;
}

void parseRules(std::string_view css, StyleSheet& sheet, bool isNested) {
    while (!(css = trimmed(css)).empty() && sheet.rules.size() < kMaxRules) {
        if (take(css, "<!--") || take(css, "-->"))
            continue;

        // Just an at-rule can end in a semicolon without a block, as @import does.
        std::string_view prelude = takeUntil(css, css.starts_with('@') ? ";{" : "{");
        if (take(css, ";")) {
            if (take(prelude, "@import"))
                sheet.imports.push_back(unquoted(prelude));
            continue;
        }
        take(css, "{");
        // Inner braces are balanced by takeUntil, so the body of an @media block comes out with
        // all its rules.
        const std::string_view body = takeUntil(css, "}");
        take(css, "}");

        if (prelude.starts_with('@')) {
            // Blocks are opened one level deep, which bounds the recursion; an @media inside
            // another is skipped. Other at-rules, such as @font-face, are skipped with their body.
            if (!isNested && take(prelude, "@media") && appliesToScreen(prelude))
                parseRules(body, sheet, true);
            continue;
        }
        const size_t rulesBefore = sheet.rules.size();
        for (; !prelude.empty() && sheet.rules.size() < kMaxRules; take(prelude, ",")) {
            if (std::optional<Rule> rule = parseSelector(takeUntil(prelude, ","))) {
                // The index that the block's declarations will get once they are added below. All
                // selectors of a list share it: `h1, h2 { ... }` gives two rules and one set of
                // declarations.
                rule->declarations = sheet.declarations.size();
                // Must come before the push and the move: it needs the selector, and the current
                // size is the index the rule is about to get.
                sheet.rulesByKey[keyOf(rule->selector.back())].push_back(sheet.rules.size());
                sheet.rules.push_back(std::move(*rule));
            }
        }
        // If no selector was understood, the body is not parsed, and no rule points to a missing
        // entry.
        if (sheet.rules.size() > rulesBefore)
            sheet.declarations.push_back(parseDeclarations(body));
    }
}

} // namespace

StyleSheet parseStyleSheet(std::string_view css) {
    StyleSheet sheet;
    parseRules(withoutComments(css), sheet, false);
    return sheet;
}

std::vector<Declaration> parseDeclarations(std::string_view css) {
    constexpr size_t kMaxDeclarations = 128;
    constexpr size_t kMaxValueLength = 256;

    std::vector<Declaration> declarations;
    // A piece without a colon is skipped, and reading goes on after the next semicolon. The limit
    // counts the declarations that were kept.
    for (; !css.empty() && declarations.size() < kMaxDeclarations; take(css, ";")) {
        std::string_view text = takeUntil(css, ";");
        const std::string_view property = takeUntil(text, ":");
        if (!take(text, ":"))
            continue;
        // Stops before the `!`, so that `red !important` gives the value `red` and leaves text
        // behind, which marks it as important.
        const std::string_view value = takeUntil(text, "!");
        if (!value.empty() && value.size() <= kMaxValueLength)
            declarations.push_back({lowerCased(property), lowerCased(value), !text.empty()});
    }
    return declarations;
}

} // namespace eko
