#pragma once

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

private:
    struct Pattern;

    bool add(HeadingKind kind, const std::string& expression);

    std::vector<Pattern> m_patterns;
};

} // namespace eko
