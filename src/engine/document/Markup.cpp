/*
 * Reads markup by two routes, both on libxml2's callbacks and under the same limits on depth and
 * element count. parseMarkup prepares the text in asHtml and gives it to the lenient HTML parser
 * through TreeBuilder. readWellFormedXml runs the strict XML parser through XmlReader and reports
 * to a MarkupHandler as it goes; TreeHandler makes a tree of those reports, and replay turns a
 * tree back into them. The callbacks cannot return an error, so both readers set a flag, stop the
 * parser and look at the flag afterwards.
 */
#include "engine/document/Markup.h"

#include "engine/util/Owned.h"
#include "engine/util/Strings.h"
#include "engine/util/Unicode.h"

#include <algorithm>
#include <climits>
#include <libxml/HTMLparser.h>
#include <libxml/parserInternals.h>
#include <mutex>

namespace eko {
namespace {

constexpr size_t kMaxDepth = 256;
constexpr size_t kMaxElements = 500'000;

/// The parser compares each attribute of an element with all the others.
constexpr size_t kMaxAttributes = 256;

// libxml2 gives null for an HTML attribute without a value; it becomes an empty string.
std::string_view view(const xmlChar* text) {
    return text ? reinterpret_cast<const char*>(text) : "";
}

std::string localName(const xmlChar* name) {
    const std::string_view full = view(name);
    // Without a colon rfind gives npos, and npos + 1 is 0, so the whole name stays. svg:image
    // becomes image, while a name that ends in a colon is kept in full.
    const std::string_view local = full.substr(full.rfind(':') + 1);
    return std::string(local.empty() ? full : local);
}

/// Takes everything up to `terminator` off the text, and the terminator too.
std::string_view takeUntil(std::string_view& text, std::string_view terminator) {
    // Without a terminator everything is taken and the text is left empty.
    const std::string_view taken = text.substr(0, text.find(terminator));
    text.remove_prefix(std::min(text.size(), taken.size() + terminator.size()));
    return taken;
}

void skipDoctype(std::string_view& text) {
    // The first greater-than sign may belong to a declaration inside an internal subset. If a
    // square bracket was opened before it, the doctype ends where a closing square bracket is
    // followed by a greater-than sign, with nothing but blanks between them. When there is no such
    // place, the text goes on after the first greater-than sign.
    const bool hasSubset = takeUntil(text, ">").find('[') != std::string_view::npos;
    for (size_t close = 0; hasSubset && (close = text.find(']', close)) != std::string_view::npos; ++close) {
        const size_t next = text.find_first_not_of(" \t\r\n", close + 1);
        if (next != std::string_view::npos && text[next] == '>')
            return text.remove_prefix(next + 1);
    }
}

/// The length of the start tag that the text begins with; nothing when it has too many attributes.
std::optional<size_t> startTagLength(std::string_view text) {
    // An attribute with a quoted value counts twice, for the blank before it and for its opening
    // quote, hence the limit of 2 * 256 = 512.
    size_t attributes = 0;
    size_t index = 1;
    for (; index < text.size() && text[index] != '>'; ++index) {
        const char c = text[index];
        const bool opensValue = (c == '"' || c == '\'') && text[index - 1] == '=';
        // Jumps to the closing quote, so that a greater-than sign inside a value does not end the
        // tag. An unclosed quote runs to the end of the text.
        if (opensValue)
            index = std::min(text.find(c, index + 1), text.size() - 1);
        if ((opensValue || (isAsciiBlank(c) && !isAsciiBlank(text[index - 1]))) && ++attributes > 2 * kMaxAttributes)
            return std::nullopt;
    }
    return index;
}

/// Rewrites what XML has and the HTML parser would show as rubbish or drop: the prologue and CDATA sections.
std::optional<std::string> asHtml(std::string_view text) {
    constexpr std::string_view kCdataStart = "<![CDATA[";
    constexpr std::string_view kDoctype = "<!doctype";

    std::string html;
    html.reserve(text.size());
    bool sawDoctype = false;
    while (!text.empty()) {
        if (text.starts_with(kCdataStart)) {
            text.remove_prefix(kCdataStart.size());
            // Escaped, so that the HTML parser reads the section as text and not as tags or
            // entities.
            for (const char c : takeUntil(text, "]]>"))
                html += c == '<' ? "&lt;" : c == '&' ? "&amp;" : std::string_view(&c, 1);
        } else if (text.starts_with("<?")) {
            takeUntil(text, ">");
        } else if (!sawDoctype && text.starts_with("<!") && lowerCased(text.substr(0, kDoctype.size())) == kDoctype) {
            skipDoctype(text);
            sawDoctype = true;
        } else {
            const bool isTag = text.size() > 1 && text[0] == '<' && isAsciiLetter(text[1]);
            const std::optional<size_t> length = isTag ? startTagLength(text) : 1;
            if (!length)
                return std::nullopt;
            // The search starts behind the attributes, so a less-than sign in a quoted value
            // starts nothing new. The length is at least 1, so each round takes something off the
            // text and the loop ends.
            const std::string_view plain = text.substr(0, text.find('<', *length));
            html += plain;
            text.remove_prefix(plain.size());
        }
    }
    std::erase(html, '\0');
    return html;
}

// Builds a tree from the HTML parser's callbacks, with m_open as the path from the root to the
// innermost open element. One object serves one parse, as the result is moved out of it.
class TreeBuilder {
public:
    std::optional<Node> parse(const std::string& html) {
        m_root.name = "#document";
        const Owned<htmlParserCtxt, htmlFreeParserCtxt> parser(
            htmlCreateMemoryParserCtxt(html.data(), static_cast<int>(html.size())));
        // Without a parser the result is an empty tree. Nothing is returned only when a limit was
        // passed.
        if (!parser)
            return std::move(m_root);

        m_parser = parser.get();
        htmlCtxtUseOptions(m_parser, HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                         HTML_PARSE_IGNORE_ENC | XML_PARSE_HUGE);
        // The input is taken as UTF-8, whatever charset the page declares. The context frees its
        // encoding string, so it needs an allocated copy of its own.
        xmlSwitchEncoding(m_parser, XML_CHAR_ENCODING_UTF8);
        m_parser->encoding = xmlCharStrdup("UTF-8");
        m_parser->userData = this;

        htmlSAXHandler& handler = *m_parser->sax;
        // Clears the default callbacks, which would build libxml2's own tree.
        handler = {};
        handler.startElement = startElement;
        handler.endElement = endElement;
        handler.characters = handler.ignorableWhitespace = handler.cdataBlock = characters;
        htmlParseDocument(m_parser);
        return m_gaveUp ? std::nullopt : std::optional(std::move(m_root));
    }

private:
    static void startElement(void* context, const xmlChar* name, const xmlChar** attributes) {
        auto& self = *static_cast<TreeBuilder*>(context);
        // m_open holds the root too, so more than kMaxDepth entries mean that 256 elements are
        // open already, and the 257th ends the reading.
        if (self.m_open.size() > kMaxDepth || ++self.m_elementCount > kMaxElements) {
            self.m_gaveUp = true;
            return xmlStopParser(self.m_parser);
        }
        Node& element = self.m_open.back()->children.emplace_back();
        element.name = localName(name);
        for (; attributes && attributes[0]; attributes += 2)
            element.attributes.emplace_back(localName(attributes[0]), view(attributes[1]));
        self.m_open.push_back(&element);
    }

