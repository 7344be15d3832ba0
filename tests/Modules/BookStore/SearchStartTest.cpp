/*
 * Checks three parts of the store's search: how recommended titles are packed into rows, which
 * edits the search field accepts, and how the list of past words is kept. The first two run
 * through tables of cases, and the third follows one history through several additions. Row
 * packing is given measured widths, so it needs no screen.
 */
#include "Modules/BookStore/PLVSearchBarView.h"
#include "Modules/BookStore/Search/PLVHistorySearchVC.h"
#include "Modules/BookStore/Search/PLVTopRecommendController.h"

#include <gtest/gtest.h>

namespace pelio {
namespace {

// The reply positions of each row's titles.
QList<QList<int>> positions(const QList<PLVTopRecmOrderLine>& lines) {
    QList<QList<int>> rows;
    for (const PLVTopRecmOrderLine& line : lines) {
        QList<int> row;
        for (const PLVTopRecmItemEx& item : line.itemArray)
            row.append(item.index);
        rows.append(row);
    }
    return rows;
}

TEST(SearchTitles, FillTheFullestThreeRowsInReplyOrder) {
    // A 320-point screen leaves 294 points for a row.
    constexpr int kRow = 294;
    struct Case {
        const char* what;
        QList<int> widths;
        QList<QList<int>> rows;
    };
    // Worked with 294 points a row: in the third case 250 leaves 44, each 200 leaves 94 and 150
    // leaves 144, and no two fit together, so 250 comes first. In the last case 150 + 140 and 200
    // + 90 both make 290.
    const QList<Case> cases{
        {"a title wider than a row is left out", {295, 294}, {{1}}},
        {"equal widths: the later title is placed first, rows still read in reply order",
         {100, 100, 100, 100},
         {{0, 1}, {2, 3}}},
        {"of four rows the three with the least room left stay", {200, 200, 200, 150, 250}, {{4}, {0}, {1}}},
        {"a narrow title goes where it leaves the least room", {150, 200, 90, 140}, {{0, 3}, {1, 2}}},
    };
    for (const Case& each : cases) {
        QList<PLVTopRecmItemEx> items;
        // The index records the place in the reply, which lets positions tell the titles apart
        // after they have been rearranged.
        for (qsizetype i = 0; i < each.widths.size(); ++i)
            items.append({.index = static_cast<int>(i), .measureWidth = each.widths[i]});
        EXPECT_EQ(positions(orderTopRecommendLines(items, kRow)), each.rows) << each.what;
    }
    EXPECT_TRUE(orderTopRecommendLines({}, kRow).isEmpty());
}

TEST(StoreSearchBar, TakesNoMoreThan109CharactersButAlwaysALineBreak) {
    PLVSearchBarView bar(QRectF(5, 25, 310, 45));
    TextField& field = *bar.textField();
    struct Case {
        const char* what;
        qsizetype length;
        TextChange change;
        bool accepted;
    };
    // At 109 characters one more is refused, but replacing the last keeps the length at 109 - 1 +
    // 1 = 109 and passes.
    const QList<Case> cases{
        {"typing at the end of 108", 108, {.start = 108, .replacement = "x"}, true},
        {"typing at the end of 109", 109, {.start = 109, .replacement = "x"}, false},
        {"pasting past the end of 120", 120, {.start = 120, .replacement = "xy"}, false},
        {"deleting inside 109", 109, {.start = 50, .length = 1}, true},
        {"replacing before the limit of 109", 109, {.start = 108, .length = 1, .replacement = "y"}, true},
        {"a line break at the end of 109", 109, {.start = 109, .replacement = "\n"}, true},
    };
    for (const Case& each : cases) {
        field.setText(QString(each.length, u'a'));
        EXPECT_EQ(field.shouldChange(each.change), each.accepted) << each.what;
    }
}

TEST(SearchHistoryWords, KeepNineDistinctWordsNewestFirst) {
    // The history is reached through static functions and outlives the test, so it is emptied
    // before and after.
    SearchHistory::clear();
    for (int i = 1; i <= 9; ++i)
        SearchHistory::add(QString("w%1").arg(i));
    ASSERT_EQ(SearchHistory::words().size(), 9);

    // The word is already third, after w9 and w8, so it moves to the front and the number of words
    // stays the same.
    SearchHistory::add("w7");
    EXPECT_EQ(SearchHistory::words().mid(0, 4), (QStringList{"w7", "w9", "w8", "w6"}));
    EXPECT_EQ(SearchHistory::words().size(), 9);

    // Words are compared with regard to case, so this is a tenth word, and the oldest, w1, drops
    // out.
    SearchHistory::add("W7");
    EXPECT_EQ(SearchHistory::words().mid(0, 2), (QStringList{"W7", "w7"}));
    EXPECT_EQ(SearchHistory::words().size(), 9);
    EXPECT_FALSE(SearchHistory::words().contains("w1"));

    SearchHistory::clear();
    EXPECT_TRUE(SearchHistory::words().isEmpty());
}

} // namespace
} // namespace pelio
