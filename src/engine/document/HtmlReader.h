#pragma once

#include "engine/containers/Container.h"
#include "engine/document/Document.h"

#include <mutex>

namespace eko {

struct StyleSheet;

/// Reads the HTML pages of one book, and parses the style sheets they share only once. Safe for several threads.
class HtmlReader {
public:
    /// The container may be null. `language` holds for pages that name none.
    HtmlReader(const Container* container, std::string language);

    /// Markup that cannot be read as a tree is read as plain text. Throws only for a page that is too large.
    Document read(const std::string& path, std::string_view markup) const;

    static std::string titleOf(std::string_view markup);

private:
    struct PageSheets;

    void addSheet(PageSheets& page, const std::shared_ptr<const StyleSheet>& sheet, const std::string& base) const;
    void addLinkedSheet(PageSheets& page, const std::string& base, std::string_view reference) const;

    const Container* m_container;
    std::string m_language;
    mutable std::mutex m_mutex;
    mutable std::unordered_map<std::string, std::shared_ptr<const StyleSheet>> m_sheets;
};

} // namespace eko