    static void endElement(void* context, const xmlChar*) {
        auto& self = *static_cast<TreeBuilder*>(context);
        // The root stays, so that back() is valid even after a surplus end tag.
        if (self.m_open.size() > 1)
            self.m_open.pop_back();
    }

    static void characters(void* context, const xmlChar* text, int length) {
        std::vector<Node>& siblings = static_cast<TreeBuilder*>(context)->m_open.back()->children;
        // Text can come in several pieces; those next to each other are joined into one node.
        if (siblings.empty() || !siblings.back().isText())
            siblings.emplace_back();
        siblings.back().text.append(reinterpret_cast<const char*>(text), length);
    }

    htmlParserCtxt* m_parser = nullptr;
    Node m_root;
    // These point into the children vectors. They hold because only the innermost open element
    // gets new children, so the vector an open element lives in does not grow until that element
    // is closed.
    std::vector<Node*> m_open{&m_root};
    size_t m_elementCount = 0;
    bool m_gaveUp = false;
};

/// Reads a document that is well-formed XML through the XML parser, which is many times faster than the HTML one on
/// the long lists of a package, and tells the handler what it finds. Names are put in lower case, as HTML has them.
class XmlReader {
public:
    explicit XmlReader(MarkupHandler& handler) : m_handler(handler) {}

