#pragma once

#include "engine/document/Markup.h"
#include "engine/formats/Charset.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eko {

/// Drawings are pages of markup.
inline bool isPictureType(std::string_view mediaType) {
    return mediaType.starts_with("image/") && mediaType != "image/svg+xml";
}

struct SpineItem {
    std::string path;
    bool isPicture = false; ///< a page that is a picture alone

    bool operator==(const SpineItem&) const = default;
};

/// What a book takes from its package document.
struct Package {
    bool hasSpine = false;
    size_t referenceCount = 0;    ///< of the first spine, whether they lead anywhere or not
    std::vector<SpineItem> spine; ///< the manifest's items that those references name, in order
    std::string coverPath;
    std::string navigationPath; ///< of the page of navigation, if the manifest has one
    std::string ncxPath;        ///< of the older kind of catalogue, if it has one
    std::string title;
    std::string creator;
    std::string language;

    bool operator==(const Package&) const = default;
};

/// The package at `path`, read by the XML parser, or as HTML when it is not well-formed.
Package readPackage(std::string_view bytes, const std::string& path);

/// The same as `readPackage` gives, at a glance: the tags are walked as they stand, and the XML parser reads only the
/// metadata before the manifest, so that a package of thousands of items costs little more than a short one. Nothing
/// for one that is not plainly well-formed XML in UTF-8, or that has a document type, character data, a reference in a
/// value that is looked at or an id twice: `readPackage` must read it.
std::optional<Package> scanPackage(std::string_view bytes, const std::string& path);

/// The package and the catalogue are XML, and long in a book of thousands of chapters, so they are read as they stream
/// by, without a tree. One that is not well-formed is read as HTML, however broken, and told to a fresh handler.
template <typename Handler, typename... Arguments>
Handler readXmlOrHtml(std::string_view bytes, const Arguments&... arguments) {
    Handler handler(arguments...);
    if (readWellFormedXml(bytes, handler))
        return handler;
    Handler fromMarkup(arguments...);
    replay(parseMarkup(decodeToUtf8(bytes)).value_or(Node()), fromMarkup);
    return fromMarkup;
}

} // namespace eko
