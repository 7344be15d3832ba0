/*
 * Cuts a paragraph's items into lines, one at a time and without looking ahead to later lines.
 * nextLine asks findBreak for the best permitted break and falls back on forceBreak when there is
 * none. findBreak weighs squeezing the line, ending it after a phrase, and splitting a word by
 * hyphenate, which is tried when isTooLoose finds the line stretched too far. The calls share
 * m_start, the first item of the next line, and m_hyphensInARow. Only nextLine changes them, once
 * the break is settled.
 */
#include "engine/layout/LineBreaker.h"

#include "engine/layout/Hyphenator.h"
#include "engine/util/Strings.h"
#include "engine/util/Unicode.h"

namespace eko {
namespace {

using Kind = Item::Kind;

/// For the rounding of sums.
constexpr float kTolerance = 0.05f;
constexpr float kShortestPhraseLine = 0.3f;
constexpr size_t kShortestHyphenatedWord = 5;
constexpr size_t kLongestHyphenatedWord = 48;

} // namespace

// Needs isDone() to be false, since the search reads m_items[m_start] without a check.
LineBreaker::Result LineBreaker::nextLine(float width) {
    Candidate chosen = findBreak(width);
    if (chosen.end == 0)
        chosen = forceBreak(width);

    size_t visibleEnd = chosen.end;
    // Stops at one item, so that a line of spaces alone still has something in its span.
    while (visibleEnd > m_start + 1 && m_items[visibleEnd - 1].kind == Kind::Space)
        --visibleEnd;

    const Result line{{&m_items[m_start], visibleEnd - m_start}, chosen.needsHyphen};
    m_hyphensInARow = chosen.needsHyphen ? m_hyphensInARow + 1 : 0;
    // The spaces cut off above still belong to this line, or the next one would begin with them.
    m_start = chosen.end;
    return line;
}

LineBreaker::Candidate LineBreaker::findBreak(float width) const {
    Candidate best;
    Candidate afterPhrase;
    float pen = 0;
    float spare = 0; // how much of the pen's way can be given up
    float natural = 0;
    float tightest = 0;
    Kind lastVisible = Kind::Space;

    size_t index = m_start;
    for (; index < m_items.size(); ++index) {
        const Item& item = m_items[index];
        // Spaces skip this test, so those at the end of a line may hang over its edge. natural and
        // tightest reach to the last visible item, without the gap after it.
        if (item.kind != Kind::Space) {
            natural = pen + item.advance;
            tightest = natural - (m_options.maySqueeze ? spare + item.blank : 0);
            lastVisible = item.kind;
            if (tightest > width + kTolerance)
                break;
        }
        pen += item.advance + item.gap;
        spare += item.blank + (item.isSquare() ? item.gap : 0);

        const bool isLast = index + 1 == m_items.size();
        if (item.breakAfter == Item::Break::None && !isLast)
            continue;

        const bool needsHyphen = !isLast && item.breakAfter == Item::Break::WithHyphen;
        const Candidate candidate{index + 1, natural + (needsHyphen ? hyphenWidth(item) : 0), needsHyphen};
        if (candidate.width > width + kTolerance) {
            // Squeezing is for a mark that may not start the next line and for the end of a word, and only when it
            // disturbs the line less than stretching would.
            const bool endsWithMark = lastVisible == Kind::Closing;
            const float excess = candidate.width - width - (endsWithMark ? item.blank : 0);
            // With 300 pixels to fill, a best break at 285 and a word that ends at 310, squeezing
            // by 10 disturbs less than stretching by 15, so the word stays. With the best break at
            // 292 it would not.
            if (!needsHyphen && (endsWithMark || lastVisible == Kind::Letter) && excess < width - best.width)
                return candidate;
            break;
        }
        if (isLast)
            return candidate;
        best = candidate;
        if (item.kind == Kind::Space)
            afterPhrase = candidate;
    }

    if (m_options.prefersSpaces && afterPhrase.width >= kShortestPhraseLine * width)
        return afterPhrase;
    // index is within m_items here: at the last item the loop either returns or breaks, so it
    // never runs out. It names the item that was too much.
    if (m_options.hyphenator && m_items[index].kind == Kind::Letter && isTooLoose(best, width)) {
        if (const Candidate split = hyphenate(std::max(best.end, m_start), width); split.end > best.end)
            return split;
    }
    return best;
}

bool LineBreaker::isTooLoose(const Candidate& candidate, float width) const {
    // In ems for each space. A ladder of hyphens is uglier than a loose line, up to a point.
    const float tolerated = m_hyphensInARow >= 2 ? 0.6f : 0.22f;
    // The last item is left out, as nothing after it can be stretched. Without a candidate the
    // gaps are 0 and a line of any width counts as too loose.
    float gaps = 0;
    for (size_t index = m_start; index + 1 < candidate.end; ++index)
        gaps += m_items[index].kind == Kind::Space ? 1 : m_items[index].isSquare() ? 0.7f : 0;
    // At 20 pixels, five spaces tolerate 5 * 0.22 * 20 = 22 pixels, and 60 after two hyphens in a
    // row.
    return width - candidate.width > gaps * tolerated * m_layout.looks[m_items[m_start].look].size;
}

/// Splits the first word from `from` on as late as the width allows.
LineBreaker::Candidate LineBreaker::hyphenate(size_t from, float width) const {
    const auto characterAt = [&](size_t index) { return m_layout.document->text[m_items[index].offset]; };
    const auto isLetterAt = [&](size_t index) {
        return index < m_items.size() && m_items[index].kind == Kind::Letter && isAsciiLetter(characterAt(index));
    };

    // A quote or a bracket may stand before it.
    const size_t first = isLetterAt(from) ? from : from + 1;
    std::string word;
    // Reads one letter past the limit, which tells a word that is too long from one of just that
    // length.
    while (isLetterAt(first + word.size()) && word.size() <= kLongestHyphenatedWord)
        word += static_cast<char>(characterAt(first + word.size()));
    if (word.size() < kShortestHyphenatedWord || word.size() > kLongestHyphenatedWord)
        return {};

    // A hyphen would change an address.
    const auto joinsAddress = [&](size_t index, size_t beyond) {
        // The letter beyond is checked first, because at the end of the paragraph there may be no
        // item at index to read. In "either/neither" both words stay whole.
        return isLetterAt(beyond) && std::u16string_view(u"./@_").find(characterAt(index)) != std::u16string_view::npos;
    };
    const size_t end = first + word.size();
    if (joinsAddress(end, end + 1) ||
        (first > 1 && (joinsAddress(first - 1, first - 2) || characterAt(first - 1) == '/')))
        return {};

    // Neither code nor abbreviations follow the patterns.
    const std::string lowerCase = lowerCased(word);
    // Capitals after the first letter rule a word out: "Window" may be split, "HTTPS" may not.
    if (m_layout.looks[m_items[first].look].style.monospace || word.substr(1) != lowerCase.substr(1))
        return {};

    Candidate best;
    float pen = 0;
    float spare = 0;
    size_t index = m_start;
    // The lengths must ascend, as index and pen only move forward. A length serves as a number of
    // items because the word was gathered with one item to a letter.
    for (const size_t length : m_options.hyphenator->breaksIn(lowerCase)) {
        for (; index < first + length; ++index) {
            pen += m_items[index].advance + m_items[index].gap;
            spare += m_options.maySqueeze ? m_items[index].blank : 0;
        }
        const float needed = pen + hyphenWidth(m_items[index - 1]);
        if (needed - spare <= width)
            best = {index, needed, true};
    }
    return best;
}

LineBreaker::Candidate LineBreaker::forceBreak(float width) const {
    size_t end = m_start + 1;
    float pen = m_items[m_start].advance + m_items[m_start].gap;
    for (; end < m_items.size(); ++end) {
        const Item& item = m_items[end];
        // A mark goes with its base even past the edge, or it would begin the next line alone.
        if (item.kind != Kind::Mark && pen + item.advance > width + kTolerance)
            break;
        pen += item.advance + item.gap;
    }
    return {end, pen, false};
}

float LineBreaker::hyphenWidth(const Item& item) const {
    const Look& look = m_layout.looks[item.look];
    return look.face ? look.face->advanceOf(look.face->glyphFor(U'-')) * look.size : 0;
}

} // namespace eko
