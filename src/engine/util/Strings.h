#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace eko {

/// These know ASCII only, whatever the locale is.
std::string lowerCased(std::string_view text);
std::string_view trimmed(std::string_view text);
std::vector<std::string_view> words(std::string_view text);
bool hasWord(std::string_view text, std::string_view word);
bool isSameIgnoringCase(std::string_view a, std::string_view b);
bool containsIgnoringCase(std::string_view text, std::string_view part);

/// The number at the start of the text, or `fallback`.
int toInt(std::string_view text, int fallback, int base = 10);

} // namespace eko
