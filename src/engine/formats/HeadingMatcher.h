#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eko {

enum class HeadingKind { None, Volume, Chapter, Aside };

/// Tells the headings of a plain-text book from its paragraphs. For one thread at a time.
///
/// Reading records hold chapter indexes, so a change to the built-in patterns moves readers' places.
class HeadingMatcher {
public:
    static constexpr size_t kMaxLength = 80;

    /// The file holds one regular expression a line. If it has any, they replace the built-in chapter patterns.
    explicit HeadingMatcher(const std::string& patternFile);
    ~HeadingMatcher();

    /// The line is trimmed, and its blanks are single spaces.
    HeadingKind match(std::u16string_view line) const;

    /// False when no line that begins with this character can be a heading, which rules out most paragraphs at once.
    bool mayBegin(char32_t character) const;

private:
    struct Pattern;

    bool add(HeadingKind kind, const std::string& expression);
    bool mayBeginWithoutMemory(char32_t character) const;

    std::vector<Pattern> m_patterns;
    bool m_isAnchored = true;
    // For each character of the basic plane once it has begun a line: 0 not yet, 1 no heading, 2 perhaps one.
    mutable std::vector<uint8_t> m_mayBegin;
};

} // namespace eko
