#include "engine/formats/Package.h"

#include "engine/util/NameIndex.h"
#include "engine/util/Strings.h"
#include "engine/util/Unicode.h"
#include "engine/util/Uri.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace eko {
namespace {

/// The text of the first element of a name, wherever it is.
class FirstText {
public:
    explicit FirstText(std::string_view name) : m_name(name) {}

    void start(std::string_view name, size_t depth) {
        if (!m_isSeen && name == m_name) {
            m_isSeen = true;
            m_depth = depth;
        }
    }
    void end(size_t depth) {
        if (depth == m_depth)
            m_depth = 0;
    }
    void add(std::string_view text) {
        if (m_depth > 0)
            m_text += text;
    }
    std::string text() const { return simplified(m_text); }

private:
    std::string_view m_name;
    bool m_isSeen = false;
    size_t m_depth = 0;
    std::string m_text;
};

/// An item as the parser gives it: kept only when its reference stays inside the book.
struct ParsedItem {
    std::string id;
    std::string path;
    std::string mediaType;
    std::string properties;

    std::string_view reference() const { return path; }
    std::optional<std::string> resolvedPath() const { return path; }
};

/// The manifest's items, the first spine's references and the cover's name, however they were found. An item's
/// reference is resolved only when it is needed, as most of a long manifest never is.
template <typename Item>
struct Outline {
    std::vector<Item> manifest;
    std::vector<std::string_view> references;
    bool hasSpine = false;
    std::string_view coverId;
};

/// The path of the first item that satisfies the predicate, which is given the item and its path. Only the items
/// that may satisfy it, as far as can be told without their paths, have them resolved.
template <typename Item, typename MayMatch, typename Predicate>
std::string firstPathOf(const std::vector<Item>& manifest, MayMatch mayMatch, Predicate predicate) {
    for (const Item& item : manifest) {
        if (!mayMatch(item))
            continue;
        if (std::optional<std::string> path = item.resolvedPath(); path && predicate(item, *path))
            return std::move(*path);
    }
    return "";
}

/// False when two items have one id, which leaves it to the order in which the parser met them to say which is meant.
template <typename Item>
bool summarize(const Outline<Item>& outline, Package& package) {
    const auto& manifest = outline.manifest;
    const auto idOf = [&](uint32_t place) { return std::string_view(manifest[place].id); };
    NameIndex itemsById(manifest.size());
    bool hasUniqueIds = true;
    for (uint32_t place = 0; place < manifest.size(); ++place)
        hasUniqueIds &= !itemsById.add(place, manifest[place].id, idOf);

    package.hasSpine = outline.hasSpine;
    package.referenceCount = outline.references.size();
    package.spine.reserve(outline.references.size());
    for (const std::string_view reference : outline.references) {
        const std::optional<uint32_t> found = itemsById.find(reference, idOf);
        std::optional<std::string> path = found ? manifest[*found].resolvedPath() : std::nullopt;
        if (path)
            package.spine.push_back({std::move(*path), isPictureType(manifest[*found].mediaType)});
    }

    // A picture that says it is the cover or that the metadata names, else one whose name has the word.
    const auto isPicture = [](const Item& item) { return isPictureType(item.mediaType); };
    const auto isAnyItem = [](const Item&, const std::string&) { return true; };
    package.coverPath = firstPathOf(
        manifest,
        [&](const Item& item) {
            return isPicture(item) && (hasWord(item.properties, "cover-image") || item.id == outline.coverId);
        },
        isAnyItem);
    if (package.coverPath.empty()) {
        package.coverPath = firstPathOf(manifest, isPicture, [](const Item& item, const std::string& path) {
            return lowerCased(std::string(item.id) + path).find("cover") != std::string::npos;
        });
    }
    package.navigationPath = firstPathOf(
        manifest, [](const Item& item) { return hasWord(item.properties, "nav"); }, isAnyItem);
    // A path can end in the extension only when its reference has it, or escapes that could spell it, or takes the
    // end of the path from the package's own (none of its own, or a climb back into it).
    constexpr std::string_view kNcxType = "application/x-dtbncx+xml";
    package.ncxPath = firstPathOf(
        manifest,
        [&](const Item& item) {
            const std::string_view reference = trimmed(item.reference());
            return item.mediaType == kNcxType || reference.empty() || reference.front() == '#' ||
                   reference.front() == '?' || reference.find(".ncx") != std::string_view::npos ||
                   reference.find('%') != std::string_view::npos || reference.find("..") != std::string_view::npos;
        },
        [&](const Item& item, const std::string& path) {
            return item.mediaType == kNcxType || path.ends_with(".ncx");
        });
    return hasUniqueIds;
}

/// Reads the whole package, or with `isHeadOnly` only its metadata: then it ends at the manifest or the spine.
class PackageReader final : public MarkupHandler {
public:
    PackageReader(const std::string& path, bool isHeadOnly) : m_path(path), m_isHeadOnly(isHeadOnly) {}

