#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/Utilities/Text.h"
#include "Handlers/OperationManager/OperationPorts.h"
#include "Handlers/OperationManager/PLVOperationManager.h"
#include "Handlers/OperationManager/PLVOperationRequest.h"
#include "Platform/System/Files.h"
#include "Platform/System/Log.h"
#include "Platform/System/Port.h"
#include "Shared/AppLinks.h"
#include "support/TestServer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

namespace pelio::test {
namespace {

qint64 now() {
    return Clock::secondsSinceEpoch();
}

QString at(qint64 offset) {
    return QString::number(now() + offset);
}

QJsonObject banner(const QString& position, const QString& id, qint64 start = -100, qint64 end = 100) {
    return {{"id", id},
            {"position", position},
            {"type", "2"},
            {"jumpUrl", id},
            {"imgUrl", "http://pictures/" + id + ".png"},
            {"startTime", at(start)},
            {"endTime", at(end)}};
}

QJsonObject notice(const QString& type, const QString& position, const QString& id, const QString& popNum = "1") {
    return {{"id", id},         {"type", type},          {"position", position}, {"content", "内容" + id},
            {"popNum", popNum}, {"startTime", at(-100)}, {"endTime", at(100)}};
}

// Records the pop-ups that the manager asks for, and where the chain went on.
class FakePopUp : public OperationNoticePopUp {
public:
    bool showNotice(const PLVNoticeModel& notice, const QString& sureText, const QString& cancelText,
                    std::function<void()> onSure, std::function<void()> onCancel) override {
        shown << notice.ID + ":" + sureText + "/" + cancelText;
        sure = std::move(onSure);
        cancel = std::move(onCancel);
        return true;
    }
    void continueChain() override { ++handedOver; }

    QStringList shown;
    std::function<void()> sure;
    std::function<void()> cancel;
    int handedOver = 0;
};

class OperationManager : public testing::Test {
protected:
    void SetUp() override { connectPort<OperationNoticePopUp>(&popUp); }
    void TearDown() override { connectPort<OperationNoticePopUp>(nullptr); }

    // Runs one update and says whether it published.
    bool update() {
        int published = 0;
        kUpdateOperationSuccessNotification.observe(processOwner(), [&] { ++published; });
        manager().updateOperation();
        settle();
        kUpdateOperationSuccessNotification.stopObserving(processOwner());
        return published == 1;
    }
    void serve(const QJsonObject& data) { server.replyJson("/api/appinit", {{"state", 200}, {"data", data}}); }

    static PLVOperationManager& manager() { return PLVOperationManager::sharedInstance(); }
    static QString cacheFile() { return PLVFileManager::sharedInstance().getAppOperationsListFile(); }
    static QVariantMap counts() {
        return PLVAppSettings::sharedInstance()
            .readAppSettingsValueWithKey(PLVOperationManager::kOperationPopNotice)
            .toMap();
    }
    void popOnShelf() {
        manager().showPopNotice(OperationPosition::BookShelf);
        pump();
    }