    bool read(std::string_view bytes) {
        if (bytes.size() > INT_MAX)
            return false;
        const Owned<xmlParserCtxt, xmlFreeParserCtxt> parser(
            xmlCreateMemoryParserCtxt(bytes.data(), static_cast<int>(bytes.size())));
        if (!parser)
            return false;

        m_parser = parser.get();
        // No DTD is loaded and no entity that one declares is kept, so a reference to one ends the reading. Only XML's
        // own entities are replaced, in attributes too.
        xmlCtxtUseOptions(m_parser,
                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE | XML_PARSE_NOENT);
        m_parser->userData = this;
        xmlSAXHandler& handler = *m_parser->sax;
        handler = {};
        // Without this mark libxml2 uses its older callbacks, which know no namespaces, and leaves
        // the two below uncalled.
        handler.initialized = XML_SAX2_MAGIC;
        handler.startElementNs = startElement;
        handler.endElementNs = endElement;
        handler.characters = handler.ignorableWhitespace = handler.cdataBlock = characters;
        xmlParseDocument(m_parser);
        // A handler that wanted no more counts as success, though the rest of the input was not
        // checked. Otherwise the whole of it must be well-formed.
        return !m_gaveUp && (m_isDone || m_parser->wellFormed);
    }

private:
    static void startElement(void* context, const xmlChar* name, const xmlChar*, const xmlChar*, int, const xmlChar**,
                             int attributeCount, int, const xmlChar** attributes) {
        auto& self = *static_cast<XmlReader*>(context);
        if (++self.m_depth > kMaxDepth || ++self.m_elementCount > kMaxElements ||
            static_cast<size_t>(attributeCount) > kMaxAttributes) {
            self.m_gaveUp = true;
            return xmlStopParser(self.m_parser);
        }
        // Each attribute comes as its name, prefix, namespace, and the start and end of its value. The strings are
        // used again for the next element, as there are thousands of them alike.
        self.m_attributes.resize(static_cast<size_t>(attributeCount));
        for (int index = 0; index < attributeCount; ++index) {
            const xmlChar* const* attribute = attributes + 5 * index;
            auto& [key, value] = self.m_attributes[static_cast<size_t>(index)];
            assignLowerCased(key, view(attribute[0]));
            value.assign(reinterpret_cast<const char*>(attribute[3]), static_cast<size_t>(attribute[4] - attribute[3]));
        }
        assignLowerCased(self.m_name, view(name));
        self.m_handler.startElement(self.m_name, self.m_attributes);
        self.stopWhenDone();
    }

    /// The parser gives local names already.
    static void assignLowerCased(std::string& target, std::string_view name) {
        target.assign(name);
        for (char& c : target) {
            if (c >= 'A' && c <= 'Z')
                c += 'a' - 'A';
        }
    }

    static void endElement(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
        auto& self = *static_cast<XmlReader*>(context);
        --self.m_depth;
        self.m_handler.endElement();
        self.stopWhenDone();
    }

    void stopWhenDone() {
        // Asked after each start and end of an element, but not after text.
        if (!m_handler.wantsMore()) {
            m_isDone = true;
            xmlStopParser(m_parser);
        }
    }

    static void characters(void* context, const xmlChar* text, int length) {
        static_cast<XmlReader*>(context)->m_handler.text(
            std::string_view(reinterpret_cast<const char*>(text), static_cast<size_t>(length)));
    }

