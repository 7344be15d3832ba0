/*
 * Checks the offer model and the money helpers on values built in memory, with no server or view
 * involved. The offer tests take the full reply from offerReply(), or a smaller or altered one,
 * turn it into a model through PLVBatchBuyModel::fromJson, and then ask that model for units,
 * coupons and figures. Units are asked for by index, coupons by id or by place in the list, and
 * coupons link back to the offer that holds them. The money tests call PurchaseMoney directly with
 * plain numbers.
 */
#include "Modules/Purchase/PLVBatchBuyModel.h"
#include "Modules/Purchase/PurchaseMoney.h"

#include <gtest/gtest.h>

#include <QJsonArray>

#include <functional>
#include <vector>

namespace pelio::test {
namespace {

// A batch-information reply as the server sends it, numbers partly as text.
QJsonObject offerReply() {
    // Sizes are chosen so that lookups can collide: the recommended batch has 10 chapters like the
    // first listed one, and the free offer 20 like the second. Coupon 9 has a text id and no
    // price, which must still count as a possible figure.
    return QJsonObject{
        {"bookId", 300},
        {"bookName", "梧桐巷钟表铺"},
        {"batchInfo",
         QJsonObject{
             {"chapterId", "3004"},
             {"chapterName", "第四章"},
             {"chapterPrice", "5"},
             {"isMonthlyDis", 1},
             {"orgCidState", 0},
             {"matchInfo", QJsonObject{{"chapterCount", 10}, {"curPrice", 45}, {"orgPrice", 50}, {"discount", 90}}},
             {"freeInfo", QJsonObject{{"chapterCount", "20"}, {"curPrice", 80}, {"discount", 80}}},
             {"info", QJsonArray{QJsonObject{{"chapterCount", 10}, {"curPrice", 45}, {"discount", 90}, {"beanId", 7}},
                                 QJsonObject{{"chapterCount", 20}, {"curPrice", "85.5"}, {"discount", 85}}}},
         }},
        {"beanInfo", QJsonArray{QJsonObject{{"beanId", 7}, {"beanPrice", 3.0}}, QJsonObject{{"beanId", "9"}}}},
        {"userInfo", QJsonObject{{"balance", 12.3}}},
    };
}

TEST(BatchBuyModel, ParsesTheReplyAndNamesEveryUnit) {
    const BatchBuyPtr offer = PLVBatchBuyModel::fromJson(offerReply());
    // The id is sent as the number 300 but kept as text.
    EXPECT_EQ(offer->bookId, "300");
    ASSERT_TRUE(offer->batchInfo);
    EXPECT_TRUE(offer->hasMonthlyDis());
    EXPECT_TRUE(offer->hasBatchItemExceptSingle());
    // Gives the chapter count of "matchInfo", here 10, not the number of recommendations.
    EXPECT_EQ(offer->hasRecommondCount(), 10);
    EXPECT_EQ(offer->replyBalance(), 12.3);

    // The single chapter has no entry of its own in the reply: its unit is made from the chapter
    // fields, so "5" becomes curPrice 5 and no coupon is attached.
    const BatchItemPtr single = offer->getItemByIndex(BatchIndex::kSingleChapter);
    ASSERT_TRUE(single);
    EXPECT_EQ(single->curPrice, 5);
    EXPECT_EQ(single->beanId, CouponId::kNone);
    EXPECT_EQ(offer->getItemByIndex(BatchIndex::kRecommended)->curPrice, 45);
    EXPECT_EQ(offer->getItemByIndex(BatchIndex::kFreeOffer)->chapterCount, 20);
    // Listed units are numbered from 0 in the order of "info", so 1 is the batch of 20 at "85.5",
    // and 2 finds nothing because there are two entries.
    EXPECT_EQ(offer->getItemByIndex(1)->curPrice, 85.5);
    EXPECT_FALSE(offer->getItemByIndex(BatchIndex::kNoneChosen));
    EXPECT_FALSE(offer->getItemByIndex(2));

    // The unit's coupon is found through its offer; the list keeps the server's order.
    EXPECT_EQ(offer->getItemByIndex(0)->beanCoupon()->beanPrice, 3.0);
    EXPECT_EQ(offer->getBeanCouponByIndex(1)->beanId, 9);
    // Declining is a choice the user can make, not a coupon, so its id must not find one.
    EXPECT_FALSE(offer->getBeanCouponById(CouponId::kDeclined));
    // An element of "info" wins over the recommended batch when both match the free offer.
    EXPECT_EQ(offer->getItemWithChapterCountEqualToFree(), offer->getItemByIndex(1));
}

// A price, coupon value or balance below zero, or given but no number, marks the reply as broken; one left out is none.
TEST(BatchBuyModel, FiguresBelowZeroOrNoNumberMakeTheOfferImpossible) {
    // The unchanged reply has to pass first; otherwise the failures expected below would prove
    // nothing about the single change made in each case.
    EXPECT_TRUE(PLVBatchBuyModel::fromJson(offerReply())->hasPossibleFigures());
    QJsonObject withoutPrices = offerReply();
    withoutPrices.remove("userInfo");
    withoutPrices["beanInfo"] = QJsonArray{QJsonObject{{"beanId", 7}}};
    EXPECT_TRUE(PLVBatchBuyModel::fromJson(withoutPrices)->hasPossibleFigures());

    using Change = std::function<void(QJsonObject&)>;
    // toObject() returns a copy, so the altered batch information has to be written back into the
    // reply or the change would be lost.
    const auto inBatch = [](const QString& key, const QJsonValue& value) -> Change {
        return [key, value](QJsonObject& reply) {
            QJsonObject info = reply["batchInfo"].toObject();
            info[key] = value;
            reply["batchInfo"] = info;
        };
    };
    // The given key comes last because a later duplicate replaces an earlier one: unit("curPrice",
    // -0.5) ends up with -0.5, not 45.
    const auto unit = [](const QString& key, const QJsonValue& value) {
        return QJsonObject{{"chapterCount", 10}, {"curPrice", 45}, {"orgPrice", 50}, {key, value}};
    };
    // "nan" and "inf" are texts that Qt converts to a double successfully, so a successful
    // conversion is not enough and the value must be finite too; "many" fails to convert at all.
    // The listed case puts its bad price in the second entry, behind a good one, so checking just
    // the first unit would miss it.
    const std::vector<std::pair<const char*, Change>> cases{
        {"chapter price below zero", inBatch("chapterPrice", -5)},
        {"chapter price no number", inBatch("chapterPrice", "nan")},
        {"recommended batch below zero", inBatch("matchInfo", unit("curPrice", -0.5))},
        {"free batch original price infinite", inBatch("freeInfo", unit("orgPrice", "inf"))},
        {"listed batch below zero", inBatch("info", QJsonArray{unit("curPrice", 45), unit("orgPrice", -99999.5)})},
        {"coupon below zero",
         [](QJsonObject& reply) {
             reply["beanInfo"] = QJsonArray{QJsonObject{{"beanId", 7}, {"beanPrice", -3}}};
         }},
        {"balance below zero",
         [](QJsonObject& reply) {
             reply["userInfo"] = QJsonObject{{"balance", -0.01}};
         }},
        {"balance no number",
         [](QJsonObject& reply) {
             reply["userInfo"] = QJsonObject{{"balance", "many"}};
         }},
    };
    for (const auto& [name, change] : cases) {
        // A fresh reply per case keeps one change from hiding the effect of the next.
        QJsonObject reply = offerReply();
        change(reply);
        EXPECT_FALSE(PLVBatchBuyModel::fromJson(reply)->hasPossibleFigures()) << name;
    }
}

TEST(BatchBuyModel, AnOfferWithoutChapterInformationHasNoUnits) {
    const BatchBuyPtr offer = PLVBatchBuyModel::fromJson({{"bookId", "300"}});
    for (const qint64 index : {-4, -3, -2, -1, 0})
        EXPECT_FALSE(offer->getItemByIndex(index)) << index;
    EXPECT_FALSE(offer->hasBatchItemExceptSingle());
    EXPECT_FALSE(offer->hasMonthlyDis());
    // Both lookups answer -1 when there is nothing to report, so 0 stays free as a real value,
    // such as the orgCidState of 0 in the full reply.
    EXPECT_EQ(offer->hasRecommondCount(), -1);
    EXPECT_EQ(offer->currentChapterStatus(), -1);
    EXPECT_FALSE(offer->hasBeanInfoList);

    // Batch information with just a chapter id still yields the single-chapter unit, at price 0,
    // but that unit does not count as a batch.
    const BatchBuyPtr bare = PLVBatchBuyModel::fromJson({{"batchInfo", QJsonObject{{"chapterId", "1"}}}});
    EXPECT_FALSE(bare->hasBatchItemExceptSingle());
    EXPECT_EQ(bare->getItemByIndex(BatchIndex::kSingleChapter)->curPrice, 0);

    // A unit made by the app may stand at another place than its index: it is found by its index alone.
    PLVBatchInfoModel made;
    made.info.append(std::make_shared<PLVBatchItemModel>(PLVBatchItemModel{.chapterCount = 20, .index = 1}));
    EXPECT_EQ(made.getItemByIndex(1), made.info.first());
    EXPECT_FALSE(made.getItemByIndex(0));
}

TEST(BatchBuyModel, PartsTakenOverPointAtTheirNewOffer) {
    const BatchBuyPtr current = PLVBatchBuyModel::fromJson({{"bookId", "300"}});
    {
        // The inner scope drops the last outside reference to the newer offer, so a link still
        // pointing at it would have expired by the checks below.
        const BatchBuyPtr newer = PLVBatchBuyModel::fromJson(offerReply());
        EXPECT_TRUE(current->updateWithModel(newer));
    }
    // The newer offer is gone; its coupon and its units' links live on in the adopting one.
    EXPECT_EQ(current->getItemByIndex(0)->beanCoupon()->beanPrice, 3.0);
    // The back link is weak and does not keep the offer alive, so adopting a coupon must also
    // repoint it; otherwise lock() would give null here.
    EXPECT_EQ(current->getBeanCouponById(7)->batchModel.lock(), current);

    // A reply for another book, or with no book id, is refused and leaves the units adopted
    // earlier in place.
    EXPECT_FALSE(current->updateWithModel(PLVBatchBuyModel::fromJson({{"bookId", "400"}})));
    EXPECT_FALSE(current->updateWithModel(PLVBatchBuyModel::fromJson({})));
    EXPECT_TRUE(current->hasBatchItemExceptSingle());

    // Coupons may come from a reply of any book.
    const BatchBuyPtr coupons =
        PLVBatchBuyModel::fromJson({{"beanId", 11}, {"beanInfo", QJsonArray{QJsonObject{{"beanId", 11}}}}});
    // This reply has no book id, which updateWithModel refused above, yet its coupons are
    // accepted, and the numeric beanId 11 is kept as text.
    EXPECT_TRUE(current->updateBeanInfoWithModel(coupons));
    EXPECT_EQ(current->beanId, "11");
    EXPECT_FALSE(current->updateBeanInfoWithModel(nullptr));
}

TEST(BatchBuyModel, TaskResultsKeepOnePerChapter) {
    BuyTaskResults results;
    results.record("300", 3004, 2);
    results.record("300", 3005, 0);
    // The second result for chapter 3004 replaces the 2 recorded first, which leaves two entries.
    // Book and chapter together form the key, so the same chapter number under book 400 finds
    // nothing.
    results.record("300", 3004, 0);
    EXPECT_EQ(results.all().size(), 2);
    EXPECT_EQ(results.resultFor("300", 3004), 0);
    EXPECT_FALSE(results.resultFor("400", 3004));
}

TEST(PurchaseMoney, ComparesInHundredths) {
    struct Case {
        double balance, price, coupon;
        bool enough;
    };
    // In doubles 10.3 - 3.0 comes out slightly above 7.3, so a direct comparison would refuse a
    // balance that is exactly enough; in hundredths it is 730 against 730. In the last case the
    // coupon of 5 exceeds the price of 3.2, and an empty balance suffices.
    for (const Case& c : {Case{7.3, 10.3, 3.0, true}, Case{7.29, 10.3, 3.0, false}, Case{9.9, 10, 0, false},
                          Case{10, 10, 0, true}, Case{0.3, 0.3, 0, true}, Case{0, 3.2, 5, true}})
        EXPECT_EQ(PurchaseMoney::canAfford(c.balance, c.price, c.coupon), c.enough)
            << c.balance << " " << c.price << " " << c.coupon;

    EXPECT_EQ(PurchaseMoney::memberPrice(10, 8.5), 8.5);
    // The discount is in tenths, so 12 at 8.5 costs 10.2. Here 0.05 at 8.5 would be 0.0425, but
    // the price comes out as 0.1 and does not vanish to zero.
    EXPECT_EQ(PurchaseMoney::memberPrice(0.05, 8.5), 0.1);
    EXPECT_EQ(PurchaseMoney::memberPrice(12, 8.5), 10.2);
    // This is the percentage paid, 85, while the English mark for the same discount shows the 15
    // saved.
    EXPECT_EQ(PurchaseMoney::memberDiscountPercent(8.5), 85);
    EXPECT_EQ(PurchaseMoney::priceText(8.5), "8.5");
    EXPECT_EQ(PurchaseMoney::priceText(12), "12.0");
    EXPECT_EQ(PurchaseMoney::payable(10.5, 3.0), 7.5);
}

// A discount is the share paid in tenths: Chinese marks that share with one decimal, English the share saved in
// whole percent. A shortest decimal keeps every digit of the number and at least one after the point.
TEST(PurchaseMoney, MarksADiscountAndWritesTheShortestDecimal) {
    struct Case {
        double tenths;
        const char* chinese;
        const char* english;
    };
    // For 7.04 the share paid is 70.4 percent, so 29.6 is saved and shown as 30, while the Chinese
    // mark rounds to 7.0.
    for (const Case& c : {Case{8.0, "8.0折", "20% off"}, Case{8.5, "8.5折", "15% off"}, Case{9.5, "9.5折", "5% off"},
                          Case{0.5, "0.5折", "95% off"}, Case{7.04, "7.0折", "30% off"}}) {
        setLanguage(Language::Chinese);
        EXPECT_EQ(PurchaseMoney::discountMark(c.tenths), QString::fromUtf8(c.chinese));
        setLanguage(Language::English);
        EXPECT_EQ(PurchaseMoney::discountMark(c.tenths), c.english);
    }
    // The loop leaves the language at English, and the setting outlives this test, so it is put to
    // Chinese before going on.
    setLanguage(Language::Chinese);
    // A million must be written out in full, because a general shortest format would switch to an
    // exponent.
    for (const auto& [value, text] : {std::pair{30.0, "30.0"}, std::pair{19.99, "19.99"}, std::pair{12.345, "12.345"},
                                      std::pair{0.1, "0.1"}, std::pair{1e6, "1000000.0"}})
        EXPECT_EQ(PurchaseMoney::shortestDecimal(value), text) << value;
}

} // namespace
} // namespace pelio::test