    TestServer server;
    FakePopUp popUp;
};

} // namespace

TEST(OperationRecords, WindowsAndContent) {
    const struct {
        qint64 start, end;
        bool bannerValid, noticeValid;
    } windows[] = {
        {-10, 10, true, true},    {0, 10, false, true},   {-10, 0, false, true},
        {-20, -10, false, false}, {10, 20, false, false},
    };
    for (const auto& [start, end, bannerValid, noticeValid] : windows) {
        const auto row = testing::Message() << start << ".." << end;
        EXPECT_EQ(PLVBannerModel::fromJson(banner("1_1", "b", start, end)).isValid(), bannerValid) << row;
        QJsonObject object = notice("1", "2", "n");
        object["startTime"] = at(start);
        object["endTime"] = at(end);
        EXPECT_EQ(PLVNoticeModel::fromJson(object).isValid(), noticeValid) << row;
    }

    // No end (or one that is no number) is never due; no start has no lower bound.
    QJsonObject open = banner("1_1", "b");
    open.remove("startTime");
    EXPECT_TRUE(PLVBannerModel::fromJson(open).isValid());
    open["endTime"] = "soon";
    EXPECT_FALSE(PLVBannerModel::fromJson(open).isValid());
    QJsonObject pictureless = banner("1_1", "b");
    pictureless.remove("imgUrl");
    EXPECT_FALSE(PLVBannerModel::fromJson(pictureless).isValid());

    for (const auto& [content, valid] : {std::pair{"   ", false}, {"\n", true}, {"", false}}) {
        QJsonObject object = notice("1", "2", "n");
        object["content"] = content;
        EXPECT_EQ(PLVNoticeModel::fromJson(object).isValid(), valid) << content;
    }
}

TEST(OperationRecords, KindsAndPlaces) {
    for (const auto& [position, place] : {std::pair{"1_1", BannerPosition::Top},
                                          {"1_2", BannerPosition::Gift},
                                          {"1_3", BannerPosition::Bottom},
                                          {"1_1 ", BannerPosition::None},
                                          {"1_4", BannerPosition::None}})
        EXPECT_EQ(PLVBannerModel::fromJson(banner(position, "b")).bannerPosition, place) << position;
    QJsonObject kind3 = banner("1_1", "b");
    kind3["type"] = 3; // a number where text is expected
    EXPECT_EQ(PLVBannerModel::fromJson(kind3).jumpType, BannerJumpType::Kind3);
    EXPECT_EQ(PLVBannerModel::fromJson(kind3).type, "3");

    for (const auto& [type, kind] :
         {std::pair{"2", NoticeType::Pop}, {"1", NoticeType::Bar}, {"0", NoticeType::Bar}, {"3", NoticeType::Bar}})
        EXPECT_EQ(PLVNoticeModel::fromJson(notice(type, "2", "n")).noticeType, kind) << type;
    QJsonObject untyped = notice("2", "2", "n");
    untyped.remove("type");
    EXPECT_EQ(PLVNoticeModel::fromJson(untyped).noticeType, NoticeType::Bar);

    using enum OperationPosition;
    for (const auto& [position, bar] : {std::pair{"2,5", BookShelf}, {"5", RechargeBar}, {"1", NoBar}, {"", NoBar}})
        EXPECT_EQ(PLVNoticeModel::fromJson(notice("1", position, "n")).showPosition(), bar) << position;
    const PLVNoticeModel shelfOnly = PLVNoticeModel::fromJson(notice("2", "2", "n"));
    const PLVNoticeModel storeAndMine = PLVNoticeModel::fromJson(notice("2", "1,4", "n"));
    EXPECT_TRUE(shelfOnly.shouldShowInPistion(BookShelf));
    EXPECT_FALSE(shelfOnly.shouldShowInPistion(BookStore));
    EXPECT_FALSE(shelfOnly.shouldShowInPistion(Mine));
    EXPECT_TRUE(storeAndMine.shouldShowInPistion(Mine));
    EXPECT_FALSE(storeAndMine.shouldShowInPistion(BookShelf));

    const std::optional<PLVOperationModel> empty =
        PLVOperationModel::fromJson(QJsonObject{{"other", 1}, {"banner", QJsonValue()}});
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->banners.isEmpty());
    EXPECT_TRUE(empty->notices.isEmpty());
    const std::optional<PLVOperationModel> unlisted =
        PLVOperationModel::fromJson(QJsonObject{{"notice", "not a list"}, {"banner", QJsonObject{{"1", 1}}}});
    ASSERT_TRUE(unlisted) << "lists that are not lists hold no records";
    EXPECT_TRUE(unlisted->banners.isEmpty());
    EXPECT_TRUE(unlisted->notices.isEmpty());
    for (const QJsonValue& notAnObject : {QJsonValue(), QJsonValue(QJsonArray{}), QJsonValue("data"), QJsonValue(5)})
        EXPECT_FALSE(PLVOperationModel::fromJson(notAnObject))
            << QJsonDocument(QJsonArray{notAnObject}).toJson().data();
}

