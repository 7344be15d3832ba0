/*
 * Compares, trims, splits and parses text by ASCII rules alone, so bytes of 0x80 and above keep
 * their value. Splitting rests on one helper that cuts a word off the front of a view and leaves
 * the rest for the next call. The views given out point into the caller's text, which must outlive
 * them.
 */
#include "engine/util/Strings.h"

#include "engine/util/Unicode.h"

#include <algorithm>
#include <charconv>

namespace eko {
namespace {

std::string_view takeWord(std::string_view& text) {
    text = trimmed(text);
    const std::string_view word = text.substr(0, std::find_if(text.begin(), text.end(), isAsciiBlank) - text.begin());
    text.remove_prefix(word.size());
    return word;
}

char lowerCase(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isSameLetter(char a, char b) {
    return lowerCase(a) == lowerCase(b);
}

} // namespace

bool isSameIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), isSameLetter);
}

bool containsIgnoringCase(std::string_view text, std::string_view part) {
    // Searching for an empty part in an empty text gives `end`, which would read as not found,
    // hence the second test.
    return std::search(text.begin(), text.end(), part.begin(), part.end(), isSameLetter) != text.end() || part.empty();
}

std::string lowerCased(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z')
            c += 'a' - 'A';
    }
    return result;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isAsciiBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isAsciiBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> result;
    for (std::string_view word = takeWord(text); !word.empty(); word = takeWord(text))
        result.push_back(word);
    return result;
}

bool hasWord(std::string_view text, std::string_view word) {
    while (!text.empty()) {
        if (takeWord(text) == word)
            return true;
    }
    return false;
}

int toInt(std::string_view text, int fallback, int base) {
    text = trimmed(text);
    int value = fallback;
    // from_chars leaves `value` alone when no number starts the text or the number overflows an
    // int, so the fallback stands; "12px" gives 12.
    std::from_chars(text.data(), text.data() + text.size(), value, base);
    return value;
}

} // namespace eko
