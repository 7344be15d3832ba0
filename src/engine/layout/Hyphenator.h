#pragma once

#include <mutex>
#include <string>
#include <vector>

struct _HyphenDict;

namespace eko {

/// English hyphenation patterns. They are read at the first word, which a Chinese book may never bring.
class Hyphenator {
public:
    /// The first of the files that can be read is used. With none, no word is hyphenated.
    explicit Hyphenator(std::vector<std::string> patternFiles) : m_patternFiles(std::move(patternFiles)) {}
    ~Hyphenator();

    /// The lengths of the beginnings that can stand before a hyphen, rising. The word is in lower-case ASCII.
    std::vector<size_t> breaksIn(const std::string& word) const;

private:
    std::vector<std::string> m_patternFiles;
    mutable std::once_flag m_loaded;
    mutable _HyphenDict* m_patterns = nullptr;
};

} // namespace eko
