#include "engine/formats/Charset.h"

#include "engine/util/Owned.h"
#include "engine/util/Unicode.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <uchardet/uchardet.h>

namespace eko {
namespace {

constexpr size_t kSampleSize = 8192;
// Enough for the indent of a paragraph, so that the rest of its line need not be decoded to see how it begins.
constexpr size_t kPeekSize = 32;
constexpr const char* kNativeUtf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

unsigned byteAt(std::string_view bytes, size_t index) {
    return static_cast<unsigned char>(bytes[index]);
}

// Where the first character that is neither blank nor a control begins; the end when there is none.
size_t firstKeptUnit(std::u16string_view text) {
    return std::find_if(text.begin(), text.end(), [](char16_t unit) { return !isBlank(unit) && !isControl(unit); }) -
           text.begin();
}

bool looksLikeUtf8(std::string_view sample) {
    // Other charsets form valid sequences by chance, but never this many for each invalid one.
    constexpr size_t kSoundPerDamaged = 4;
    size_t sound = 0;
    size_t damaged = 0;
    for (const char16_t unit : toUtf16(sample)) {
        if (unit == kReplacementCharacter)
            ++damaged;
        else if (unit > 0x7F)
            ++sound;
    }
    // A replacement character that the file spells out is no damage.
    for (size_t at = 0; (at = sample.find("\xEF\xBF\xBD", at)) != std::string_view::npos && damaged > 0; ++at)
        --damaged;
    return sound >= damaged * kSoundPerDamaged;
}

size_t countCommonCharacters(std::string_view sample, Charset charset) {
    constexpr std::u16string_view kCommon = u"，。的一是不了人我在有他之第章也曰";
    const std::u16string text = Decoder(charset).decode(sample);
    return std::count_if(text.begin(), text.end(), [&](char16_t c) { return kCommon.find(c) != kCommon.npos; });
}

Charset guessByStatistics(std::string_view sample) {
    const Owned<uchardet, uchardet_delete> detector(uchardet_new());
    uchardet_handle_data(detector.get(), sample.data(), sample.size());
    uchardet_data_end(detector.get());
    const std::string_view name = uchardet_get_charset(detector.get());
    if (name == "BIG5")
        return Charset::Big5;

    // Accented letters stand alone between ASCII ones; Chinese comes in runs.
    const size_t highBytes = std::count_if(sample.begin(), sample.end(), [](char c) { return c & 0x80; });
    size_t runs = 0;
    for (size_t index = 0; index < sample.size(); ++index)
        runs += sample[index] & 0x80 && (index == 0 || !(sample[index - 1] & 0x80));
    return name != "GB18030" && 2 * highBytes < 3 * runs ? Charset::Windows1252 : Charset::Gb18030;
}

} // namespace

Charset detectCharset(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE"))
        return Charset::Utf16LittleEndian;
    if (bytes.starts_with("\xFE\xFF"))
        return Charset::Utf16BigEndian;
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return Charset::Utf8;

    const auto firstHigh = std::find_if(bytes.begin(), bytes.end(), [](char c) { return c & 0x80; });
    std::string_view sample = bytes.substr(firstHigh - bytes.begin(), kSampleSize);
    if (sample.size() == kSampleSize)
        sample = sample.substr(0, Decoder(Charset::Utf8).wholeCharacters(sample));
    if (looksLikeUtf8(sample))
        return Charset::Utf8;

    // Counting comes first because, unlike the detector, it does not give up on a charset at one damaged byte.
    const size_t asGb18030 = countCommonCharacters(sample, Charset::Gb18030);
    const size_t asBig5 = countCommonCharacters(sample, Charset::Big5);
    if (asGb18030 != asBig5)
        return asBig5 > asGb18030 ? Charset::Big5 : Charset::Gb18030;
    return guessByStatistics(sample);
}

std::string decodeToUtf8(std::string_view bytes) {
    const std::u16string text = Decoder(detectCharset(bytes)).decode(bytes);
    return toUtf8(std::u16string_view(text).substr(text.starts_with(kByteOrderMark) ? 1 : 0));
}

Decoder::Decoder(Charset charset) : m_charset(charset) {
    if (charset == Charset::Utf8 || isUtf16())
        return;
    const char* name = charset == Charset::Gb18030 ? "GB18030" : charset == Charset::Big5 ? "BIG5" : "WINDOWS-1252";
    const iconv_t converter = iconv_open(kNativeUtf16, name);
    if (converter != reinterpret_cast<iconv_t>(-1))
        m_converter = converter;
}

Decoder::~Decoder() {
    if (m_converter)
        iconv_close(m_converter);
}

char16_t Decoder::unitAt(std::string_view bytes, size_t index) const {
    const size_t high = m_charset == Charset::Utf16BigEndian ? 0 : 1;
    return static_cast<char16_t>(byteAt(bytes, index + high) << 8 | byteAt(bytes, index + 1 - high));
}

std::u16string Decoder::decode(std::string_view bytes) {
    std::u16string text;
    if (isUtf16()) {
        std::u16string units(bytes.size() / 2, 0);
        for (size_t index = 0; index < units.size(); ++index)
            units[index] = unitAt(bytes, 2 * index);

        // Halves of surrogate pairs go no further than this.
        for (size_t index = 0; index < units.size();)
            appendCodePoint(text, nextCodePoint(units, index));
        return text;
    }
    if (!m_converter)
        return toUtf16(bytes);

    // No sequence gives more units than it has bytes.
    text.resize(bytes.size());
    size_t written = 0;
    while (!bytes.empty()) {
        char* input = const_cast<char*>(bytes.data());
        char* output = reinterpret_cast<char*>(text.data() + written);
        size_t inputLeft = bytes.size();
        size_t outputLeft = 2 * (text.size() - written);
        iconv(m_converter, &input, &inputLeft, &output, &outputLeft);
        written = text.size() - outputLeft / 2;
        bytes.remove_prefix(bytes.size() - inputLeft);
        if (!bytes.empty()) {
            text[written++] = kReplacementCharacter;
            bytes.remove_prefix(damagedLength(bytes));
        }
    }
    text.resize(written);
    return text;
}

/// A stray byte or half of a pair? Guessing wrong would garble the rest of the paragraph, so this looks which of the
/// two leaves more everyday characters behind it.
size_t Decoder::damagedLength(std::string_view bytes) const {
    constexpr size_t kLookAhead = 48;
    constexpr unsigned kFirstTrailByte = 0x40;
    if (m_charset == Charset::Windows1252 || bytes.size() < 2 || byteAt(bytes, 1) < kFirstTrailByte)
        return 1;

    const auto countEveryday = [&](size_t index) {
        int count = 0;
        while (index + 1 < std::min(bytes.size(), kLookAhead)) {
            const unsigned lead = byteAt(bytes, index);
            const bool isEveryday = m_charset == Charset::Big5
                                        ? lead >= 0xA1 && lead <= 0xC6
                                        : (lead >= 0xA1 && lead <= 0xA3) || (lead >= 0xB0 && lead <= 0xD7);
            if (lead >= 0x80)
                count += isEveryday && byteAt(bytes, index + 1) >= kFirstTrailByte ? 1 : -1;
            index += lead < 0x80 ? 1 : 2;
        }
        return count;
    };
    const int lead = countEveryday(2) - countEveryday(1);
    return lead > 0 || (lead == 0 && byteAt(bytes, 1) >= 0x80) ? 2 : 1;
}

std::optional<char32_t> Decoder::firstCharacter(std::string_view bytes) {
    // UTF-8 is read a character at a time, as decoding reads it.
    if (!m_converter && !isUtf16()) {
        for (size_t index = 0; index < bytes.size();) {
            if (const char32_t c = nextCodePoint(bytes, index); !isBlank(c) && !isControl(c))
                return c;
        }
        return std::nullopt;
    }

    // What decodes from the start of the bytes is what decoding all of them gives there, until a damaged character,
    // which may have been cut short: a replacement character that the cut may have made means decoding the rest too.
    const std::string_view start = bytes.substr(0, wholeCharacters(bytes.substr(0, kPeekSize)));
    std::u16string text = decode(start);
    size_t index = firstKeptUnit(text);
    const bool isCertain =
        start.size() == bytes.size() || (index < text.size() && text[index] != kReplacementCharacter);
    if (!isCertain) {
        text = decode(bytes);
        index = firstKeptUnit(text);
    }
    if (index == text.size())
        return std::nullopt;
    return nextCodePoint(text, index);
}

size_t Decoder::lineLength(std::string_view bytes) const {
    if (!isUtf16()) {
        // Eight bytes at a time, since most of a book's time in splitting goes to looking for its line ends.
        constexpr uint64_t kEachByte = 0x0101010101010101;
        constexpr uint64_t kHighBits = 0x8080808080808080;
        const auto hasZeroByte = [](uint64_t word) { return (word - kEachByte) & ~word & kHighBits; };
        size_t index = 0;
        for (; index + sizeof(uint64_t) <= bytes.size(); index += sizeof(uint64_t)) {
            uint64_t word = 0;
            std::memcpy(&word, bytes.data() + index, sizeof word);
            if (hasZeroByte(word ^ kEachByte * '\n') || hasZeroByte(word ^ kEachByte * '\r'))
                break;
        }
        const auto end =
            std::find_if(bytes.begin() + index, bytes.end(), [](char c) { return c == '\n' || c == '\r'; });
        return end == bytes.end() ? std::string_view::npos : end - bytes.begin() + 1;
    }
    for (size_t index = 0; index + 1 < bytes.size(); index += 2) {
        if (const char16_t unit = unitAt(bytes, index); unit == '\n' || unit == '\r')
            return index + 2;
    }
    return std::string_view::npos;
}

size_t Decoder::wholeCharacters(std::string_view bytes) const {
    if (isUtf16()) {
        const size_t even = bytes.size() / 2 * 2;
        return even >= 2 && isHighSurrogate(unitAt(bytes, even - 2)) ? even - 2 : even;
    }
    size_t index = 0;
    while (index < bytes.size()) {
        const unsigned lead = byteAt(bytes, index);
        size_t length = 1;
        if (m_charset == Charset::Utf8)
            length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        else if (m_charset != Charset::Windows1252 && lead > 0x80)
            length = index + 1 < bytes.size() && isAsciiDigit(bytes[index + 1]) ? 4 : 2;
        if (index + length > bytes.size())
            break;
        index += length;
    }
    return index;
}

} // namespace eko
