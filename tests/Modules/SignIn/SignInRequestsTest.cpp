/*
 * Drives the sign-in requests against a test server and checks both sides of each exchange: the
 * signed, partly scrambled form that went out and the reply that the models read. The send helper
 * starts a request, waits for its answer and pairs it with what the server last received on that
 * path. The fixture sets the clock to 15 January 2018 before each test, and the expected seeds,
 * days and bundle versions follow from that date. The bundle test at the end needs no server: it
 * unpacks the drawn zip with minizip and decodes its pictures.
 */
#include "Modules/SignIn/Requests/SignInRequests.h"

#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/Utilities/Text.h"
#include "Modules/SignIn/Models/PLVSignInPlantModel.h"
#include "Modules/SignIn/SignInFixtures.h"
#include "server/SignIn.h"
#include "server/SignInPictures.h"
#include "support/TestServer.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include <minizip/unzip.h>

namespace pelio::test {
namespace {

// The reply is empty when the request failed or was not answered in time; the request is the
// newest one the server holds for the path, so it must be taken before another is sent there.
struct Sent {
    std::optional<QJsonObject> reply;
    server::Request request;
};

template <class Request>
Sent send(TestServer& server, const std::shared_ptr<Request>& request, const QString& path) {
    QObject owner;
    // Two levels of optional keep "no answer yet" apart from "answered without a reply": the
    // failure block stores an empty inner value in a filled outer one, which ends the wait below.
    std::optional<std::optional<QJsonObject>> answer;
    request->startWithCompletionBlockWithSuccess(
        &owner, [&](PLVBaseRequest& answered) { answer = answered.responseBusinessObject(); },
        [&](PLVBaseRequest&) { answer = std::optional<QJsonObject>(); });
    // The blocks above write into locals of this function, so the wait has to come before the
    // return.
    EXPECT_TRUE(waitWithoutTime([&] { return answer.has_value(); }));
    return {answer.value_or(std::nullopt), server.last(path)};
}

// The values are joined without a separator and the key follows them, so their order counts: {"1",
// stamp, "9001"} hashes "1", the stamp, "9001" and the key as one run of text.
QString signOf(const QStringList& values) {
    return md5HexString(values.join(QString()) + appConfig(kSignInSignKey));
}

class SignInRequests : public testing::Test {
protected:
    void SetUp() override {
        fixSignInTimeZone();
        Clock::setNow(QDateTime::fromSecsSinceEpoch(serverTimeOf(2018, 1, 15)));
        server.activateAs();
    }
    // Built anew over the server's own store on each call, so a month set through it is the month
    // the server then answers from.
    server::SignInMonths months() { return server::SignInMonths(server.site()->store()); }

