/*
 * Feeds reply codes and reply bodies straight into the buy panel and checks the result it answers
 * and the values it takes over. A balance goes to the wallet of the shared user manager and so
 * outlives the panel, while the price and the buy flags belong to the panel made in each test.
 * Chapter ids come from the panel or from the reply, depending on those flags.
 */
#include "CommonLibs/User/PLVUserManager.h"
#include "Modules/Purchase/View/PLVBuyViewController.h"
#include "support/TestSupport.h"

#include <QJsonArray>

namespace pelio::test {
namespace {

TEST(PurchaseResults, EachCodeOfTheModuleGivesItsResult) {
    struct Case {
        int code;
        PLVBuyResult result;
    };
    PLVBuyViewController panel;
    // The reply is empty here, so the result has to follow from the code alone. Several codes may
    // share a result: 200, 20212 and 20223 all give Bought.
    for (const Case& c :
         {Case{200, PLVBuyResult::Bought}, Case{20212, PLVBuyResult::Bought}, Case{20223, PLVBuyResult::Bought},
          Case{10004, PLVBuyResult::IdentityFailed}, Case{20001, PLVBuyResult::IdentityFailed},
          Case{20201, PLVBuyResult::Failed}, Case{20232, PLVBuyResult::Failed}, Case{20214, PLVBuyResult::OffShelf},
          Case{20231, PLVBuyResult::OffShelf}, Case{20216, PLVBuyResult::LimitedFree},
          Case{20217, PLVBuyResult::NotCharged}, Case{20205, PLVBuyResult::RefreshBatchInfo},
          Case{20228, PLVBuyResult::RefreshBatchInfo}, Case{20246, PLVBuyResult::RefreshBatchInfo},
          Case{20209, PLVBuyResult::RefreshBookAndBatchInfo}, Case{20225, PLVBuyResult::RefreshBookAndBatchInfo},
          Case{10102, PLVBuyResult::Failed}, Case{10107, PLVBuyResult::Failed}, Case{31337, PLVBuyResult::Failed}})
        EXPECT_EQ(panel.retHandle(c.code, {}), c.result) << c.code;
}

TEST(PurchaseResults, OnlyTheListedRawValuesAreResults) {
    for (int raw : {-1, 0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 20, 21})
        EXPECT_EQ(buyResultFromRaw(raw), static_cast<PLVBuyResult>(raw)) << raw;
    // 4 and 15 to 19 lie between accepted values, so a plain range check from -1 to 21 would let
    // them through.
    for (int raw : {-2, 4, 15, 16, 17, 18, 19, 22, 200})
        EXPECT_EQ(buyResultFromRaw(raw), std::nullopt) << raw;
}

TEST(PurchaseResults, TheReplyMayCorrectTheBalanceAndThePrice) {
    PLVBuyViewController panel;
    auto& wallet = PLVUserManager::sharedInstance().wallet();
    // Starting from 20 shows whether the next reply left the balance alone or overwrote it.
    wallet.setBalanceTo(20);
    panel.retHandle(20201, {{"info", QJsonObject{{"balance", 3.2}}}});
    EXPECT_EQ(wallet.balance(), 20) << "only a text is taken";
    panel.retHandle(20201, {{"info", QJsonObject{{"balance", "3.2"}}}});
    EXPECT_NEAR(wallet.balance(), 3.2, 1e-6);

    // Unlike the balance, the price is taken both as a number and as a text. A reply without info
    // keeps the last one, here 15.
    panel.retHandle(20209, {{"info", QJsonObject{{"price", 12}}}});
    EXPECT_EQ(panel.purPrice(), 12.0);
    panel.retHandle(20209, {{"info", QJsonObject{{"price", "15"}}}});
    EXPECT_EQ(panel.purPrice(), 15.0);
    panel.retHandle(20209, {});
    EXPECT_EQ(panel.purPrice(), 15.0);
}

TEST(PurchaseResults, OnlyBatchesTakeTheirChaptersFromTheReply) {
    PLVBuyViewController panel;
    panel.chapterId = 3004;
    const QJsonObject reply{{"info", QJsonObject{{"chapterIds", QJsonArray{3005, 3006, 3007}}}}};
    EXPECT_EQ(panel.getChapterIdsFromRet(reply), QStringList{"3004"}) << "a single chapter is the panel's own";
    panel.isBatchBuy = true;
    EXPECT_EQ(panel.getChapterIdsFromRet(reply), (QStringList{"3005", "3006", "3007"}));
    // A reply that names no chapters gives nullopt, while an empty array further down gives an
    // empty list, so a caller can tell the two apart.
    EXPECT_EQ(panel.getChapterIdsFromRet({}), std::nullopt);
    panel.isBatchBuy = false;
    panel.isRecommendBuy = true;
    EXPECT_EQ(panel.getChapterIdsFromRet({{"info", "3005"}}), std::nullopt);
    EXPECT_EQ(panel.getChapterIdsFromRet({{"info", QJsonObject{{"chapterIds", QJsonArray{3005, "3006"}}}}}),
              std::nullopt)
        << "only a list of whole numbers names chapters";
    EXPECT_EQ(panel.getChapterIdsFromRet({{"info", QJsonObject{{"chapterIds", QJsonArray{}}}}}), QStringList());
}

} // namespace
} // namespace pelio::test
