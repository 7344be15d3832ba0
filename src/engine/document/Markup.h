#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eko {

/// An element or, when it has no name, a piece of text. Names are in lower case and have no namespace prefix.
struct Node {
    std::string name;
    std::string text;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<Node> children;

    bool isText() const { return name.empty(); }
    bool hasAttribute(std::string_view attributeName) const;
    std::string_view attribute(std::string_view attributeName) const;

    /// Descendants by name, in document order.
    const Node* find(std::string_view elementName) const;
    std::vector<const Node*> findAll(std::string_view elementName) const;

    std::string allText() const;
};

/// Reads HTML, XHTML and the XML files of a package from UTF-8, however ill-formed they are. No DTD is read, so there
/// are no entities but HTML's own. Nothing for markup so deep or so crowded that it would exhaust stack or time.
std::optional<Node> parseMarkup(std::string_view utf8);

} // namespace eko
