#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/Text.h"
#include "Handlers/BeanCouponsDeliverManager/BeanCouponsRequests.h"
#include "Handlers/BeanCouponsDeliverManager/PLVBeanCouponsDeliverManager.h"
#include "Platform/System/Resources.h"
#include "support/TestSupport.h"

namespace pelio::test {
namespace {

const QJsonObject kGrab{{"type", 1},
                        {"bookShelfInfo", QJsonArray{QJsonObject{{"batchId", 1}, {"price", 2.9}},
                                                     QJsonObject{{"batchId", 2}, {"price", 3.5}, {"url", "u2"}}}},
                        {"bookStoreInfo", QJsonArray{}}};
const QJsonObject kGiven{{"type", 2}, {"count", 5}, {"priceTotal", 150}};

} // namespace

// Only a pair of one grab and one given entry, in either order, gives both parts; a third entry is ignored.
TEST(CouponDelivery, TheFirstTwoEntriesMakeTheDelivery) {
    const struct {
        const char* name;
        QJsonArray entries;
        bool grab;
        bool given;
    } cases[] = {
        {"grab, given", {kGrab, kGiven}, true, true},
        {"given, grab", {kGiven, kGrab}, true, true},
        {"third ignored", {kGrab, kGiven, kGrab}, true, true},
        {"two grabs", {kGrab, kGrab}, false, false},
        {"given alone", {kGiven}, false, true},
        {"unknown type", {QJsonObject{{"type", 3}}}, false, false},
    };
    auto& manager = PLVBeanCouponsDeliverManager::sharedInstance();
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        manager.parserJsonToObj(each.entries);
        ASSERT_TRUE(manager.beanCouponsDeliverData());
        EXPECT_EQ(manager.beanCouponsDeliverData()->grabBeanCouponsData.has_value(), each.grab);
        EXPECT_EQ(manager.beanCouponsDeliverData()->givenBeanCouponsData.has_value(), each.given);
    }
    manager.parserJsonToObj({});
    EXPECT_FALSE(manager.beanCouponsDeliverData());
}

TEST(CouponDelivery, TheNoticeFiguresDropFractionsAndEmptyListsGiveNothing) {
    auto& manager = PLVBeanCouponsDeliverManager::sharedInstance();
    manager.parserJsonToObj({kGrab, kGiven});
    const PLVBeanCouponsDeliverModel delivery = *manager.beanCouponsDeliverData();
    EXPECT_EQ(delivery.getShelfBatchs(), (QList<qint64>{1, 2}));
    EXPECT_EQ(delivery.getShelfBatchsNumber(), 2);
    EXPECT_EQ(delivery.getShelfBatchsSum(), 5) << "2 + 3, not 6.4";
    EXPECT_EQ(delivery.getBookShelfUrlString(), "u2");
    EXPECT_EQ(delivery.getStoreBatchs(), QList<qint64>());
    EXPECT_EQ(delivery.getStoreBatchsNumber(), 0);
    EXPECT_EQ(delivery.getBookStoreUrlString(), std::nullopt);
    EXPECT_EQ(delivery.getGivenNumber(), 5);
    EXPECT_EQ(delivery.getGivenSum(), 150);

    const PLVBeanCouponsDeliverModel nothing;
    EXPECT_EQ(nothing.getShelfBatchs(), std::nullopt);
    EXPECT_EQ(nothing.getShelfBatchsSum(), 0);
    EXPECT_EQ(nothing.getBookShelfUrlString(), "");
}

// The cache is written in the reply's own form, so that reading it parses exactly as the reply did.
// Figures far beyond any real delivery come out as the largest whole numbers, never wrapped round to negative ones.
TEST(CouponDelivery, HugeFiguresFromTheServerStayPositive) {
    auto& manager = PLVBeanCouponsDeliverManager::sharedInstance();
    const QJsonObject grab{{"type", 1},
                           {"bookShelfInfo", QJsonArray{QJsonObject{{"batchId", 1e300}, {"price", 1e300}},
                                                        QJsonObject{{"batchId", "7"}, {"price", "1e40"}}}}};
    manager.parserJsonToObj({grab, QJsonObject{{"type", 2}, {"count", 1e300}, {"priceTotal", "inf"}}});
    ASSERT_TRUE(manager.beanCouponsDeliverData());
    const PLVBeanCouponsDeliverModel delivery = *manager.beanCouponsDeliverData();
    EXPECT_EQ(delivery.getShelfBatchs(), (QList<qint64>{std::numeric_limits<qint64>::max(), 7}));
    EXPECT_GT(delivery.getShelfBatchsSum(), 0);
    EXPECT_GT(delivery.getGivenNumber(), 0);
    EXPECT_GE(delivery.getGivenSum(), 0);
}

TEST(CouponDelivery, TheCacheGivesBackTheDelivery) {
    auto& manager = PLVBeanCouponsDeliverManager::sharedInstance();
    manager.parserJsonToObj({kGiven, kGrab});
    const QJsonObject written = manager.beanCouponsDeliverData()->toJson();
    manager.writeToPlist();
    manager.parserJsonToObj({});
    manager.readFromPlist();
    ASSERT_TRUE(manager.beanCouponsDeliverData());
    EXPECT_EQ(manager.beanCouponsDeliverData()->toJson(), written);

    // A delivery with neither part leaves an empty file, which reads as no delivery.
    manager.parserJsonToObj({kGrab, kGrab});
    manager.writeToPlist();
    manager.readFromPlist();
    EXPECT_FALSE(manager.beanCouponsDeliverData());
}

TEST(CouponDelivery, AGrabSignsItsBatchIdsFirst) {
    const PLVBeanCouponsGrabRequest grab({101, 102, 103});
    const RequestParams params = grab.requestArgument();
    const auto& settings = PLVAppSettings::sharedInstance();
    EXPECT_EQ(params.value("batchIds"), "101_102_103");
    EXPECT_EQ(params.value("sign"),
              md5("101_102_103" + settings.DeviceID() + "-1" + settings.simulatedSN() + grab.timeStampStr() +
                  PLVUserManager::sharedInstance().userId() + appConfig("signCouponDelivery"))
                  .toLower());
    EXPECT_EQ(PLVBeanCouponsGrabRequest().makeBatchs(), "");
}

} // namespace pelio::test
