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
        for (qsizetype i = 0; i < each.widths.size(); ++i)
            items.append({.index = static_cast<int>(i), .measureWidth = each.widths[i]});
        EXPECT_EQ(positions(orderTopRecommendLines(items, kRow)), each.rows) << each.what;
    }
    EXPECT_TRUE(orderTopRecommendLines({}, kRow).isEmpty());
}

TEST(SearchHistoryWords, KeepNineDistinctWordsNewestFirst) {
    SearchHistory::clear();
    for (int i = 1; i <= 9; ++i)
        SearchHistory::add(QString("w%1").arg(i));
    ASSERT_EQ(SearchHistory::words().size(), 9);

    SearchHistory::add("w7");
    EXPECT_EQ(SearchHistory::words().mid(0, 4), (QStringList{"w7", "w9", "w8", "w6"}));
    EXPECT_EQ(SearchHistory::words().size(), 9);

    SearchHistory::add("W7");
    EXPECT_EQ(SearchHistory::words().mid(0, 2), (QStringList{"W7", "w7"}));
    EXPECT_EQ(SearchHistory::words().size(), 9);
    EXPECT_FALSE(SearchHistory::words().contains("w1"));

    SearchHistory::clear();
    EXPECT_TRUE(SearchHistory::words().isEmpty());
}

} // namespace
} // namespace pelio
