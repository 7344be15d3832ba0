#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/Text.h"
#include "Handlers/BeanCouponsDeliverManager/BeanCouponsRequests.h"
#include "Handlers/BeanCouponsDeliverManager/PLVBeanCouponsDeliverManager.h"
#include "Platform/System/PropertyList.h"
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
    const QString copy = PLVFileManager::sharedInstance().getBeanCouponsDeliverFilePath() + ".copy";
    manager.writeToPlist(copy);
    EXPECT_EQ(QJsonObject::fromVariantMap(PropertyList::read(copy).toMap()), written);
    manager.parserJsonToObj({});
    manager.readFromPlist();
    ASSERT_TRUE(manager.beanCouponsDeliverData());
    EXPECT_EQ(manager.beanCouponsDeliverData()->toJson(), written);

    // A delivery with neither part leaves an empty file, which reads as no delivery.
    manager.parserJsonToObj({kGrab, kGrab});
    manager.writeToPlist();
    manager.readFromPlist();
    EXPECT_FALSE(manager.beanCouponsDeliverData());

    // A file that holds no dictionary is no delivery of ours: the one in hand stays.
    manager.parserJsonToObj({kGiven});
    ASSERT_TRUE(PropertyList::write(PLVFileManager::sharedInstance().getBeanCouponsDeliverFilePath(),
                                    QVariantList{QVariantMap{{"type", 1}}}));
    manager.readFromPlist();
    ASSERT_TRUE(manager.beanCouponsDeliverData());
    EXPECT_TRUE(manager.beanCouponsDeliverData()->givenBeanCouponsData);
}

// The delivery signs the device, the plain reply, the serial, the time and the user, and sends no reply marker of its
// own: the request layer adds the markers of an unscrambled request.
TEST(CouponDelivery, TheDeliverySignsItsValuesInTheOrderOfTheirNames) {
    const PLVBeanCouponsDeliverRequest delivery;
    const auto& settings = PLVAppSettings::sharedInstance();
    const RequestParams params = delivery.requestArgument();
    EXPECT_EQ(params.keys(), (QStringList{"imei", "sign", "sn", "timestamp", "user_id"}));
    EXPECT_EQ(params.value("sign"), md5(settings.DeviceID() + "-1" + settings.simulatedSN() + delivery.timeStampStr() +
                                        PLVUserManager::sharedInstance().userId() + appConfig("signCouponDelivery"))
                                        .toLower());
    const std::optional<RequestParams> sent = delivery.requestArgumentForEncrypt();
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->value("reqEncryptType"), "-1");
    EXPECT_EQ(sent->value("resEncryptType"), "-1");
    EXPECT_EQ(sent->value("reqEncryptParam"), ":");
}

// Requests that answer with a reply of the test's choosing.
template <class Request>
struct Replied : Request {
    QString reply;
    QString responseString() const override { return reply; }
};

TEST(CouponDelivery, TheDeliveryListStandsWhateverTheStateAndTheGrabTakesOnlyA200) {
    const struct {
        const char* reply;
        bool list;
        bool grabbed;
        std::optional<qint64> state;
    } cases[] = {
        {R"({"state":301,"data":[{"type":2,"count":1}]})", true, false, 301},
        {R"({"state":200,"data":{"successCount":2,"failCount":0}})", false, true, 200},
        {R"({"state":200,"data":[]})", true, false, 200},
        {R"({"state":402})", false, false, 402},
        {R"({"state":"402"})", false, false, std::nullopt},
        {R"({"state":"200","data":{"successCount":1}})", false, true, std::nullopt},
        {R"({"data":{"successCount":1}})", false, false, std::nullopt},
        {"", false, false, std::nullopt},
        {"[1, 2]", false, false, std::nullopt},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.reply);
        Replied<PLVBeanCouponsDeliverRequest> delivery;
        delivery.reply = each.reply;
        EXPECT_EQ(delivery.deliverList().has_value(), each.list);
        Replied<PLVBeanCouponsGrabRequest> grab;
        grab.reply = each.reply;
        EXPECT_EQ(grab.responseBusinessObject().has_value(), each.grabbed);
        EXPECT_EQ(grab.responseBusinessState(), each.state);
    }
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
