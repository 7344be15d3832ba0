#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace eko {

/// Property and value are in lower case.
struct Declaration {
    std::string property;
    std::string value;
    bool important = false;
};

/// What one element must be, as in `p.note:first-child`.
struct Compound {
    enum class Relation { Descendant, Child, NextSibling };

    struct AttributeTest {
        std::string name;
        std::optional<std::string> word; ///< one of the words of its value
    };

    Relation relation = Relation::Descendant; ///< to the element of the compound before it
    std::string element;                      ///< empty: any
    std::vector<AttributeTest> attributes;    ///< classes and ids as well
    bool isFirstChild = false;
};

struct Rule {
    std::vector<Compound> selector;
    int specificity = 0;
    size_t declarations = 0; ///< into StyleSheet::declarations
};

struct StyleSheet {
    std::vector<Rule> rules;
    std::vector<std::vector<Declaration>> declarations;
    std::vector<std::string> imports;

    /// The rules by what their last compound asks for: ".class", "#id", an element's name, or "" for anything.
    std::unordered_map<std::string, std::vector<size_t>> rulesByKey;
};

/// Rules that are not understood are left out.
StyleSheet parseStyleSheet(std::string_view css);
std::vector<Declaration> parseDeclarations(std::string_view css);

} // namespace eko
