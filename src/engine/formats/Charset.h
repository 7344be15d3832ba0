#pragma once

#include <iconv.h>
#include <optional>
#include <string>
#include <string_view>

namespace eko {

enum class Charset { Utf8, Gb18030, Big5, Windows1252, Utf16LittleEndian, Utf16BigEndian };

/// Goes by the byte-order mark, else by the first few thousand bytes that are not ASCII.
Charset detectCharset(std::string_view bytes);

/// A whole file, in whatever charset it is.
std::string decodeToUtf8(std::string_view bytes);

class Decoder {
public:
    explicit Decoder(Charset charset);
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
    ~Decoder();

    /// A damaged character becomes one replacement character.
    std::u16string decode(std::string_view bytes);

    /// The first character that is neither blank nor a control, as decoding all of the bytes would give it, or none
    /// when they hold nothing else. Decodes no more than it must.
    std::optional<char32_t> firstCharacter(std::string_view bytes);

    /// The length of the first line with its line end; npos when the bytes hold no line end.
    size_t lineLength(std::string_view bytes) const;

    /// How much of the bytes, which begin with a character, can be taken without cutting one in two.
    size_t wholeCharacters(std::string_view bytes) const;

private:
    bool isUtf16() const { return m_charset == Charset::Utf16LittleEndian || m_charset == Charset::Utf16BigEndian; }
    char16_t unitAt(std::string_view bytes, size_t index) const;
    size_t damagedLength(std::string_view bytes) const;

    Charset m_charset;
    iconv_t m_converter = nullptr;
};

} // namespace eko