TEST(OperationLinks, ABookIdCannotChangeTheCommand) {
    EXPECT_EQ(PLVOperationManager::bookCoverLink(" 123\n"),
              "vadavizudid://internal?module=bookstore&action=openbookcover&params=%7B%22bookid%22:%22123%22%7D"
              "&minver=2.5.0.0");
    EXPECT_EQ(PLVOperationManager::bookCoverLink(""), "");

    const QString link = PLVOperationManager::bookCoverLink("1\",\"vip\":\"1&action=pay#x+y=z");
    const QUrlQuery query(QUrl(link).query());
    EXPECT_EQ(query.queryItemValue("action"), "openbookcover");
    EXPECT_EQ(query.allQueryItemValues("action").size(), 1);
    const QJsonObject params =
        QJsonDocument::fromJson(
            QUrl::fromPercentEncoding(query.queryItemValue("params", QUrl::FullyEncoded).toUtf8()).toUtf8())
            .object();
    EXPECT_EQ(params.keys(), QStringList{"bookid"});
    EXPECT_EQ(params["bookid"], "1\",\"vip\":\"1&action=pay#x+y=z");
    EXPECT_FALSE(QUrl(link).hasFragment());
}

TEST(OperationRequest, SignsOnlyTheUserSoftwareAndTimeAndNeedsANumericState) {
    RequestParams params{{"user_id", "9001"},      {"soft_id", "21"}, {"timestamp", "1700000000"},
                         {"resEncryptType", "-1"}, {"ver", "1"},      {"appVer", "2"}};
    const QString sign = PLVOperationRequest::generateRechargeSign(params);
    EXPECT_EQ(sign, md5HexString("-1" + QString("21") + "1700000000" + "9001" + appConfig("signOperations")));
    params["ver"] = "9";
    EXPECT_EQ(PLVOperationRequest::generateRechargeSign(params), sign);
    params["user_id"] = "9002";
    EXPECT_NE(PLVOperationRequest::generateRechargeSign(params), sign);

    TestServer server;
    const auto fetch = [&] {
        auto request = std::make_shared<PLVOperationRequest>();
        std::optional<std::optional<QJsonObject>> answer;
        request->startWithCompletionBlockWithSuccess(
            processOwner(), [&](PLVBaseRequest& done) { answer = done.responseBusinessObject(); },
            [&](PLVBaseRequest&) { answer.emplace(); });
        settle();
        EXPECT_TRUE(answer);
        return answer.value_or(std::nullopt);
    };
    const auto businessObject = [&](const server::Response& reply) {
        server.reply("/api/appinit", reply);
        return fetch();
    };
    const QJsonObject data{{"banner", QJsonArray()}, {"extra", "kept"}};
    EXPECT_EQ(businessObject(server::Response::json({{"state", 200}, {"data", data}})), data);
    for (const QJsonValue& wrong : {QJsonValue("x"), QJsonValue(QJsonArray()), QJsonValue()})
        EXPECT_FALSE(businessObject(server::Response::json({{"state", 200}, {"data", wrong}})));
    EXPECT_FALSE(businessObject(server::Response::json({{"state", "200"}, {"data", data}})));
    EXPECT_FALSE(businessObject(server::Response::json({{"state", 302}})));
    EXPECT_FALSE(businessObject(server::Response::bytes("[1]", "application/json")));
    EXPECT_FALSE(businessObject(server::Response::bytes("<html>", "text/html")));

    // The server takes the signature, and the address carries no common parameters.
    const std::optional<QJsonObject> served = fetch();
    ASSERT_TRUE(served);
    EXPECT_FALSE(served->value("banner").toArray().isEmpty());
    EXPECT_TRUE(server.last("/api/appinit").query.isEmpty());
    EXPECT_EQ(server.last("/api/appinit").form.value("reqEncryptParam"), ":");
}

// The log shows what was asked, and each reading of a reply: the completion hook reads it before the caller does.
TEST(OperationRequest, TheLogFollowsTheRequestAndEachReadingOfItsReply) {
    const QString logPath = scratchPath("operations.log");
    Log::setLevel(Log::Level::Debug);
    Log::addRollingFile(logPath, 1 << 20, 1);
    TestServer server;
    const auto fetch = [&] {
        auto request = std::make_shared<PLVOperationRequest>();
        bool done = false;
        request->startWithCompletionBlockWithSuccess(
            processOwner(),
            [&](PLVBaseRequest& finished) {
                EXPECT_FALSE(finished.responseBusinessObject());
                done = true;
            },
            [&](PLVBaseRequest&) { done = true; });
        settle();
        EXPECT_TRUE(done);
    };
    server.reply("/api/appinit", server::Response::json({{"state", 302}, {"message", "refused-body"}}));
    fetch();
    server.fail("/api/appinit", 500, 100);
    fetch();

    const QString log = QString::fromUtf8(readFile(logPath).value_or(QByteArray()));
    for (const char* line : {"请求的参数", "sign = ", "requestCompleteFilter", "requestFailedFilter"})
        EXPECT_TRUE(log.contains(QString::fromUtf8(line))) << line;
    EXPECT_EQ(log.count(QString::fromUtf8("加密参数校验失败")), 2);
    EXPECT_EQ(log.count("responseBusinessObject:"), 2);
}

