/*
 * Answers questions about a finished page: what lies under a point, and which sentences the page
 * holds and where they are drawn. hitTest looks through the placed pictures and then the glyphs of
 * links. sentencesOn walks the page's text from its start, lets sentenceLength cut off one
 * sentence after another, and has addRects find the glyphs that cover it, with the help of the
 * line ends worked out by lineEnds. All of it only reads the layout, and positions are offsets
 * into the document's text.
 */
#include "engine/layout/PageQueries.h"

#include "engine/util/Unicode.h"

#include <utility>

namespace eko {
namespace {

bool isOneOf(char16_t c, std::u16string_view set) {
    return set.find(c) != std::u16string_view::npos;
}

bool isSeparator(char16_t c) {
    return isBlank(c) || c == kPictureCharacter;
}

/// A full stop also stands in numbers, after initials and after the commonest titles.
bool endsWesternSentence(std::u16string_view text, size_t stop, size_t after) {
    // The stop in "3.5" fails here because a digit follows. A wide character may follow directly,
    // as in "OK!好", but not after a full stop. The end of the text counts like a blank.
    if (after < text.size() && !isBlank(text[after]) && !(isWide(text[after]) && text[stop] != '.'))
        return false;
    if (text[stop] != '.')
        return true;

    size_t wordStart = stop;
    while (wordStart > 0 && isAsciiLetter(text[wordStart - 1]))
        --wordStart;
    const std::u16string_view word = text.substr(wordStart, stop - wordStart);
    for (const std::u16string_view title : {u"Mr", u"Mrs", u"Ms", u"Dr", u"St", u"Prof", u"vs"}) {
        if (word == title)
            return false;
    }
    // "J." is taken for an initial, while "So am I." ends. After a digit, as in "1999.", the word
    // is empty and the sentence ends too.
    return word.size() != 1 || word == u"I";
}

/// The length of the first sentence.
size_t sentenceLength(std::u16string_view text, const SentenceLimits& limits) {
    constexpr std::u16string_view kEnds = u"。！？；…";
    constexpr std::u16string_view kWesternEnds = u".!?;";
    constexpr std::u16string_view kTrailers = u"。！？；….!?”’」』）】》〉\"')]";

    const size_t longest = std::min<size_t>(text.size(), limits.longest);
    size_t afterComma = 0;
    size_t afterWord = 0;
    for (size_t index = 0; index < longest; ++index) {
        const char16_t c = text[index];
        if (c == '\n' || c == kPictureCharacter)
            return index;

        if (isOneOf(c, kEnds) || isOneOf(c, kWesternEnds)) {
            // Closing quotes and further marks go with the sentence. after can reach longest + 1,
            // which the test below turns down as too long.
            size_t after = index + 1;
            while (after < text.size() && after <= longest && isOneOf(text[after], kTrailers))
                ++after;
            // An end that comes too early is passed over, which joins short sentences: with a
            // shortest of 10, "Yes. Come in now." is one sentence of 17 characters.
            if (after <= longest && after >= limits.shortest &&
                (isOneOf(c, kEnds) || endsWesternSentence(text, index, after)))
                return after;
        } else if (isOneOf(c, u"，、：,:")) {
            afterComma = index + 1;
        } else if (c == ' ') {
            afterWord = index;
        }
    }
    if (longest == text.size() || text[longest] == '\n')
        return longest;
    // No end was found within the limit. A comma is preferred even if a space comes later; the
    // comma stays with this part, the space does not.
    if (afterComma > 0 || afterWord > 0)
        return afterComma > 0 ? afterComma : afterWord;
    // Keeps a surrogate pair whole by giving up its first half, or by taking in the second where
    // the length would otherwise be 0.
    return longest + (isLowSurrogate(text[longest]) ? (longest > 1 ? -1 : 1) : 0);
}

/// Where the characters that each line stands for end: a glyph stands for its own and for those after it that have
/// none, as the second half of a ligature.
std::vector<uint32_t> lineEnds(const Page& page, uint32_t pageEnd) {
    std::vector<uint32_t> ends(page.lines.size(), pageEnd);
    // Goes backwards so that a line without glyphs can hand on the end it got from the line below.
    // Lines that begin at 100, nowhere and 160 on a page that ends at 200 get the ends 160, 160
    // and 200.
    for (size_t index = page.lines.size(); index-- > 1;) {
        const std::vector<Glyph>& glyphs = page.lines[index].glyphs;
        ends[index - 1] = glyphs.empty() ? ends[index] : glyphs.front().offset;
    }
    return ends;
}

void addRects(Sentence& sentence, const Layout& layout, const Page& page, const std::vector<uint32_t>& ends) {
    for (size_t index = 0; index < page.lines.size(); ++index) {
        const Line& line = page.lines[index];
        if (line.glyphs.empty() || ends[index] <= sentence.start)
            continue;
        if (line.glyphs.front().offset >= sentence.end)
            break;

        std::optional<Rect> rect;
        uint32_t nextOffset = ends[index];
        uint32_t seen = ends[index];
        // Backwards, the offset seen last tells where a glyph's characters end. With offsets 5, 7,
        // 7 and a line end of 9, both glyphs at 7 cover 7 and 8, and the one at 5 covers 5 and 6.
        for (auto glyph = line.glyphs.rbegin(); glyph != line.glyphs.rend(); ++glyph) {
            if (glyph->offset < seen)
                nextOffset = std::exchange(seen, glyph->offset);
            if (glyph->offset < sentence.end && std::max(nextOffset, glyph->offset + 1) > sentence.start)
                rect = layout.rectOf(*glyph, line).united(rect.value_or(layout.rectOf(*glyph, line)));
        }
        if (rect)
            sentence.rects.push_back(*rect);
    }
}

} // namespace

// The page must exist. The pointers in the result lead into the layout's document and last no
// longer than it does.
std::optional<Hit> hitTest(const Layout& layout, int page, float x, float y) {
    const Document& document = *layout.document;
    const auto linkAt = [&](int index) { return index < 0 ? nullptr : &document.links[index]; };

    for (const PlacedPicture& placed : layout.pages[page].pictures) {
        if (placed.rect.contains(x, y))
            return Hit{placed.rect, &document.pictures[placed.picture], linkAt(placed.link)};
    }
    for (const Line& line : layout.pages[page].lines) {
        for (const Glyph& glyph : line.glyphs) {
            const int link = layout.looks[glyph.look].style.link;
            if (link >= 0 && layout.rectOf(glyph, line).contains(x, y))
                return Hit{layout.rectOf(glyph, line), nullptr, linkAt(link)};
        }
    }
    return std::nullopt;
}

std::vector<Sentence> sentencesOn(const Layout& layout, int page, const SentenceLimits& limits) {
    const bool isLast = page + 1 == static_cast<int>(layout.pages.size());
    const uint32_t pageEnd = isLast ? layout.document->length() : layout.pages[page + 1].start;
    // Cutting the text here is what ends the last sentence at the page's edge.
    const std::u16string_view text = std::u16string_view(layout.document->text).substr(0, pageEnd);

    const std::vector<uint32_t> ends = lineEnds(layout.pages[page], pageEnd);
    std::vector<Sentence> sentences;
    for (uint32_t start = layout.pages[page].start; start < pageEnd;) {
        if (isSeparator(text[start])) {
            ++start;
            continue;
        }
        Sentence& sentence = sentences.emplace_back();
        sentence.start = start;
        // limits.longest must be at least 1, since a length of 0 would leave start where it is.
        start += static_cast<uint32_t>(sentenceLength(text.substr(start), limits));
        // Stops at the sentence's first character at the latest, which was found above to be no
        // separator.
        for (sentence.end = start; isSeparator(text[sentence.end - 1]);)
            --sentence.end;

        sentence.text = text.substr(sentence.start, sentence.end - sentence.start);
        // Only the text loses its soft hyphens. start and end still count them, so an index into
        // the text is not a distance from start.
        std::erase(sentence.text, kSoftHyphen);
        addRects(sentence, layout, layout.pages[page], ends);
    }
    return sentences;
}

} // namespace eko
