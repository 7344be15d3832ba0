#pragma once

#include <string>
#include <string_view>

namespace eko {

constexpr char16_t kNoBreakSpace = 0x00A0;
constexpr char16_t kSoftHyphen = 0x00AD;
constexpr char16_t kIdeographicSpace = 0x3000;
constexpr char16_t kByteOrderMark = 0xFEFF;
constexpr char16_t kPictureCharacter = 0xFFFC;
constexpr char16_t kReplacementCharacter = 0xFFFD;

/// A damaged sequence becomes one replacement character.
std::u16string toUtf16(std::string_view utf8);
std::string toUtf8(std::u16string_view text);
void appendCodePoint(std::u16string& text, char32_t codePoint);

constexpr bool isHighSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
constexpr bool isLowSurrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

/// Reads the character at `index` and steps past it.
inline char32_t nextCodePoint(std::u16string_view text, size_t& index) {
    const char32_t unit = text[index++];
    if (isHighSurrogate(unit) && index < text.size() && isLowSurrogate(text[index]))
        return 0x10000 + ((unit - 0xD800) << 10) + (text[index++] - 0xDC00);
    return isHighSurrogate(unit) || isLowSurrogate(unit) ? kReplacementCharacter : unit;
}

/// The same for UTF-8, as toUtf16 reads it.
char32_t nextCodePoint(std::string_view utf8, size_t& index);

constexpr bool isAsciiLetter(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr bool isAsciiDigit(char32_t c) {
    return c >= '0' && c <= '9';
}
constexpr bool isAsciiBlank(char32_t c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

constexpr bool isBlank(char32_t c) {
    return isAsciiBlank(c) || c == kNoBreakSpace || c == kIdeographicSpace || (c >= 0x2000 && c <= 0x200B) ||
           c == kByteOrderMark;
}

/// Characters that have no business in a chapter's text.
constexpr bool isControl(char32_t c) {
    return (c < 0x20 && !isAsciiBlank(c)) || (c >= 0x7F && c < 0xA0) || c == kByteOrderMark || c == kPictureCharacter ||
           c == 0xFFFE || c == 0xFFFF;
}

/// Ideographs, kana, and the punctuation and letter forms that fill a square.
constexpr bool isWide(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE6F) ||
           (c >= 0xFF01 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFF);
}

bool hasWideText(std::u16string_view text);
std::u16string_view trimmed(std::u16string_view text);

/// Trimmed, without control characters, and with every run of blanks turned into one space.
std::u16string simplified(std::u16string_view text);
std::string simplified(std::string_view utf8);

} // namespace eko