TEST_F(OperationManager, SortsValidRecordsIntoPositions) {
    serve({{"banner", QJsonArray{banner("1_1", "early"), banner("1_1", "late"), banner("1_1", "gone", -20, -10),
                                 banner("1_2", "gift"), banner("1_3", "bottom"), banner("1_4", "nowhere")}},
           {"notice", QJsonArray{notice("1", "2,5", "both"), notice("2", "2", "pop")}}});
    ASSERT_TRUE(update());
    EXPECT_EQ(manager().topBanner()->ID, "late");
    EXPECT_EQ(manager().giftModel()->ID, "gift");
    EXPECT_EQ(manager().bottomBanner()->ID, "bottom");
    EXPECT_EQ(manager().normalNotice()->ID, "both");
    EXPECT_EQ(manager().rechargeNotice()->ID, "both");
    ASSERT_EQ(manager().popNotices().size(), 1);

    // Newer data without a valid top banner leaves the old one in place.
    serve({{"banner", QJsonArray{banner("1_1", "stale", -20, -10)}}});
    ASSERT_TRUE(update());
    EXPECT_EQ(manager().topBanner()->ID, "late");
}

TEST_F(OperationManager, FallsBackToTheCacheAndKeepsItWhenTheReplyIsUnusable) {
    server.fail("/api/appinit");
    EXPECT_FALSE(update()) << "no reply and no cache";
    EXPECT_FALSE(manager().topBanner());

    serve({{"banner", QJsonArray{banner("1_1", "cached")}}});
    ASSERT_TRUE(update());
    const QByteArray cached = readFile(cacheFile()).value_or(QByteArray());
    ASSERT_FALSE(cached.isEmpty());

    server.fail("/api/appinit");
    EXPECT_TRUE(update());
    server.replyJson("/api/appinit", {{"state", 302}});
    EXPECT_TRUE(update());
    // A null cannot be written as a property list: published, but the old cache stays.
    QJsonObject withNull = banner("1_1", "fresh");
    withNull["title"] = QJsonValue::Null;
    serve({{"banner", QJsonArray{withNull}}});
    EXPECT_TRUE(update());
    EXPECT_EQ(manager().topBanner()->ID, "fresh");
    EXPECT_EQ(manager().operationsDict()->value("banner").toArray().first()["id"], "fresh");
    EXPECT_EQ(readFile(cacheFile()).value_or(QByteArray()), cached);

    // A damaged cache leaves no data to publish, and the positions as they were.
    ASSERT_TRUE(writeFileAtomically(cacheFile(), "<plist><dict><key>banner"));
    server.fail("/api/appinit");
    EXPECT_FALSE(update());
    EXPECT_FALSE(manager().operationsDict());
    EXPECT_EQ(manager().topBanner()->ID, "fresh");
}

TEST_F(OperationManager, TheNextLaunchWaitsForTheUpdateAndFallsBackToTheCache) {
    const QJsonObject data{{"banner", QJsonArray{banner("1_1", "top")}},
                           {"notice", QJsonArray{notice("1", "2", "bar"), notice("2", "2", "pop")}}};
    launches({[&] {
                  serve(data);
                  ASSERT_TRUE(update());
              },
              [&] {
                  EXPECT_FALSE(manager().topBanner() || manager().normalNotice()) << "empty until the update";
                  server.fail("/api/appinit", 500);
                  ASSERT_TRUE(update());
                  EXPECT_EQ(manager().topBanner()->ID, "top");
                  EXPECT_EQ(manager().normalNotice()->ID, "bar");
                  EXPECT_EQ(manager().popNotices().size(), 1);
              }});
}

