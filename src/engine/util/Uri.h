#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace eko {

/// A place inside a book: an entry, and perhaps an element in it.
struct Uri {
    std::string path;
    std::string fragment;

    /// Resolves a reference found in the entry `base`. Nothing for one that leads out of the book.
    static std::optional<Uri> resolve(std::string_view base, std::string_view reference);

    /// Resolving this against an empty base gives the same place again.
    std::string toString() const;
};

/// Without "." and ".." and empty segments. Nothing for a path that climbs above its root.
std::optional<std::string> normalizedPath(std::string_view path);

} // namespace eko
