// The doors that the real server keeps shut, tried from outside through HTTP as a stranger would try them: somebody
// else's purchases, partner token, sign-in month and login, with what can be learnt of a reader and what ships with the
// app; and the names and the bill that every reader must be able to trust. Each attack gets nowhere and leaves the
// server's data as it was, and the same request from the reader's own login goes through.
#include "server/killed/ServerTrial.h"

#include "CommonLibs/Database/SqliteConnection.h"
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/Utilities/Json.h"
#include "Modules/Payment/PayCodes.h"
#include "Platform/System/Clock.h"
#include "server/OutsideTokens.h"
#include "server/Store.h"
#include "support/CoreSignedRequests.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrlQuery>

namespace pelio::test {
namespace {

using server::md5Hex;
using server::Request;

constexpr const char* kLoginPath = "/appapi/login_server/ios/app_public_login_server.php";
constexpr int kLoggedIn = 200;
constexpr int kUnverified = 106;
constexpr int kIdentityRefused = 304;

// Somebody logged in on a device, with the serial of that login.
struct Caller {
    QString id;
    QString device;
    QString serial;
};

QJsonObject jsonOf(const HttpReply& reply) {
    return QJsonDocument::fromJson(reply.body).object();
}

// What the service's sandbox grants the client on a device.
QJsonObject grantOf(const QString& service, const QString& device) {
    const QJsonObject call{{"call", "authorize"}, {"device", device}};
    return jsonOf(fetch(serverUrl("/sandbox/" + service + "/authorize"), toJsonText(call).toUtf8()));
}

QJsonObject outsideLogin(const QString& token, const QString& device, const QString& serial = "serial") {
    return jsonOf(fetch(serverUrl(kLoginPath), formOf(outsideLoginForm(shippedKeys(), "3", token, device, serial))));
}

// A reader of a QQ account of their own, logged in on the device.
Caller readerOn(const QString& device, const QString& serial) {
    const QJsonObject admitted = outsideLogin(grantOf("qq", device)["access_token"].toString(), device, serial);
    EXPECT_EQ(admitted["status"], kLoggedIn);
    return {admitted.value("data")["userid"].toString(), device, serial};
}

// The same request from another caller: the device and serial are neither signed nor scrambled.
Request from(Request request, const QString& device, const QString& serial) {
    request.params.insert("imei", device);
    request.params.insert("sn", serial);
    return request;
}

HttpReply accountPage(const QString& page, const Caller& caller) {
    const QUrlQuery query{{"user_id", caller.id}, {"imei", caller.device}, {"sn", caller.serial}};
    return fetch(serverUrl("/user/data/" + page + "?" + query.toString(QUrl::FullyEncoded)));
}

class ServerDoors : public testing::Test {
protected:
    void SetUp() override {
        prepareTheApp();
        ASSERT_TRUE(m_server->start()) << m_server->errors().toStdString();
    }

    // Stops the server, lets `change` write its data directory, and starts it again on that.
    void restartAfter(const std::function<void()>& change) {
        ASSERT_FALSE(m_server->stop());
        change();
        m_server = std::make_unique<ServerProcess>(m_data);
        ASSERT_TRUE(m_server->start()) << m_server->errors().toStdString();
    }

    QMap<QString, QString> records() const { return recordsOf(m_data); }