    void startElement(const std::string& name, const Attributes& attributes) override {
        if (m_hasEnded || (m_isHeadOnly && (name == "manifest" || name == "spine"))) {
            m_hasEnded = true;
            return;
        }
        ++m_depth;
        if (name == "item") {
            if (const std::optional<Uri> uri = Uri::resolve(m_path, attributeOf(attributes, "href"))) {
                m_outline.manifest.push_back({std::string(attributeOf(attributes, "id")), uri->path,
                                              std::string(attributeOf(attributes, "media-type")),
                                              std::string(attributeOf(attributes, "properties"))});
            }
        } else if (name == "itemref" && m_spineDepth > 0) {
            m_references.emplace_back(attributeOf(attributes, "idref"));
        } else if (name == "spine" && !m_outline.hasSpine) {
            m_outline.hasSpine = true;
            m_spineDepth = m_depth;
        } else if (name == "meta" && attributeOf(attributes, "name") == "cover") {
            m_coverId = attributeOf(attributes, "content");
        }
        for (FirstText* field : {&m_title, &m_creator, &m_language})
            field->start(name, m_depth);
    }

    void endElement() override {
        if (m_hasEnded)
            return;
        for (FirstText* field : {&m_title, &m_creator, &m_language})
            field->end(m_depth);
        if (m_depth == m_spineDepth)
            m_spineDepth = 0;
        --m_depth;
    }

    void text(std::string_view text) override {
        if (m_hasEnded)
            return;
        for (FirstText* field : {&m_title, &m_creator, &m_language})
            field->add(text);
    }

    bool wantsMore() const override { return !m_hasEnded; }

    void giveFields(Package& package) const {
        package.title = m_title.text();
        package.creator = m_creator.text();
        package.language = m_language.text();
    }