    TestServer server;
};

TEST_F(SignInRequests, EachRequestIsSignedAndScrambledAsTheServerExpects) {
    // signOf takes its key from this same setting, so an empty or cut key could go unnoticed in
    // the comparisons below; the length pins it.
    EXPECT_EQ(appConfig(kSignInSignKey).size(), 31);
    // Read once for all the cases, which holds only while the clock stays at the second that SetUp
    // gave it.
    const QString stamp = QString::number(Clock::secondsSinceEpoch());
    // The scrambled column lists field names, the signed column lists values. The two are
    // independent: the last case signs five values but scrambles only user_id.
    const struct {
        std::shared_ptr<SignInBaseRequest> request;
        QString path;
        QString scrambled;
        QStringList signedValues;
    } cases[] = {
        {std::make_shared<PLVBeanInfoRequest>(), "/api/signv2/page", "user_id:timestamp:sign", {stamp, "9001"}},
        {std::make_shared<PLVAwardListRequest>(), "/api/signv2/prizelist", "user_id:timestamp:sign", {stamp, "9001"}},
        {std::make_shared<PLVSignInRequest>(PLVSignInMode::ReWater),
         "/api/signv2/signin",
         "user_id:imei:sn:timestamp:sign",
         {"2", stamp, "9001"}},
        {std::make_shared<PLVSignInRequest>(),
         "/api/signv2/signin",
         "user_id:imei:sn:timestamp:sign",
         {"1", stamp, "9001"}},
        {std::make_shared<PLVPickFruitRequest>("201801"),
         "/api/signv2/pick",
         "user_id:imei:sn:timestamp:sign",
         {"201801", stamp, "9001"}},
        {std::make_shared<PLVSignInResourceVersionRequest>(),
         "/api/sign/topicinfo",
         "user_id",
         {PLVAppSettings::sharedInstance().DeviceID(), "1", PLVAppSettings::sharedInstance().simulatedSN(), stamp,
          "9001"}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.path.toStdString());
        const Sent sent = send(server, each.request, each.path);
        EXPECT_EQ(sent.request.form.value("reqEncryptParam"), each.scrambled);
        // The form holds the fields as they travelled, while param gives the sign in readable form
        // even where the scrambled list names it.
        EXPECT_NE(sent.request.form.value("user_id"), "9001") << "the user id never travels in the clear";
        EXPECT_EQ(sent.request.param("sign"), signOf(each.signedValues));
        EXPECT_EQ(sent.request.form.value("reqEncryptType"), "1");
        ASSERT_TRUE(sent.reply) << "the server accepted it and its scrambled reply was read";
    }
    // The pick's seed goes out in the clear; the watering has no prop.
    EXPECT_EQ(server.last("/api/signv2/pick").form.value("seedId"), "201801");
    // The last request on this path is the plain watering, because its case stands after the magic
    // one in the table. In the other order this would find the magic water's propType.
    EXPECT_FALSE(server.last("/api/signv2/signin").params.contains("propType"));
}

TEST_F(SignInRequests, WateringAndMagicWaterFollowTheServersMonth) {
    // Index 0 is the 1st, so the missed days are the 3rd and the 7th and today, the 15th, is still
    // open. That leaves twelve watered days, and the final 1 given to setMonth is the stock of
    // magic water.
    QList<int> days(15, server::SignInMonths::Watered);
    days[2] = days[6] = server::SignInMonths::Missed;
    days[14] = server::SignInMonths::None;
    months().setMonth("9001", QDate(2018, 1, 15), days, 1);

    const auto water = [&](PLVSignInMode mode) {
        return *send(server, std::make_shared<PLVSignInRequest>(mode), "/api/signv2/signin").reply;
    };
    const QJsonObject first = water(PLVSignInMode::Water);
    EXPECT_EQ(signInReplyState(first), 200);
    EXPECT_EQ(first["data"]["userInfo"]["seedWaterState"], "1");
    // The first call has filled the 15th, so a second plain watering on the same day gets another
    // state.
    EXPECT_EQ(signInReplyState(water(PLVSignInMode::Water)), 323);

    const QJsonObject magic = water(PLVSignInMode::ReWater);
    EXPECT_EQ(server.last("/api/signv2/signin").param("signType"), "2");
    EXPECT_EQ(server.last("/api/signv2/signin").param("propType"), "1");
    EXPECT_EQ(signInReplyState(magic), 200);
    EXPECT_EQ(magic["data"]["day"], "7") << "the latest missed day is made up";

    // The 3rd is still missed, but the one magic water went on the 7th. The refusal still carries
    // the whole page in its data, which the plant model reads below.
    const QJsonObject empty = water(PLVSignInMode::ReWater);
    EXPECT_EQ(signInReplyState(empty), 326);
    EXPECT_EQ(empty["data"]["paySwitch"], "1");
    EXPECT_EQ(empty["data"]["remainPayNum"], "3");

    // The page is one the plant model reads: every scalar a text, and the calendar in the same zone.
    PLVSignInPlantModel plant;
    plant.updateData(empty["data"].toObject(), nullptr);
    // Twelve days from the start and today make 13; with one day made up and one lost that is 15,
    // and the 16 days left of January's 31 are the ones not watered.
    EXPECT_EQ(plant.waterDays, 13);
    EXPECT_EQ(plant.repouringDays, 1);
    EXPECT_EQ(plant.loseDays, 1);
    EXPECT_EQ(plant.waterNum, 0u);
    ASSERT_TRUE(plant.calendarInfo);
    EXPECT_EQ(plant.calendarInfo->days.size(), 31);
    EXPECT_EQ(plant.calendarInfo->days[6]->dayState, 2);
    EXPECT_EQ(plant.calendarInfo->days[2]->dayState, 3);
    EXPECT_EQ(plant.notWaterDays, 16);
    EXPECT_EQ(plant.seedId, 201801);

    // Unknown or badly signed callers are turned away.
    server.site()->accounts().setNextUserId(1);
    // The state is scripted here, and it still has to arrive as a reply, not as a failure, since
    // the next line reads it from one.
    server.replyScrambled("/api/signv2/page", {{"state", 304}});
    EXPECT_EQ(signInReplyState(*send(server, std::make_shared<PLVBeanInfoRequest>(), "/api/signv2/page").reply), 304);
}

TEST_F(SignInRequests, PrizesArePickedOnceAndTheirListCarriesPictures) {
    // Fourteen watered days without a gap are what brings the prize p14 within reach; today has no
    // entry.
    months().setMonth("9001", QDate(2018, 1, 15), QList<int>(14, server::SignInMonths::Watered), 0);
    const Sent list = send(server, std::make_shared<PLVAwardListRequest>(), "/api/signv2/prizelist");
    ASSERT_TRUE(list.reply);
    const auto awards = PLVAwardListModel::fromData(*list.reply);
    ASSERT_TRUE(awards);
    ASSERT_TRUE(awards->find("p14"));
    EXPECT_EQ(awards->find("p14")->gainTypeEnum, 1);
    EXPECT_TRUE(awards->find("p14")->imgUrl.startsWith(server.url("/signin/prize/")));

    const auto pick = [&](const QString& seed) {
        return *send(server, std::make_shared<PLVPickFruitRequest>(seed), "/api/signv2/pick").reply;
    };
    const QJsonObject picked = pick("201801");
    EXPECT_EQ(signInReplyState(picked), 200);
    EXPECT_EQ(picked["data"]["prizeId"], "p14");
    EXPECT_EQ(signInReplyState(pick("201801")), 403);
    // The test stored nothing for December 2017, so its seed is refused with a state of its own,
    // different from that of a seed already picked.
    EXPECT_EQ(signInReplyState(pick("201712")), 402);
}

TEST_F(SignInRequests, BundleVersionsMustBePlainNames) {
    const Sent sent = send(server, std::make_shared<PLVSignInResourceVersionRequest>(), "/api/sign/topicinfo");
    ASSERT_TRUE(sent.reply);
    const auto model = PLVSignInResourceVersionModel::initWithDict(*sent.reply);
    ASSERT_TRUE(model.curMonth);
    // Both versions follow the clock: January 2018 gives 201801 and the month after it 201802.
    EXPECT_EQ(model.curMonth->version, "seed_201801_1");
    EXPECT_EQ(model.nextMonth->version, "seed_201802_1");
    EXPECT_EQ(model.getCurMonthUrl(), server.url("/signin/bundle/seed_201801_1.zip"));

    // A version may not be empty, a dot name, or hold a slash or a zero character. The last name
    // is put together from pieces because a literal would end at the zero.
    for (const QString& version :
         {QString("../x"), QString("a/b"), QString(".."), QString("."), QString(), QString("a") + QChar(0) + "b"}) {
        const auto bad = PLVSignInResourceVersionModel::initWithDict(
            {{"curMonth", QJsonObject{{"version", version}, {"url", "http://x"}}}});
        EXPECT_FALSE(bad.curMonth) << version.toStdString();
        // The address sent along with a refused version is dropped with it.
        EXPECT_EQ(bad.getCurMonthUrl(), "");
    }

    // A state sent as a text is read like a number; any other state gives no model.
    server.replyScrambled("/api/sign/topicinfo",
                          {{"state", "200"}, {"data", QJsonObject{{"curMonth", QJsonObject{{"version", "v_1"}}}}}});
    auto request = std::make_shared<PLVSignInResourceVersionRequest>();
    send(server, request, "/api/sign/topicinfo");
    EXPECT_EQ(request->getRetCode(), 200);
    ASSERT_TRUE(request->versionModel());
    // The scripted data has no nextMonth, and a missing month gives an empty address.
    EXPECT_EQ(request->versionModel()->getNextMonthUrl(), "");
    server.replyScrambled("/api/sign/topicinfo", {{"state", 500}, {"data", QJsonObject{}}});
    send(server, request, "/api/sign/topicinfo");
    // The same request object is sent twice so that this also shows the model of the first reply
    // being cleared by the second.
    EXPECT_FALSE(request->versionModel());
}

// The bundle that the server draws holds each picture at both scales, as sound PNGs.
TEST(SignInBundle, HoldsThePlantTheFruitTheGroundAndTheBackgroundAtBothScales) {
    // A name with a path in it draws nothing, although the part after the slash is a good version.
    EXPECT_TRUE(server::signInBundle("../seed_201801_1").isEmpty());
    const QByteArray zip = server::signInBundle("seed_201801_1");
    const QString path = scratchFile("bundle.zip", zip);
    unzFile archive = unzOpen64(path.toUtf8().constData());
    ASSERT_TRUE(archive);
    QMap<QString, QImage> images;
    for (int status = unzGoToFirstFile(archive); status == UNZ_OK; status = unzGoToNextFile(archive)) {
        // minizip ends the name with a zero only when it is shorter than the buffer, so the names
        // in the bundle must stay below 256 characters.
        char name[256];
        unz_file_info64 info;
        unzGetCurrentFileInfo64(archive, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        // Sized from the entry's header so that one read takes the whole picture.
        QByteArray content(static_cast<qsizetype>(info.uncompressed_size), '\0');
        unzOpenCurrentFile(archive);
        unzReadCurrentFile(archive, content.data(), static_cast<unsigned>(content.size()));
        unzCloseCurrentFile(archive);
        // A picture that can't be decoded goes in as a null image, which the loop at the end
        // finds. Equal names would replace each other, so the count below is of distinct names.
        images.insert(name, QImage::fromData(content, "PNG"));
    }
    unzClose(archive);

    EXPECT_EQ(images.size(), 18);
    // Both scales show the same area: 750 by 900 at two pixels a point and 1125 by 1350 at three
    // are each 375 by 450 points. A missing name yields a null image, whose size matches neither.
    EXPECT_EQ(images.value("beanImages/background@2x.png").size(), QSize(750, 900));
    EXPECT_EQ(images.value("beanImages/background@3x.png").size(), QSize(1125, 1350));
    EXPECT_EQ(images.value("beanImages/seed_0_1_2@3x.png").size(), QSize(450, 450));
    EXPECT_FALSE(images.value("beanImages/seed_27_28_29_30_31@2x.png").isNull());
    EXPECT_FALSE(images.value("beanImages/fruit@2x.png").isNull());
    EXPECT_FALSE(images.value("beanImages/ground@3x.png").isNull());
    for (const QImage& image : images)
        EXPECT_FALSE(image.isNull());
}

} // namespace
} // namespace pelio::test