// Operations that are not lists hold nothing: the reply is published as one without them, and what the shelf shows
// stays.
TEST_F(OperationManager, DataWithoutListsOfOperationsIsPublishedAsEmpty) {
    serve({{"banner", QJsonArray{banner("1_1", "top")}}});
    ASSERT_TRUE(update());
    int failed = 0;
    kUpdateOperationFailureNotification.observe(processOwner(), [&] { ++failed; });
    serve({{"banner", QJsonObject{{"1", banner("1_1", "other")}}}, {"notice", "none"}});
    EXPECT_TRUE(update());
    EXPECT_EQ(failed, 0);
    ASSERT_TRUE(manager().topBanner());
    EXPECT_EQ(manager().topBanner()->ID, "top");
    EXPECT_TRUE(manager().popNotices().isEmpty());
    kUpdateOperationFailureNotification.stopObserving(processOwner());
}

TEST_F(OperationManager, APopNoticePopsOncePerRunUntilItsCountIsUsedUp) {
    // A notice without an id is never counted nor shown.
    serve(
        {{"notice", QJsonArray{notice("2", "2", "", "3"), notice("2", "2", "A", "0"), notice("2", "2,4", "B", "2")}}});
    ASSERT_TRUE(update());
    EXPECT_EQ(counts(), (QVariantMap{{"A", "0"}, {"B", "2"}}));

    popOnShelf();
    EXPECT_EQ(popUp.shown, QStringList{"B:确定/取消"});
    EXPECT_EQ(counts().value("B"), "1");
    popUp.cancel();
    EXPECT_EQ(popUp.handedOver, 1);

    // The same run: B does not pop again, and the chain goes on at once.
    popOnShelf();
    EXPECT_EQ(popUp.shown.size(), 1);
    EXPECT_EQ(popUp.handedOver, 2);
    // Not meant for the bookstore tab.
    manager().showPopNotice(OperationPosition::BookStore);
    EXPECT_EQ(popUp.handedOver, 3);

    // A later reply with a larger count does not renew a notice that is known.
    serve({{"notice", QJsonArray{notice("2", "2", "B", "5")}}});
    ASSERT_TRUE(update());
    EXPECT_EQ(counts().value("B"), "1");
}

TEST_F(OperationManager, ConfirmingOpensTheLinkAndTheChainFollowsTheLink) {
    struct Pages : OperationPages {
        void openWebPage(const QString& title, const QString& url, std::function<void()> didLeave) override {
            opened << title + "|" + url;
            leave = std::move(didLeave);
        }
        QStringList opened;
        std::function<void()> leave;
    } pages;
    connectPort<OperationPages>(&pages);
    struct Router : AppLinkRouter {
        bool handleCommandUrl(const QString& url, PLVCommandSource source) override {
            links << url;
            EXPECT_EQ(source, PLVCommandSource::InsideApp);
            return true;
        }
        QStringList links;
    } router;
    connectPort<AppLinkRouter>(&router);

    QJsonObject web = notice("2", "2", "web", "3");
    web["jumpUrl"] = " https://example.org/a ";
    web["popTitle"] = "去看看";
    serve({{"notice", QJsonArray{web}}});
    ASSERT_TRUE(update());
    popOnShelf();
    EXPECT_EQ(popUp.shown, QStringList{"web:去看看/取消"});
    popUp.sure();
    EXPECT_EQ(pages.opened, QStringList{"|https://example.org/a"});
    EXPECT_EQ(popUp.handedOver, 0);
    pages.leave();
    EXPECT_EQ(popUp.handedOver, 1);

    manager().jumpToURL({}, "vadavizudid://internal?module=bookshelf");
    EXPECT_EQ(router.links.size(), 1);
    EXPECT_EQ(popUp.handedOver, 1) << "an app link ends the chain";
    manager().jumpToURL({}, "ftp://elsewhere");
    EXPECT_EQ(popUp.handedOver, 2);

    manager().jump(BannerJumpType::BookCover, " 123 ");
    EXPECT_EQ(router.links.value(1), PLVOperationManager::bookCoverLink("123"));
    manager().jump(BannerJumpType::BookCover, "  ");
    manager().jump(BannerJumpType::Kind3, "https://example.org");
    EXPECT_EQ(router.links.size(), 2);

    connectPort<OperationPages>(nullptr);
    connectPort<AppLinkRouter>(nullptr);
}

} // namespace pelio::test