    Package package() {
        m_outline.references.assign(m_references.begin(), m_references.end());
        m_outline.coverId = m_coverId;
        Package package;
        summarize(m_outline, package);
        giveFields(package);
        return package;
    }

private:
    const std::string& m_path;
    bool m_isHeadOnly;
    bool m_hasEnded = false;
    size_t m_depth = 0;
    size_t m_spineDepth = 0;
    Outline<ParsedItem> m_outline;
    std::vector<std::string> m_references;
    std::string m_coverId;
    FirstText m_title{"title"};
    FirstText m_creator{"creator"};
    FirstText m_language{"language"};
};

// Far beyond any package, and well inside what the XML parser reads: past them it is left to the parser to decide.
constexpr size_t kMostScannedDepth = 64;
constexpr size_t kMostScannedElements = 250'000;
constexpr size_t kMostScannedAttributes = 32;

// What each byte can be to the walk, looked up once per byte as a package has hundreds of thousands.
enum ByteKind : uint8_t {
    kSpace = 1,
    kNameStart = 2,
    kNameCharacter = 4,
    kMarksValue = 8, ///< a value that holds one may read otherwise than it stands
    kMarksText = 16, ///< the same of text between tags
    kMarksPath = 32, ///< a reference that holds one is no plain relative path
};

constexpr std::array<uint8_t, 256> kByteKinds = [] {
    std::array<uint8_t, 256> kinds{};
    for (const char c : std::string_view(" \t\n\r"))
        kinds[static_cast<unsigned char>(c)] |= kSpace;
    // Names in other letters are left to the parser, which knows which of them XML allows.
    for (int c = 0; c < 256; ++c) {
        if (isAsciiLetter(static_cast<char32_t>(c)) || c == '_' || c == ':')
            kinds[c] |= kNameStart | kNameCharacter;
        if (isAsciiDigit(static_cast<char32_t>(c)) || c == '-' || c == '.')
            kinds[c] |= kNameCharacter;
    }
    for (const char c : std::string_view("&<\t\n\r"))
        kinds[static_cast<unsigned char>(c)] |= kMarksValue;
    for (const char c : std::string_view("&]"))
        kinds[static_cast<unsigned char>(c)] |= kMarksText;
    for (const char c : std::string_view("%#?:\\ \t\n\v\f\r\0", 12))
        kinds[static_cast<unsigned char>(c)] |= kMarksPath;
    return kinds;
}();

constexpr bool isKind(char c, uint8_t kind) {
    return (kByteKinds[static_cast<unsigned char>(c)] & kind) != 0;
}

constexpr bool isXmlSpace(char c) {
    return isKind(c, kSpace);
}

constexpr bool isNameStart(char c) {
    return isKind(c, kNameStart);
}

/// The parser gives names in lower case. Inline, as a tag's name and attributes are compared with several each.
bool isNamed(std::string_view name, std::string_view lowerCaseName) {
    if (name.size() != lowerCaseName.size())
        return false;
    for (size_t at = 0; at < name.size(); ++at) {
        const char c = name[at];
        if (c != lowerCaseName[at] && !(c >= 'A' && c <= 'Z' && c + ('a' - 'A') == lowerCaseName[at]))
            return false;
    }
    return true;
}

/// Strict UTF-8 of characters that XML allows.
bool isXmlText(std::string_view bytes) {
    const auto* byte = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = byte + bytes.size();
    while (byte < end) {
        // Most of a package is printable ASCII, which is passed over eight bytes at a time.
        constexpr uint64_t kEveryByte = 0x0101010101010101;
        uint64_t eight = 0;
        if (end - byte >= 8 && (std::memcpy(&eight, byte, 8), true) &&
            ((eight | ((eight - 0x20 * kEveryByte) & ~eight)) & 0x80 * kEveryByte) == 0) {
            byte += 8;
            continue;
        }
        const unsigned char lead = *byte;
        if (lead < 0x80) {
            if (lead < 0x20 && !isXmlSpace(static_cast<char>(lead)))
                return false;
            ++byte;
            continue;
        }
        const ptrdiff_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
        if (length == 0 || lead > 0xF4 || end - byte < length)
            return false;
        char32_t c = lead & (0x7F >> length);
        for (ptrdiff_t index = 1; index < length; ++index) {
            if ((byte[index] & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (byte[index] & 0x3F);
        }
        const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF)
            return false;
        byte += length;
    }
    return true;
}

/// "#65" or "#x41", of a character that XML allows.
bool isCharacterReference(std::string_view name) {
    const bool isHex = name.starts_with("#x");
    const std::string_view digits = name.substr(std::min<size_t>(name.size(), isHex ? 2 : 1));
    if (!name.starts_with('#') || digits.empty() || digits.size() > 6 ||
        digits.find_first_not_of(isHex ? "0123456789abcdefABCDEF" : "0123456789") != std::string_view::npos)
        return false;
    const auto c = static_cast<char32_t>(std::stoul(std::string(digits), nullptr, isHex ? 16 : 10));
    return c == '\t' || c == '\n' || c == '\r' || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

/// The length of the reference that the text begins with, if it is one of XML's own.
std::optional<size_t> referenceLength(std::string_view text) {
    const size_t end = text.find(';');
    if (end == std::string_view::npos)
        return std::nullopt;
    const std::string_view name = text.substr(1, end - 1);
    const bool isOwn = name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "apos";
    return isOwn || isCharacterReference(name) ? std::optional(end + 1) : std::nullopt;
}

enum class Characters {
    Plain,   ///< given as they stand
    Changed, ///< with references replaced and, in a value, line ends made spaces
    Refused, ///< not well-formed there
};

/// What the parser makes of text between tags or of an attribute's value. One pass, as they are many and short.
Characters charactersOf(std::string_view text, bool isValue) {
    Characters characters = Characters::Plain;
    for (size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '&') {
            const std::optional<size_t> length = referenceLength(text.substr(at));
            if (!length)
                return Characters::Refused;
            characters = Characters::Changed;
            at += *length - 1;
        } else if (isValue && c == '<') {
            return Characters::Refused;
        } else if (isValue && (c == '\t' || c == '\n' || c == '\r')) {
            characters = Characters::Changed;
        } else if (!isValue && c == ']' && text.substr(at).starts_with("]]>")) {
            return Characters::Refused;
        }
    }
    return characters;
}

/// An item as it stands in the package's bytes.
struct ScannedItem {
    std::string_view id;
    std::string_view href;
    std::string_view mediaType;
    std::string_view properties;
    const std::string* base = nullptr;

    std::string_view reference() const { return href; }
    std::optional<std::string> resolvedPath() const {
        // Most references are plain relative paths, which resolve to themselves beside the package, whose own path is
        // normalised already: thousands of them are put together without the work that another would need.
        if (isPlainPath(href)) {
            const std::string_view folder = std::string_view(*base).substr(0, base->rfind('/') + 1);
            std::string path;
            path.reserve(folder.size() + href.size());
            return path.append(folder).append(href);
        }
        std::optional<Uri> uri = Uri::resolve(*base, href);
        return uri ? std::optional(std::move(uri->path)) : std::nullopt;
    }

private:
    /// No scheme, escape, query, fragment, blank or other separator, and no segment that normalising would take away.
    static bool isPlainPath(std::string_view reference) {
        if (reference.empty() || reference.front() == '/' ||
            std::any_of(reference.begin(), reference.end(), [](char c) { return isKind(c, kMarksPath); }))
            return false;
        for (size_t start = 0; start <= reference.size();) {
            const size_t end = std::min(reference.find('/', start), reference.size());
            const std::string_view segment = reference.substr(start, end - start);
            if (segment.empty() || segment == "." || segment == "..")
                return false;
            start = end + 1;
        }
        return true;
    }
};

/// Walks the tags of a package in order, as the XML parser would tell them, and gives up at anything it is not sure
/// that the parser would read alike.
class PackageScanner {
public:
    PackageScanner(std::string_view bytes, const std::string& path) : m_bytes(bytes), m_path(path) {}

    bool scan() {
        if (m_bytes.starts_with("\xEF\xBB\xBF"))
            m_at = 3;
        if (!isXmlText(m_bytes.substr(m_at)) || (m_bytes.substr(m_at).starts_with("<?xml ") && !readDeclaration()))
            return false;

        while (m_at < m_bytes.size()) {
            size_t open = m_at;
            bool isMarked = false;
            for (; open < m_bytes.size() && m_bytes[open] != '<'; ++open)
                isMarked |= isKind(m_bytes[open], kMarksText);
            if (!isText(m_bytes.substr(m_at, open - m_at), isMarked))
                return false;
            if (open == m_bytes.size())
                break;
            m_at = open;
            const std::string_view rest = m_bytes.substr(m_at);
            const bool isRead = rest.starts_with("<!--")                           ? skipComment()
                                : rest.starts_with("</")                           ? readEndTag()
                                : rest.starts_with("<!") || rest.starts_with("<?") ? false
                                                                                   : readStartTag();
            if (!isRead)
                return false;
        }
        return m_hasRoot && m_open.empty();
    }

    const Outline<ScannedItem>& outline() const { return m_outline; }

    /// Where the first tag of the manifest or the spine ends, if there is one.
    size_t headEnd() const { return m_headEnd; }

    /// Whether a metadata field comes before the manifest and the spine, where the parser's reading of the head ends.
    bool hasFieldsInHead() const {
        return std::find(m_isFieldInHead.begin(), m_isFieldInHead.end(), true) != m_isFieldInHead.end();
    }

    /// Whether the first element of a field comes only after them, where the head's reading would not find it.
    bool hasFieldsOnlyAfterHead() const {
        for (size_t field = 0; field < kFields.size(); ++field) {
            if (m_isFieldAfterHead[field] && !m_isFieldInHead[field])
                return true;
        }
        return false;
    }

private:
    static constexpr std::array<std::string_view, 3> kFields = {"title", "creator", "language"};

    struct Open {
        std::string_view name;
        size_t prefixCount = 0; ///< the namespace prefixes that it declares
        bool isSpine = false;
        bool isField = false;
    };

    struct Attribute {
        std::string_view name;
        std::string_view value;
        bool isPlain = true;
    };

    bool readDeclaration() {
        const size_t end = m_bytes.find("?>", m_at);
        if (end == std::string_view::npos)
            return false;
        const std::string_view declaration = m_bytes.substr(m_at, end - m_at);
        const auto hasValue = [&](std::string_view key, std::string_view wanted) {
            const size_t at = declaration.find(key);
            if (at == std::string_view::npos)
                return true;
            const size_t start = declaration.find_first_of("\"'", at);
            const size_t close =
                start == std::string_view::npos ? start : declaration.find(declaration[start], start + 1);
            return close != std::string_view::npos && isNamed(declaration.substr(start + 1, close - start - 1), wanted);
        };
        m_at = end + 2;
        return hasValue("version", "1.0") && hasValue("encoding", "utf-8");
    }

    /// `isMarked` when it holds a byte that can make it read otherwise than it stands.
    bool isText(std::string_view text, bool isMarked) const {
        if (m_open.empty())
            return std::all_of(text.begin(), text.end(), isXmlSpace);
        return !isMarked || charactersOf(text, false) != Characters::Refused;
    }

    bool skipComment() {
        const size_t end = m_bytes.find("--", m_at + 4);
        if (end == std::string_view::npos || end + 2 >= m_bytes.size() || m_bytes[end + 2] != '>')
            return false;
        m_at = end + 3;
        return true;
    }

    std::optional<std::string_view> readName() {
        const size_t start = m_at;
        if (m_at >= m_bytes.size() || !isNameStart(m_bytes[m_at]))
            return std::nullopt;
        while (m_at < m_bytes.size() && isKind(m_bytes[m_at], kNameCharacter))
            ++m_at;
        return m_bytes.substr(start, m_at - start);
    }

    void skipSpace() {
        while (m_at < m_bytes.size() && isXmlSpace(m_bytes[m_at]))
            ++m_at;
    }

    /// Its local name, if its prefix is declared.
    std::optional<std::string_view> localName(std::string_view name) const {
        // Names are short, and most have no colon: a loop finds it sooner than a search.
        size_t colon = 0;
        while (colon < name.size() && name[colon] != ':')
            ++colon;
        if (colon == name.size())
            return name;
        const std::string_view prefix = name.substr(0, colon);
        const std::string_view local = name.substr(colon + 1);
        if (prefix.empty() || local.empty() || local.find(':') != std::string_view::npos || !isNameStart(local[0]) ||
            (prefix != "xml" && std::find(m_prefixes.begin(), m_prefixes.end(), prefix) == m_prefixes.end()))
            return std::nullopt;
        return local;
    }

    bool readEndTag() {
        m_at += 2;
        const std::optional<std::string_view> name = readName();
        skipSpace();
        if (!name || m_open.empty() || m_open.back().name != *name || m_at >= m_bytes.size() || m_bytes[m_at] != '>')
            return false;
        ++m_at;
        close();
        return true;
    }

    bool readStartTag() {
        if (m_open.empty() && m_hasRoot)
            return false;
        ++m_at;
        const std::optional<std::string_view> name = readName();
        if (!name)
            return false;

        // The attributes first, as they can declare the element's own prefix.
        const size_t prefixesBefore = m_prefixes.size();
        m_attributes.clear();
        bool isEmpty = false;
        while (true) {
            const size_t before = m_at;
            skipSpace();
            if (m_at >= m_bytes.size())
                return false;
            if (m_bytes[m_at] == '>' || m_bytes.substr(m_at).starts_with("/>")) {
                isEmpty = m_bytes[m_at] == '/';
                m_at += isEmpty ? 2 : 1;
                break;
            }
            const std::optional<std::string_view> key = m_at > before ? readName() : std::nullopt;
            skipSpace();
            if (!key || m_at >= m_bytes.size() || m_bytes[m_at] != '=')
                return false;
            ++m_at;
            skipSpace();
            if (m_at >= m_bytes.size() || (m_bytes[m_at] != '"' && m_bytes[m_at] != '\''))
                return false;
            const char quote = m_bytes[m_at];
            size_t close = m_at + 1;
            bool isMarked = false;
            for (; close < m_bytes.size() && m_bytes[close] != quote; ++close)
                isMarked |= isKind(m_bytes[close], kMarksValue);
            if (close == m_bytes.size())
                return false;
            const std::string_view value = m_bytes.substr(m_at + 1, close - m_at - 1);
            m_at = close + 1;
            const Characters characters = isMarked ? charactersOf(value, true) : Characters::Plain;
            if (characters == Characters::Refused)
                return false;
            if (*key == "xmlns")
                continue;
            if (key->starts_with("xmlns:")) {
                if (value.empty())
                    return false;
                m_prefixes.push_back(key->substr(6));
                continue;
            }
            if (m_attributes.size() == kMostScannedAttributes)
                return false;
            m_attributes.push_back({*key, value, characters == Characters::Plain});
        }

        const std::optional<std::string_view> local = localName(*name);
        if (!local || m_open.size() >= kMostScannedDepth || ++m_elementCount > kMostScannedElements)
            return false;
        // The parser gives attributes by their local names. Of two alike, which one it gives first is not certain.
        for (size_t index = 0; index < m_attributes.size(); ++index) {
            const std::optional<std::string_view> key = localName(m_attributes[index].name);
            if (!key)
                return false;
            m_attributes[index].name = *key;
            for (size_t other = 0; other < index; ++other) {
                if (m_attributes[other].name.size() == key->size() &&
                    isSameIgnoringCase(m_attributes[other].name, *key))
                    return false;
            }
        }

        m_hasRoot = true;
        m_open.push_back({.name = *name, .prefixCount = m_prefixes.size() - prefixesBefore});
        const bool wasInHead = m_isInHead;
        if (!readElement(*local))
            return false;
        if (wasInHead && !m_isInHead)
            m_headEnd = m_at;
        if (isEmpty)
            close();
        return true;
    }

    /// The value of an attribute as the parser gives it; nothing when it would change it.
    std::optional<std::string_view> valueOf(std::string_view name) const {
        for (const Attribute& attribute : m_attributes) {
            if (isNamed(attribute.name, name))
                return attribute.isPlain ? std::optional(attribute.value) : std::nullopt;
        }
        return std::string_view();
    }

    bool readElement(std::string_view name) {
        if (m_isInHead && (isNamed(name, "manifest") || isNamed(name, "spine"))) {
            m_isInHead = false;
            // The reading of the head ends here, and would cut short a field that is still open.
            if (std::any_of(m_open.begin(), m_open.end() - 1, [](const Open& open) { return open.isField; }))
                return false;
        }
        for (size_t field = 0; field < kFields.size(); ++field) {
            if (isNamed(name, kFields[field])) {
                m_open.back().isField = true;
                (m_isInHead ? m_isFieldInHead : m_isFieldAfterHead)[field] = true;
            }
        }

        if (isNamed(name, "item")) {
            const std::optional<std::string_view> id = valueOf("id");
            const std::optional<std::string_view> href = valueOf("href");
            const std::optional<std::string_view> mediaType = valueOf("media-type");
            const std::optional<std::string_view> properties = valueOf("properties");
            if (!id || !href || !mediaType || !properties)
                return false;
            m_outline.manifest.push_back({*id, *href, *mediaType, *properties, &m_path});
        } else if (isNamed(name, "itemref") && m_isInSpine) {
            const std::optional<std::string_view> idref = valueOf("idref");
            if (!idref)
                return false;
            m_outline.references.push_back(*idref);
        } else if (isNamed(name, "spine") && !m_outline.hasSpine) {
            m_outline.hasSpine = true;
            m_isInSpine = true;
            m_open.back().isSpine = true;
        } else if (isNamed(name, "meta")) {
            const std::optional<std::string_view> key = valueOf("name");
            const std::optional<std::string_view> content = valueOf("content");
            if (!key || (*key == "cover" && !content))
                return false;
            if (*key == "cover")
                m_outline.coverId = *content;
        }
        return true;
    }

    void close() {
        m_isInSpine = m_isInSpine && !m_open.back().isSpine;
        m_prefixes.resize(m_prefixes.size() - m_open.back().prefixCount);
        m_open.pop_back();
    }

    std::string_view m_bytes;
    const std::string& m_path;
    size_t m_at = 0;
    std::vector<Open> m_open;
    std::vector<std::string_view> m_prefixes; ///< declared by the open elements, innermost last
    std::vector<Attribute> m_attributes;      ///< of the tag being read
    size_t m_elementCount = 0;
    size_t m_headEnd = std::string_view::npos;
    bool m_hasRoot = false;
    bool m_isInSpine = false;
    bool m_isInHead = true;
    std::array<bool, kFields.size()> m_isFieldInHead{};
    std::array<bool, kFields.size()> m_isFieldAfterHead{};
    Outline<ScannedItem> m_outline;
};

} // namespace

Package readPackage(std::string_view bytes, const std::string& path) {
    return readXmlOrHtml<PackageReader>(bytes, path, false).package();
}

std::optional<Package> scanPackage(std::string_view bytes, const std::string& path) {
    PackageScanner scanner(bytes, path);
    if (!scanner.scan() || scanner.hasFieldsOnlyAfterHead())
        return std::nullopt;
    Package package;
    if (!summarize(scanner.outline(), package))
        return std::nullopt;
    if (scanner.hasFieldsInHead()) {
        // The parser is given the head alone, as it would copy the whole document before it began.
        PackageReader head(path, true);
        if (!readWellFormedXml(bytes.substr(0, scanner.headEnd()), head))
            return std::nullopt;
        head.giveFields(package);
    }
    return package;
}

} // namespace eko
