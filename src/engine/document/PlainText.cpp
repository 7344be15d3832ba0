/*
 * Prepares plain or lightly marked-up UTF-16 text and cuts it into the blocks of a Document. The
 * passes are separate: one drops tags and decodes entities, one rejoins lines wrapped at a fixed
 * width, and one adds a heading and a paragraph per line. The last two consume their input through
 * takeLine, which shortens the caller's view until nothing is left. No state is kept between
 * calls.
 */
#include "engine/document/PlainText.h"

#include "engine/util/Strings.h"
#include "engine/util/Unicode.h"

#include <algorithm>
#include <libxml/HTMLparser.h>

namespace eko {
namespace {

constexpr size_t kMaxTagLength = 1024;
constexpr size_t kMaxEntityLength = 10;
constexpr size_t kMinWrappedLine = 50;
constexpr size_t kMaxWrappedLine = 100;

bool isNameCharacter(char16_t c) {
    return isAsciiLetter(c) || isAsciiDigit(c) || c == '-' || c == ':' || c == '_';
}

struct Tag {
    size_t length = 0;
    bool separatesParagraphs = false;
};

/// The tag at the start of the text: a well-formed one, or the beginning of one that the end of the text cuts off.
std::optional<Tag> readTag(std::u16string_view text) {
    // Only a text that fits the window whole can end inside a tag. A longer one without a closing
    // bracket in its first 1024 units is no tag and stays as text.
    const bool reachesEnd = text.size() <= kMaxTagLength;
    text = text.substr(0, kMaxTagLength);
    const std::optional<Tag> cutOff = reachesEnd ? std::optional(Tag{text.size(), false}) : std::nullopt;

    const size_t nameStart = text.starts_with(u"</") ? 2 : 1;
    if (nameStart == text.size())
        return cutOff;
    // Keeps "a < b" as text, since a letter must follow the bracket or its slash.
    if (!isAsciiLetter(text[nameStart]))
        return std::nullopt;

    size_t index = std::find_if_not(text.begin() + nameStart, text.end(), isNameCharacter) - text.begin();
    const std::string name = lowerCased(toUtf8(text.substr(nameStart, index - nameStart)));
    bool inBareValue = false;
    for (; index < text.size(); ++index) {
        const char16_t c = text[index];
        if (c == '>')
            return Tag{index + 1, name == "p" || name == "br"};
        // Jumps to the closing quote, so that a bracket inside a value does not end the tag: <a
        // title="x>y"> has length 15.
        if (inBareValue && (c == '"' || c == '\'')) {
            index = text.find(c, index + 1);
            if (index == std::u16string_view::npos)
                return cutOff;
            inBareValue = false;
        } else if (c == '=' || isAsciiBlank(c)) {
            // A blank ends a bare value unless it directly follows the equals sign, so a quote
            // after "a= " still opens a value.
            inBareValue = c == '=' || (inBareValue && text[index - 1] == '=');
        } else if (c == '<' || c > 0x7F || !(inBareValue || isNameCharacter(c) || c == '/')) {
            return std::nullopt;
        }
    }
    return cutOff;
}

/// Appends the entity at the start of the text and returns its length; 0 when there is none.
size_t appendEntity(std::u16string& result, std::u16string_view text) {
    // The limit includes the ampersand and the semicolon, which leaves at most seven decimal or
    // six hexadecimal digits, and these fit an int.
    const size_t semicolon = text.substr(0, kMaxEntityLength).find(u';');
    if (semicolon == std::u16string_view::npos)
        return 0;

    const std::string name = toUtf8(text.substr(1, semicolon - 1));
    int codePoint = 0;
    if (name.starts_with('#')) {
        const bool isHex = name.starts_with("#x") || name.starts_with("#X");
        const std::string digits = name.substr(isHex ? 2 : 1);
        if (digits.find_first_not_of(isHex ? "0123456789abcdefABCDEF" : "0123456789") == std::string::npos)
            codePoint = toInt(digits, 0, isHex ? 16 : 10);
    } else if (const htmlEntityDesc* entity = htmlEntityLookup(reinterpret_cast<const xmlChar*>(name.c_str()))) {
        codePoint = static_cast<int>(entity->value);
    }
    // Nothing has been appended yet, so the caller can copy the ampersand as ordinary text; "&#0;"
    // ends here too.
    if (codePoint <= 0)
        return 0;
    appendCodePoint(result, codePoint);
    return semicolon + 1;
}

void addParagraph(Document& document, Block block, std::u16string_view text) {
    if (text.empty())
        return;
    block.start = document.length();
    for (const char16_t unit : text) {
        if (isControl(unit))
            continue;
        // Asked before the unit is appended, so the unit that no longer fits opens the next block.
        // That block keeps only the kind; its other fields return to their defaults.
        if (document.isFull(block, unit)) {
            document.addBlock(block);
            block = {.kind = block.kind, .start = document.length()};
        }
        document.text += isAsciiBlank(unit) ? u' ' : unit;
    }
    document.addBlock(std::move(block));
}

} // namespace

// The result is a view into the caller's storage. "a\r\nb" gives "a" and leaves "b"; a line end
// that closes the text yields no further empty line in a loop that stops on empty.
std::u16string_view takeLine(std::u16string_view& text) {
    const auto end = std::find_if(text.begin(), text.end(), [](char16_t c) { return c == '\n' || c == '\r'; });
    const std::u16string_view line = text.substr(0, end - text.begin());
    text.remove_prefix(line.size());
    text.remove_prefix(text.starts_with(u"\r\n") ? 2 : std::min<size_t>(1, text.size()));
    return line;
}

Document documentFromText(std::u16string_view title, std::u16string_view text) {
    Document document;
    document.text.reserve(title.size() + text.size() + 2);

    Block heading;
    heading.kind = Block::Kind::ChapterTitle;
    document.setStyle({.bold = true, .heading = true});
    addParagraph(document, heading, simplified(title));

    Block paragraph;
    paragraph.indent = std::nullopt;
    paragraph.hasParagraphGap = true;
    document.setStyle({});
    // A blank line is trimmed to nothing, and addParagraph then adds no block for it.
    while (!text.empty())
        addParagraph(document, paragraph, trimmed(takeLine(text)));
    return document;
}

std::u16string withoutMarkup(std::u16string_view text) {
    std::u16string result;
    result.reserve(text.size());
    while (!text.empty()) {
        size_t used = 0;
        if (text.front() == '&') {
            used = appendEntity(result, text);
        } else if (const std::optional<Tag> tag = text.front() == '<' ? readTag(text) : std::nullopt) {
            used = tag->length;
            if (tag->separatesParagraphs)
                result += u'\n';
        }
        // Copies one unit when nothing was recognised, so every round advances. Decoded characters
        // go straight to the result and are not read again: "&lt;p&gt;" stays as "<p>".
        if (used == 0)
            result += text[used++];
        text.remove_prefix(used);
    }
    return result;
}

std::u16string unwrapped(std::u16string_view text) {
    std::u16string result;
    bool hasText = false;
    bool hasBlankLines = false;
    bool previousWasFull = false;
    for (std::u16string_view rest = text; !rest.empty();) {
        const std::u16string_view line = takeLine(rest);
        if (line.size() > kMaxWrappedLine || hasWideText(line))
            return std::u16string(text);

        const std::u16string_view content = trimmed(line);
        hasBlankLines |= content.empty() && hasText;
        hasText |= !content.empty();
        // A line is joined to the one before when that had at least 50 units and this one is
        // neither blank nor indented. The test for content comes first because front() needs a
        // line that is not empty.
        result += previousWasFull && !content.empty() && !isBlank(line.front()) ? u' ' : u'\n';
        result += content;
        previousWasFull = content.size() >= kMinWrappedLine;
    }
    // Without a blank line after some text nothing shows where paragraphs end, so the joined
    // version is discarded.
    return hasBlankLines ? result : std::u16string(text);
}

} // namespace eko
