#include "Modules/Purchase/View/PLVBatchSelectViewController.h"

#include <gtest/gtest.h>

#include <QJsonArray>

namespace pelio::test {
namespace {

struct ChooserReports : QObject, PLVBatchSelectViewControllerDelegate {
    void batchSelectResult(int result, qint64 selectIndex) override { reports.append({result, selectIndex}); }
    QList<std::pair<int, qint64>> reports;
};

// An offer of this chapter at 5 beans and batches of 10 and 20, with a recommended batch and a free offer of the sizes
// given (none for 0).
BatchBuyPtr offer(int recommended, int freeOffer) {
    QJsonObject info{
        {"chapterId", "3004"},
        {"chapterPrice", "5"},
        {"info", QJsonArray{QJsonObject{{"chapterCount", 10}, {"curPrice", 45}},
                            QJsonObject{{"chapterCount", 20}, {"curPrice", 85}}}},
    };
    if (recommended)
        info["matchInfo"] = QJsonObject{{"chapterCount", recommended}, {"curPrice", 40}};
    if (freeOffer)
        info["freeInfo"] = QJsonObject{{"chapterCount", freeOffer}, {"curPrice", 80}};
    return PLVBatchBuyModel::fromJson({{"bookId", 300}, {"batchInfo", info}});
}

// Configured before its view has loaded, the chooser only keeps the rows and the mark; a free offer marks the batch of
// its size, never itself, and leaving with nothing marked reports the chapter alone.
TEST(BatchSelectPanel, MarksTheUnitItIsGivenAndReportsTheChapterAloneWhenNoneIs) {
    struct Case {
        int recommended;
        int freeOffer;
        qint64 given;
        qint64 marked;
    };
    for (const Case& c :
         {Case{15, 20, BatchIndex::kFreeOffer, 1}, Case{25, 25, BatchIndex::kFreeOffer, BatchIndex::kRecommended},
          Case{20, 20, BatchIndex::kFreeOffer, 1}, Case{15, 0, BatchIndex::kFreeOffer, -1},
          Case{15, 0, BatchIndex::kRecommended, BatchIndex::kRecommended}, Case{15, 0, BatchIndex::kNoneChosen, -1},
          Case{15, 0, 2, -1}}) {
        PLVBatchSelectViewController chooser;
        ChooserReports delegate;
        chooser.setDelegate({&delegate, &delegate});
        chooser.configureDataModel(offer(c.recommended, c.freeOffer), c.given);
        EXPECT_FALSE(chooser.tableView());
        QList<qint64> rows;
        for (const BatchItemPtr& unit : chooser.dataArray())
            rows << unit->index;
        EXPECT_EQ(rows, (QList<qint64>{BatchIndex::kRecommended, BatchIndex::kSingleChapter, 0, 1}));
        EXPECT_TRUE(chooser.hasMatchedList());
        EXPECT_EQ(chooser.dataSelectedIndex(), c.marked) << c.given << " free " << c.freeOffer;

        chooser.batchSelectResult(kChooserClosed);
        const qint64 reported = c.marked == -1 ? BatchIndex::kSingleChapter : c.marked;
        EXPECT_EQ(delegate.reports, (QList<std::pair<int, qint64>>{{kChooserClosed, reported}}));
        EXPECT_EQ(chooser.dataSelectedIndex(), reported);
    }
}

TEST(BatchSelectPanel, WithoutAnOfferOrADelegateItListsNothingAndReportsQuietly) {
    PLVBatchSelectViewController chooser;
    ChooserReports delegate;
    {
        auto gone = std::make_unique<ChooserReports>();
        chooser.setDelegate({gone.get(), gone.get()});
    }
    chooser.configureDataModel(nullptr, BatchIndex::kRecommended);
    EXPECT_TRUE(chooser.dataArray().isEmpty());
    chooser.batchSelectResult(kChooserChose); // dropped: the delegate has gone
    EXPECT_EQ(chooser.dataSelectedIndex(), BatchIndex::kSingleChapter);

    chooser.setDelegate({&delegate, &delegate});
    chooser.configureDataModel(PLVBatchBuyModel::fromJson({{"bookId", 300}}), BatchIndex::kSingleChapter);
    EXPECT_TRUE(chooser.dataArray().isEmpty());
    chooser.batchSelectResult(kChooserChose);
    EXPECT_EQ(delegate.reports, (QList<std::pair<int, qint64>>{{kChooserChose, BatchIndex::kSingleChapter}}));
}

} // namespace
} // namespace pelio::test
