/*
 * Finds the places where an English word may be hyphenated, using the patterns of the hyphen
 * library. The first call of breaksIn() loads them, once even if several threads ask together, and
 * the destructor frees them.
 */
#include "engine/layout/Hyphenator.h"

#include <cstdlib>
#include <hyphen.h>

namespace eko {

Hyphenator::~Hyphenator() {
    if (m_patterns)
        hnj_hyphen_free(m_patterns);
}

std::vector<size_t> Hyphenator::breaksIn(const std::string& word) const {
    constexpr size_t kShortestStart = 2;
    constexpr size_t kShortestEnd = 3;
    constexpr size_t kSpareBytes = 5; // that the library asks for

    std::call_once(m_loaded, [this] {
        // If no file can be read the pointer stays null, and later calls do not try again.
        for (size_t index = 0; index < m_patternFiles.size() && !m_patterns; ++index)
            m_patterns = hnj_hyphen_load(m_patternFiles[index].c_str());
    });
    if (!m_patterns)
        return {};

    // '0' is even, so a mark that the library leaves alone allows no break.
    std::string marks(word.size() + kSpareBytes, '0');
    char** replacements = nullptr;
    int* positions = nullptr;
    int* cuts = nullptr;
    hnj_hyphen_hyphenate2(m_patterns, word.data(), static_cast<int>(word.size()), marks.data(), nullptr, &replacements,
                          &positions, &cuts);
    // The library allocates these arrays, and the caller has to free them.
    for (size_t index = 0; replacements && index < word.size(); ++index)
        std::free(replacements[index]);
    std::free(replacements);
    std::free(positions);
    std::free(cuts);

    std::vector<size_t> breaks;
    // At least 2 letters stay before the hyphen and 3 go behind it: a word of 5 can break after 2
    // only, one of 4 not at all.
    for (size_t length = kShortestStart; length + kShortestEnd <= word.size(); ++length) {
        if (marks[length - 1] & 1)
            breaks.push_back(length);
    }
    return breaks;
}

} // namespace eko
