#pragma once

#include "engine/layout/Shaper.h"

#include <span>

namespace eko {

/// Finds the end of each line of a paragraph in turn.
class LineBreaker {
public:
    struct Options {
        bool maySqueeze = false;
        bool prefersSpaces = false; ///< for headings, whose phrases should stay whole
        const Hyphenator* hyphenator = nullptr;
    };

    struct Result {
        std::span<const Item> items; ///< without the spaces at the end; all of them for a line of nothing else
        bool needsHyphen = false;
    };

    LineBreaker(const Layout& layout, const std::vector<Item>& items, const Options& options)
        : m_layout(layout), m_items(items), m_options(options) {}

    bool isDone() const { return m_start == m_items.size(); }

    /// Takes at least one character, however narrow the line is.
    Result nextLine(float width);

private:
    struct Candidate {
        size_t end = 0; ///< 0: there is none
        float width = 0;
        bool needsHyphen = false;
    };

    Candidate findBreak(float width) const;
    Candidate hyphenate(size_t overflow, float width) const;
    Candidate forceBreak(float width) const;
    bool isTooLoose(const Candidate& candidate, float width) const;
    float hyphenWidth(const Item& item) const;

    const Layout& m_layout;
    const std::vector<Item>& m_items;
    Options m_options;
    size_t m_start = 0;
    int m_hyphensInARow = 0;
};

} // namespace eko
