#pragma once

#include "engine/document/Markup.h"
#include "engine/style/Style.h"

#include <memory>

namespace eko {

/// An element and the way down to it.
struct ElementPath {
    const Node& element;
    const ElementPath* parent = nullptr;
};

/// Gives the elements of one chapter their styles: the built-in sheet, then the book's.
class Cascade {
public:
    void add(std::shared_ptr<const StyleSheet> sheet) { m_sheets.push_back(std::move(sheet)); }

    Style styleOf(const ElementPath& path, const Style::Inherited& parent);

private:
    std::vector<std::shared_ptr<const StyleSheet>> m_sheets;

    /// Selectors can be written to take for ever. When this runs out, the rest gets the built-in styles only.
    int64_t m_budget = 20'000'000;
};

} // namespace eko
