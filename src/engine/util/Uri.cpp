/*
 * Turns references found in a book into entry paths with a fragment, and back into text. Resolving
 * splits the reference first, unescapes the parts, joins the path to the folder of the base and
 * normalizes last, so that escaped dots and slashes are judged like plain ones.
 */
#include "engine/util/Uri.h"

#include "engine/util/Strings.h"

#include <algorithm>
#include <cctype>

namespace eko {
namespace {

bool isHexDigit(char c) {
    return std::isxdigit(static_cast<unsigned char>(c));
}

std::string unescaped(std::string_view text) {
    std::string result;
    for (size_t index = 0; index < text.size(); ++index) {
        // Both digits are checked first, since toInt would read "4g" as 4. An incomplete escape
        // stays as it is written.
        if (text[index] == '%' && index + 2 < text.size() && isHexDigit(text[index + 1]) &&
            isHexDigit(text[index + 2])) {
            result += static_cast<char>(toInt(text.substr(index + 1, 2), 0, 16));
            index += 2;
        } else {
            result += text[index];
        }
    }
    return result;
}

std::string escaped(std::string_view text) {
    // The colon is here because a path such as "a:b" would otherwise seem to have a scheme when it
    // is resolved again.
    constexpr std::string_view kReserved = "%#?:\"&";
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    std::string result;
    for (const char c : text) {
        if (kReserved.find(c) == std::string_view::npos)
            result += c;
        else
            result += {'%', kDigits[c >> 4], kDigits[c & 15]};
    }
    return result;
}

} // namespace

std::optional<std::string> normalizedPath(std::string_view path) {
    if (path.find('\0') != std::string_view::npos)
        return std::nullopt;

    std::string result;
    while (!path.empty()) {
        const std::string_view segment = path.substr(0, path.find_first_of("/\\"));
        // Takes the separator along; the last segment has none, hence the minimum.
        path.remove_prefix(std::min(path.size(), segment.size() + 1));
        if (segment == "..") {
            if (result.empty())
                return std::nullopt;
            const size_t slash = result.rfind('/');
            result.resize(slash == std::string::npos ? 0 : slash);
        } else if (!segment.empty() && segment != ".") {
            if (!result.empty())
                result += '/';
            result += segment;
        }
    }
    return result;
}

// From the base "a/b/c.html", "../d%20e.png?x#y" gives the path "a/d e.png" and the fragment "y";
// the query is dropped.
std::optional<Uri> Uri::resolve(std::string_view base, std::string_view reference) {
    reference = trimmed(reference);
    // A colon makes a scheme only when it comes before any slash, hash or question mark.
    const size_t delimiter = reference.find_first_of(":/#?");
    const bool hasScheme = delimiter != std::string_view::npos && reference[delimiter] == ':';
    if (hasScheme || reference.starts_with("//"))
        return std::nullopt;

    const size_t hash = reference.find('#');
    const std::string fragment = hash == std::string_view::npos ? "" : unescaped(reference.substr(hash + 1));
    // Cut before unescaping, so that "%23" stays part of a name.
    std::string path = unescaped(reference.substr(0, reference.find_first_of("#?")));
    if (path.empty())
        path = base;
    else if (path.front() != '/')
        path.insert(0, base.substr(0, base.rfind('/') + 1));

    const std::optional<std::string> normalized = normalizedPath(path);
    if (!normalized)
        return std::nullopt;
    return Uri{*normalized, fragment};
}

std::string Uri::toString() const {
    return fragment.empty() ? escaped(path) : escaped(path) + '#' + escaped(fragment);
}

} // namespace eko
