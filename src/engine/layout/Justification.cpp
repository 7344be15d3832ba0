/*
 * Fits a line to its width by changing the advances and gaps of its items in place. squeeze()
 * shortens a line that is too wide and stretch() widens one that is too narrow; both may stop
 * short of the width asked for. widthOf() measures the result.
 */
#include "engine/layout/Justification.h"

namespace eko {
namespace {

using Kind = Item::Kind;

// In ems.
constexpr float kComfortableSpaceStretch = 0.3f;
constexpr float kMaxSpaceStretch = 1.3f;
constexpr float kMaxSquareStretch = 0.6f;
constexpr float kMaxLetterStretch = 0.035f;

// The blank of an opening mark lies before its ink, so the ink has to move left with it. `amount`
// must not exceed the blank.
void giveUp(Item& item, float amount) {
    item.advance -= amount;
    item.blank -= amount;
    if (item.kind == Kind::Opening)
        item.shift -= amount;
}

} // namespace

// Needs at least one item. The gap behind the last one is taken off in advance.
float widthOf(std::span<const Item> line) {
    float width = -line.back().gap;
    for (const Item& item : line)
        width += item.advance + item.gap;
    return width;
}

void squeeze(std::span<Item> line, float excess) {
    // Nobody misses the empty halves at the two ends.
    for (Item* item : {&line.back(), &line.front()}) {
        if (item->kind == (item == &line.back() ? Kind::Closing : Kind::Opening)) {
            const float amount = std::min(excess, item->blank);
            giveUp(*item, amount);
            excess -= amount;
        }
    }

    // widthOf() ignores this gap, so it must not pass for room to spare.
    line.back().gap = 0;
    float spare = 0;
    for (const Item& item : line)
        spare += item.blank + (item.isSquare() ? item.gap : 0);
    if (spare <= 0 || excess <= 0)
        return;

    // All give in proportion: 10 pixels too many and 40 to spare take a quarter of each blank. At
    // a share of 1 the line may still be too wide.
    const float share = std::min(1.f, excess / spare);
    for (Item& item : line) {
        giveUp(item, item.blank * share);
        if (item.isSquare())
            item.gap *= 1 - share;
    }
}

// Classes the joint behind each item but the last, then sets one amount per class. A return before
// the final loop leaves the line unchanged, and so does a line with neither squares nor spaces.
void stretch(std::span<Item> line, float slack, float em) {
    enum Joint { Fixed, BetweenLetters, BesideSquare, AtSpace, JointCount };
    const auto jointAfter = [&](size_t index) {
        const Item& item = line[index];
        const Item& next = line[index + 1];
        if (next.kind == Kind::Mark)
            return Fixed;
        if (item.kind == Kind::Space)
            return AtSpace;
        if (item.isSquare() || next.isSquare())
            return BesideSquare;

        // The two halves of a Chinese dash are as wide as ideographs, and must touch.
        return item.advance > 0.8f * em && next.advance > 0.8f * em ? Fixed : BetweenLetters;
    };

    float count[JointCount] = {};
    for (size_t index = 0; index + 1 < line.size(); ++index)
        ++count[jointAfter(index)];

    float amount[JointCount] = {};
    if (count[BesideSquare] > 0) {
        amount[BesideSquare] = amount[AtSpace] = slack / (count[BesideSquare] + count[AtSpace]);
        if (amount[BesideSquare] > kMaxSquareStretch * em)
            return;
    } else if (count[AtSpace] > 0) {
        // A trace of letter spacing is less conspicuous than wide holes between the words.
        const float surplus = std::max(0.f, slack - count[AtSpace] * kComfortableSpaceStretch * em);
        amount[BetweenLetters] = std::min(kMaxLetterStretch * em, surplus / std::max(1.f, count[BetweenLetters]));
        amount[AtSpace] = (slack - amount[BetweenLetters] * count[BetweenLetters]) / count[AtSpace];
        if (amount[AtSpace] > kMaxSpaceStretch * em)
            return;
    }
    for (size_t index = 0; index + 1 < line.size(); ++index)
        line[index].gap += amount[jointAfter(index)];
}

} // namespace eko