    const QString m_data = scratchPath("data");
    std::unique_ptr<ServerProcess> m_server = std::make_unique<ServerProcess>(m_data);
};

TEST_F(ServerDoors, MoneyAndPrivatePagesNeedTheSerialOfTheReadersLogin) {
    const Caller reader = readerOn("device-of-the-reader", "serial-of-the-login");
    ASSERT_FALSE(reader.id.isEmpty());
    const Request chapter = buyRequest(shippedKeys(), reader.id, "300", "3004", "5");
    const QMap<QString, QString> before = records();
    for (const QString& serial : {QString("serial-of-another"), QString(), QString("' OR '1'='1")}) {
        EXPECT_EQ(sent(from(chapter, reader.device, serial))["state"], kIdentityRefused) << serial.toStdString();
        for (const char* page : {"billing", "purchases", "coupons"})
            EXPECT_EQ(accountPage(page, {reader.id, reader.device, serial}).status, 403) << page;
    }
    EXPECT_EQ(records(), before) << "no bean, bill line or chapter changed hands";

    EXPECT_EQ(sent(from(chapter, reader.device, reader.serial))["state"], 200);
    const QJsonArray bill = jsonOf(accountPage("billing", reader))["bill"].toArray();
    ASSERT_EQ(bill.size(), 1);
    EXPECT_EQ(bill.first()["beans"].toDouble(), -5);
}

// A login kept by a server before logins had serials: the device's record names the user, with no serial. The device id
// and user id are all that anyone needs to send; neither is a secret.
TEST_F(ServerDoors, ALoginKeptBeforeSerialsOpensNothingUntilTheReaderLogsInAgain) {
    const Caller reader = readerOn("device-of-the-reader", "serial-of-the-login");
    ASSERT_FALSE(reader.id.isEmpty());
    restartAfter([&] {
        SqliteConnection database(m_data + "/server.db");
        server::Store::addDigest(database);
        database.run(
            "UPDATE records SET body = json_remove(body, '$.serial'), checksum = record_digest(collection, id, "
            "json_remove(body, '$.serial')) WHERE collection = 'devices' AND id = ?",
            {reader.device});
    });
    ASSERT_FALSE(records().value("devices/" + reader.device).contains("serial"));

    const auto stamped = [](const char* key) {
        const QString stamp = QString::number(QDateTime::currentSecsSinceEpoch());
        return FormFields{{"timestamp", stamp}, {"key", md5Hex(shippedKeys().key(key) + stamp)}};
    };
    const auto caller = [&](const QString& serial) {
        return FormFields{{"user_id", reader.id}, {"imei", reader.device}, {"sn", serial}};
    };
    // The account check hands over the session and the phone number; the pay host's answers with the balance.
    const auto profile = [&](const QString& serial) {
        return QString::fromUtf8(fetch(serverUrl("/appapi/ppuser/ios/ppuser_app_imeisn2userid.php"),
                                       formOf(stamped("signAccount") + caller(serial)))
                                     .body);
    };
    const auto balance = [&](const QString& serial) {
        QUrlQuery query;
        for (const auto& [name, value] : caller(serial))
            query.addQueryItem(name, value);
        return QString::fromUtf8(
            fetch(serverUrl("/appapi/ppuser/ios/ppuser_app_imeisn2userid.php?" + query.toString(QUrl::FullyEncoded)),
                  formOf(stamped("signBalance")))
                .body);
    };
    const auto partnerBinding = [&](const QString& serial) {
        QUrlQuery query;
        for (const auto& [name, value] : caller(serial))
            query.addQueryItem(name, value);
        return jsonOf(fetch(serverUrl("/appapi/ppuser/ios/ppuser_app_bind_migu.php?" +
                                      query.toString(QUrl::FullyEncoded))))["access_token"]
            .toString();
    };
    const Request chapter = buyRequest(shippedKeys(), reader.id, "300", "3004", "5");
    const QMap<QString, QString> before = records();
    for (const QString& serial : {QString("any-serial"), reader.serial, QString()}) {
        const QString checked = profile(serial);
        EXPECT_TRUE(checked.contains(R"(<Validate state="0")")) << checked.toStdString();
        EXPECT_FALSE(checked.contains("session=") || checked.contains("mobile=")) << checked.toStdString();
        const QString wallet = balance(serial);
        EXPECT_FALSE(wallet.contains("<Wallet")) << wallet.toStdString();
        EXPECT_EQ(sent(from(chapter, reader.device, serial))["state"], kIdentityRefused) << serial.toStdString();
        EXPECT_TRUE(partnerBinding(serial).isEmpty()) << serial.toStdString();
        for (const char* page : {"billing", "purchases", "coupons"})
            EXPECT_EQ(accountPage(page, {reader.id, reader.device, serial}).status, 403) << page;
    }
    EXPECT_EQ(records(), before) << "no bean, chapter or token changed hands";

    // The reader logs in once more, which keeps the serial, and has all that they had.
    const Caller again = readerOn(reader.device, reader.serial);
    EXPECT_EQ(again.id, reader.id);
    EXPECT_TRUE(profile(reader.serial).contains(R"(<Validate state="1")"));
    EXPECT_TRUE(balance(reader.serial).contains(R"(<Wallet balance="20)")) << balance(reader.serial).toStdString();
    EXPECT_EQ(sent(from(chapter, reader.device, reader.serial))["state"], 200);
    EXPECT_FALSE(partnerBinding(reader.serial).isEmpty());
}

// The partner platform's session query, signed with the secret that ships with the app.
QString withSession(const QString& path, const QString& token) {
    const QString sign = md5Hex("pelio" + token + "K5917243" + shippedKeys().key("partnerClientSecret")).toUpper();
    const QUrlQuery query{{"appkey", "pelio"}, {"third_accesstoken", token}, {"sign_code", sign}};
    return appConfig("partnerTokenRoot") + path + "&" + query.toString(QUrl::FullyEncoded);
}

TEST_F(ServerDoors, OnlyTheReadersDeviceGetsTheirPartnerToken) {
    const Caller reader = readerOn("device-of-the-reader", "serial-of-the-login");
    // As the app makes it, from the reader's id and a key that ships with it.
    const QString partnerUser = md5Hex(reader.id) + md5Hex(shippedKeys().key("partnerAccountKey"));
    // A binding kept the old way, whose token anyone could compute, and five partner beans to spend.
    const QString oldToken = "pt" + md5Hex("token|" + partnerUser).left(22);
    restartAfter([&] {
        SqliteConnection database(m_data + "/server.db");
        server::Store::addDigest(database);
        const QString insert = "INSERT INTO records VALUES (?1, ?2, ?3, record_digest(?1, ?2, ?3))";
        database.run(insert, {"partnerTokens", oldToken, toJsonText(QJsonObject{{"user", partnerUser}})});
        database.run(insert, {"partnerWallets", partnerUser, R"({"hundredths": 500})"});
        addWalletLine(database, partnerUser, 1, 500);
    });

    const auto bind = [&](const FormFields& proof) {
        QUrlQuery query;
        for (const auto& [name, value] : proof)
            query.addQueryItem(name, value);
        return jsonOf(fetch(serverUrl("/appapi/ppuser/ios/ppuser_app_bind_migu.php?" +
                                      query.toString(QUrl::FullyEncoded))))["access_token"]
            .toString();
    };
    const auto partnerToken = [&](const FormFields& proof) {
        const HttpReply reply = fetch(appConfig("partnerTokenRoot") + "/sso/token4sdk",
                                      formOf(partnerTokenForm(shippedKeys(), partnerUser) + proof));
        return jsonOf(reply)["access_token"].toString();
    };
    const QList<FormFields> stolen{
        {{"user_id", reader.id}},
        {{"user_id", reader.id}, {"imei", reader.device}},
        {{"user_id", reader.id}, {"imei", reader.device}, {"sn", "' OR '1'='1"}},
        {{"user_id", reader.id}, {"imei", "device-of-another"}, {"sn", reader.serial}},
    };
    const QMap<QString, QString> before = records();
    for (const FormFields& proof : stolen) {
        EXPECT_TRUE(bind(proof).isEmpty()) << proof.size();
        EXPECT_TRUE(partnerToken(proof).isEmpty()) << proof.size();
    }
    EXPECT_EQ(records(), before) << "no token was issued";

    // The old token shows nothing and buys nothing: the partner sends its holder to sign in.
    const QString purchase = "/r/u/purchase?bid=m100&cid=1002&n=20";
    EXPECT_EQ(jsonOf(fetch(serverUrl("/iosapi/tivlar/space"), formOf({{"token", oldToken}})))["state"], "10004");
    EXPECT_TRUE(fetch(withSession(purchase, oldToken)).finalUrl.path().startsWith("/sso/auth"));
    EXPECT_EQ(records(), before) << "nothing was spent";

    // The reader's own login gets a new token on either road, which spends their beans.
    const FormFields proof{{"user_id", reader.id}, {"imei", reader.device}, {"sn", reader.serial}};
    const QString own = bind(proof);
    ASSERT_FALSE(own.isEmpty());
    EXPECT_NE(own, oldToken);
    EXPECT_FALSE(partnerToken(proof).isEmpty());
    EXPECT_EQ(jsonOf(fetch(withSession(purchase, own)))["result"], "0");
    EXPECT_EQ(jsonOf(fetch(serverUrl("/iosapi/tivlar/space"), formOf({{"token", own}})))["ticketBalance"], "2.60");
}

TEST_F(ServerDoors, TheSignInMonthIsShownOnlyToTheReadersLogin) {
    const Caller reader = readerOn("device-of-the-reader", "serial-of-the-login");
    const auto signIn = [&](const QString& path, const Caller& caller, server::Fields more = {}) {
        more.insert("user_id", reader.id);
        more.insert("imei", caller.device);
        more.insert("sn", caller.serial);
        const QStringList names = path.endsWith("signin") ? QStringList{"signType", "timestamp", "user_id"}
                                                          : QStringList{"timestamp", "user_id"};
        return sent(signedRequest(shippedKeys(), path, more, names, "signSignIn",
                                  {"user_id", "imei", "sn", "timestamp", "sign"}));
    };
    ASSERT_EQ(signIn("/api/signv2/signin", reader, {{"signType", "1"}})["state"], 200);

    const QMap<QString, QString> before = records();
    for (const Caller& stranger :
         {Caller{{}, "device-of-another", "serial-of-another"}, Caller{{}, "device-of-another", reader.serial},
          Caller{{}, reader.device, "' OR '1'='1"}, Caller{{}, reader.device, {}}}) {
        const QJsonObject page = signIn("/api/signv2/page", stranger);
        EXPECT_EQ(page["state"], kIdentityRefused) << stranger.device.toStdString();
        EXPECT_FALSE(page.contains("data")) << "no watered days and no magic water";
    }
    EXPECT_EQ(records(), before);

    const QJsonObject own = signIn("/api/signv2/page", reader).value("data")["userInfo"].toObject();
    EXPECT_EQ(own["waterDays"], "1");
    EXPECT_EQ(own["seedWaterState"], "1");
}

TEST_F(ServerDoors, AnOutsideLoginNeedsItsTokenFromItsDeviceOnceAndInTime) {
    const QJsonObject granted = grantOf("qq", "phone");
    const QString openId = granted["openid"].toString();
    const QString token = granted["access_token"].toString();
    ASSERT_FALSE(openId.isEmpty());
    // What the sandbox gave on that device a little longer ago than a token lasts.
    const QDateTime now = QDateTime::currentDateTime();
    Clock::setNow(now.addSecs(-server::OutsideTokens::kValidSeconds - 60));
    const QString late = server::OutsideTokens::issue("qq", openId, "phone");
    Clock::setNow(now);

    const QMap<QString, QString> before = records();
    const struct {
        const char* what;
        QString token;
    } refused[] = {
        {"issued to another device", grantOf("qq", "tablet")["access_token"].toString()},
        {"run out", late},
        {"the open id alone", openId},
    };
    for (const auto& [what, tpid] : refused)
        EXPECT_EQ(outsideLogin(tpid, "phone")["status"], kUnverified) << what;
    EXPECT_EQ(records(), before) << "no account was made and no token was spent";

    // A grant asked again at once, as by a reader who logs out and in again, is a token of its own.
    const QString again = grantOf("qq", "phone")["access_token"].toString();
    ASSERT_EQ(outsideLogin(token, "phone")["status"], kLoggedIn);
    EXPECT_EQ(outsideLogin(token, "phone")["status"], kUnverified) << "a token serves one login";
    EXPECT_EQ(outsideLogin(again, "phone")["status"], kLoggedIn);
}

TEST_F(ServerDoors, ANicknameOfCharactersThatShowNothingIsRefused) {
    const Caller reader = readerOn("phone", "serial");
    const auto accountKey = [] {
        const QString stamp = QString::number(QDateTime::currentSecsSinceEpoch());
        return FormFields{{"timestamp", stamp}, {"key", md5Hex(shippedKeys().key("signAccount") + stamp)}};
    };
    const auto edit = [&](const QString& nickName) {
        fetch(serverUrl("/appapi/ppuser/ios/ppuser_edit_info_server.php"),
              formOf(accountKey() + FormFields{{"imei", reader.device},
                                               {"sn", reader.serial},
                                               {"userid", reader.id},
                                               {"nickname", nickName}}));
        const HttpReply profile = fetch(
            serverUrl("/appapi/ppuser/ios/ppuser_app_imeisn2userid.php"),
            formOf(accountKey() + FormFields{{"imei", reader.device}, {"sn", reader.serial}, {"user_id", reader.id}}));
        return QRegularExpression("nickName=\"([^\"]*)\"").match(QString::fromUtf8(profile.body)).captured(1);
    };
    const struct {
        QString asked;
        QString kept;
    } cases[] = {
        {"小明", "小明"},
        {"\u200b\u200b\u200b", "小明"},
        {"\u202e\u202e\u2066\u2066", "小明"},
        {"\u202e\u2066阿\u200d\u200b\u00ad宁\ufeff", "阿宁"},
    };
    for (const auto& [asked, kept] : cases)
        EXPECT_EQ(edit(asked), kept) << asked.toStdString();
}

TEST_F(ServerDoors, TheBillAddsUpAfterAMembershipsGiftAndACouponsShare) {
    ASSERT_TRUE(activateTheReader());
    const PLVAppSettings& settings = PLVAppSettings::sharedInstance();
    ASSERT_EQ(grab({kOfferedCoupons.first()}), 200);
    Kept batch = wholeBatchOfBook300();
    const double price = batch.params.value("price").toDouble();
    ASSERT_GT(price, 10) << "more than the coupon";
    batch.params.insert("beanId", QString::number(kOfferedCoupons.first()));
    ASSERT_EQ(buy(batch), PayCode::kSuccess);
    ASSERT_EQ(buyMembership(membershipWithBeans("30", "3", "2")), PayCode::kSuccess);

    const Ledger ledger = readLedger();
    EXPECT_TRUE(billAddsUp(ledger)) << ledger.describe().toStdString();
    QStringList kinds;
    for (const QJsonValue line : ledger.rest["bill"].toArray())
        kinds.append(line["kind"].toString() + " " + QString::number(line["beans"].toDouble()));
    EXPECT_TRUE(kinds.contains("gift 50")) << kinds.join(", ").toStdString();
    const QJsonArray purchases = ledger.rest.value("bought")["purchases"].toArray();
    const auto chapter = std::ranges::find_if(
        purchases, [](const QJsonValue& purchase) { return purchase["bookId"] == QJsonValue("300"); });
    ASSERT_NE(chapter, purchases.end());
    EXPECT_EQ(QJsonValue(*chapter)["coupons"].toDouble(), 10) << "the coupon paid its share";

    const Request records = signedRequest(shippedKeys(), "/iosapi/buyrecord/list",
                                          {{"user_id", userId()},
                                           {"imei", settings.DeviceID()},
                                           {"sn", settings.simulatedSN()},
                                           {"bookIds", R"(["300"])"}},
                                          {"bookIds", "imei", "sn", "timestamp", "user_id"}, "signBuyRecord", {});
    const QJsonObject totals = sent(records).value("data")["300"].toObject();
    EXPECT_EQ(totals["sTicketDou"].toDouble(), 10) << toJsonText(totals).toStdString();
    EXPECT_EQ(std::llround(totals["sdou"].toDouble() * 100), std::llround(price * 100) - 1000);
}

} // namespace
} // namespace pelio::test
