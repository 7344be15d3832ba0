/*
 * Converts between UTF-8 and UTF-16 and tidies blanks, replacing damaged input rather than failing
 * on it. Decoding moves the index on by at least one byte per call, so the loops end on any input.
 * The byte decoder may still hand on surrogates and values above 0x10FFFF; its callers turn those
 * into the replacement character. Tidying works on UTF-16 units, with a short way for pure ASCII.
 */
#include "engine/util/Unicode.h"

#include <algorithm>

namespace eko {
namespace {

bool isContinuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

char32_t nextUtf8(std::string_view bytes, size_t& index) {
    const auto lead = static_cast<unsigned char>(bytes[index++]);
    if (lead < 0x80)
        return lead;

    // A length of 0 marks a byte that cannot start a character: a continuation byte, 0xC0, 0xC1,
    // or 0xF8 and above. It cannot equal `read`, which starts at 1, so such a byte ends as
    // damaged.
    const int length = lead >= 0xF8 ? 0 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    // Keeps the payload bits of the lead: E2 82 AC gives 2, then 0x82, then 0x20AC.
    char32_t codePoint = lead & (0x7F >> length);
    int read = 1;
    for (; read < length && index < bytes.size() && isContinuation(bytes[index]); ++read)
        codePoint = codePoint << 6 | (bytes[index++] & 0x3F);

    // Refuses a character spelt with more bytes than it needs: E0 80 80 decodes to 0, below the
    // 0x800 where three bytes begin.
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (read == length && codePoint >= kSmallest[length])
        return codePoint;

    // What is left of the damaged character goes with it: a byte that was overwritten, and the tail behind it.
    if (read < length && index < bytes.size() && static_cast<unsigned char>(bytes[index]) >= 0xF8)
        ++index;
    // Three is the longest tail a character has. E2 FF AC thus becomes one replacement, while in
    // E2 41 the letter A is kept.
    for (int skipped = 0; skipped < 3 && index < bytes.size() && isContinuation(bytes[index]); ++skipped)
        ++index;
    return kReplacementCharacter;
}

// Writes one or two units at `out` and gives their number.
size_t writeCodePoint(char16_t* out, char32_t codePoint) {
    if (codePoint > 0x10FFFF || isHighSurrogate(codePoint) || isLowSurrogate(codePoint)) {
        out[0] = kReplacementCharacter;
        return 1;
    }
    if (codePoint < 0x10000) {
        out[0] = static_cast<char16_t>(codePoint);
        return 1;
    }
    out[0] = static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10));
    // The low ten bits of 0x10000 are zero, so nothing need be subtracted here: 0x1F600 gives D83D
    // DE00.
    out[1] = static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
    return 2;
}

} // namespace

char32_t nextCodePoint(std::string_view utf8, size_t& index) {
    const char32_t codePoint = nextUtf8(utf8, index);
    const bool isCharacter = codePoint <= 0x10FFFF && !isHighSurrogate(codePoint) && !isLowSurrogate(codePoint);
    return isCharacter ? codePoint : kReplacementCharacter;
}

void appendCodePoint(std::u16string& text, char32_t codePoint) {
    char16_t units[2];
    text.append(units, writeCodePoint(units, codePoint));
}

std::u16string toUtf16(std::string_view utf8) {
    // Written in place: no sequence gives more units than it has bytes.
    std::u16string text(utf8.size(), u'\0');
    size_t length = 0;
    for (size_t index = 0; index < utf8.size();)
        length += writeCodePoint(text.data() + length, nextUtf8(utf8, index));
    text.resize(length);
    return text;
}

std::string toUtf8(std::u16string_view text) {
    // Written in place: a unit becomes at most three bytes, and a pair of them four.
    std::string bytes(text.size() * 3, '\0');
    size_t length = 0;
    for (size_t index = 0; index < text.size();) {
        const char32_t c = nextCodePoint(text, index);
        // The number of bytes after the lead: 0x20AC needs two and becomes E2 82 AC.
        const int tail = c < 0x80 ? 0 : c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
        constexpr unsigned kLead[] = {0x00, 0xC0, 0xE0, 0xF0};
        bytes[length++] = static_cast<char>(kLead[tail] | c >> 6 * tail);
        for (int shift = 6 * (tail - 1); shift >= 0; shift -= 6)
            bytes[length++] = static_cast<char>(0x80 | (c >> shift & 0x3F));
    }
    bytes.resize(length);
    return bytes;
}

bool hasWideText(std::u16string_view text) {
    return std::any_of(text.begin(), text.end(), isWide);
}

namespace {

template <typename Char>
std::basic_string_view<Char> trimmedUnits(std::basic_string_view<Char> text) {
    while (!text.empty() && (isBlank(text.front()) || isControl(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && (isBlank(text.back()) || isControl(text.back())))
        text.remove_suffix(1);
    return text;
}

template <typename Char>
std::basic_string<Char> simplifiedUnits(std::basic_string_view<Char> text) {
    std::basic_string<Char> result;
    result.reserve(text.size());
    // After trimming, the first unit is neither blank nor control, so `result` has a last unit by
    // the time a blank asks for it.
    for (const Char unit : trimmedUnits(text)) {
        // Tested before blanks because the byte order mark counts as both: inside a word it
        // vanishes instead of splitting the word.
        if (isControl(unit))
            continue;
        if (!isBlank(unit))
            result += unit;
        else if (result.back() != ' ')
            result += ' ';
    }
    return result;
}

} // namespace

std::u16string_view trimmed(std::u16string_view text) {
    return trimmedUnits(text);
}

std::u16string simplified(std::u16string_view text) {
    return simplifiedUnits(text);
}

// The titles of a catalogue are mostly ASCII, whose bytes are its characters.
std::string simplified(std::string_view utf8) {
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return simplifiedUnits(utf8);
    return toUtf8(simplified(toUtf16(utf8)));
}

} // namespace eko