    MarkupHandler& m_handler;
    xmlParserCtxt* m_parser = nullptr;
    std::string m_name;
    Attributes m_attributes;
    size_t m_depth = 0;
    size_t m_elementCount = 0;
    bool m_gaveUp = false;
    bool m_isDone = false;
};

/// Puts what it is told into a tree.
class TreeHandler final : public MarkupHandler {
public:
    void startElement(const std::string& name, const Attributes& attributes) override {
        Node& element = m_open.back()->children.emplace_back();
        element.name = name;
        element.attributes = attributes;
        m_open.push_back(&element);
    }

    void endElement() override {
        if (m_open.size() > 1)
            m_open.pop_back();
    }

    void text(std::string_view text) override {
        std::vector<Node>& siblings = m_open.back()->children;
        if (siblings.empty() || !siblings.back().isText())
            siblings.emplace_back();
        siblings.back().text.append(text);
    }

    Node root{.name = "#document"};

private:
    // Points into the object itself, so a handler must not be copied or moved while it is in use.
    std::vector<Node*> m_open{&root};
};

// Goes in document order and into matching elements too, so a match inside a match is found.
void collect(const Node& parent, std::string_view name, std::vector<const Node*>& found) {
    for (const Node& child : parent.children) {
        if (child.name == name)
            found.push_back(&child);
        collect(child, name, found);
    }
}

} // namespace

bool Node::hasAttribute(std::string_view attributeName) const {
    // attribute gives an empty string for a missing attribute as well as for an empty one; here
    // the two differ.
    return std::any_of(attributes.begin(), attributes.end(),
                       [&](const auto& entry) { return entry.first == attributeName; });
}

std::string_view attributeOf(const Attributes& attributes, std::string_view name) {
    for (const auto& [key, value] : attributes) {
        // The first wins when a name occurs twice, as it can once prefixes are gone: xlink:href
        // and href are both href.
        if (key == name)
            return value;
    }
    return "";
}

std::string_view Node::attribute(std::string_view attributeName) const {
    return attributeOf(attributes, attributeName);
}

const Node* Node::find(std::string_view elementName) const {
    for (const Node& child : children) {
        if (const Node* found = child.name == elementName ? &child : child.find(elementName))
            return found;
    }
    return nullptr;
}

std::vector<const Node*> Node::findAll(std::string_view elementName) const {
    std::vector<const Node*> found;
    collect(*this, elementName, found);
    return found;
}

std::string Node::allText() const {
    std::string result;
    // Text nodes have an empty name, so this finds them in document order.
    for (const Node* piece : findAll(""))
        result += piece->text;
    return result;
}

std::optional<Node> parseMarkup(std::string_view utf8) {
    static std::once_flag initialized;
    // Sets up libxml2's global state, which has to be done before several threads parse.
    std::call_once(initialized, xmlInitParser);
    const std::optional<std::string> html = asHtml(utf8);
    return html ? TreeBuilder().parse(*html) : std::nullopt;
}

bool readWellFormedXml(std::string_view bytes, MarkupHandler& handler) {
    static std::once_flag initialized;
    std::call_once(initialized, xmlInitParser);
    // The handler is told of elements while they are read, so it may already have received part of
    // the input when the result is false.
    return XmlReader(handler).read(bytes);
}

std::optional<Node> parseWellFormedXml(std::string_view bytes) {
    TreeHandler tree;
    if (!readWellFormedXml(bytes, tree))
        return std::nullopt;
    return std::move(tree.root);
}

void replay(const Node& parent, MarkupHandler& handler) {
    // The parent itself is not announced, so the root of a parsed tree can be passed as it is. An
    // element's children come between its start and its end, as they do from the parser.
    for (const Node& child : parent.children) {
        if (child.isText()) {
            handler.text(child.text);
            continue;
        }
        handler.startElement(child.name, child.attributes);
        replay(child, handler);
        handler.endElement();
    }
}

} // namespace eko
