#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eko {

using Attributes = std::vector<std::pair<std::string, std::string>>;

/// The value of the first attribute of the name; empty when there is none.
std::string_view attributeOf(const Attributes& attributes, std::string_view name);

/// An element or, when it has no name, a piece of text. Names are in lower case and have no namespace prefix.
struct Node {
    std::string name;
    std::string text;
    Attributes attributes;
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

/// Told of a document's elements and text in document order, as a tree would have them.
class MarkupHandler {
public:
    virtual ~MarkupHandler() = default;
    virtual void startElement(const std::string& name, const Attributes& attributes) = 0;
    virtual void endElement() = 0;
    virtual void text(std::string_view text) = 0;

    /// False once it has found what it was after, which ends the reading there, before the rest is well-formed or not.
    virtual bool wantsMore() const { return true; }
};

/// Reads a file in any of XML's encodings, which needs no tree. False when it is not well-formed XML as far as it was
/// read, has entities of its own or is too deep or too crowded: then the handler has been told part of it, and
/// `parseMarkup` must read it.
bool readWellFormedXml(std::string_view bytes, MarkupHandler& handler);

/// The tree of `parseMarkup`, through `readWellFormedXml`.
std::optional<Node> parseWellFormedXml(std::string_view bytes);

/// Tells the handler what the parent's descendants are, as `readWellFormedXml` would.
void replay(const Node& parent, MarkupHandler& handler);

} // namespace eko
