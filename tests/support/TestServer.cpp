/*
 * Runs a local server inside the test's process and points the app's settings, base URL and
 * request filter at it. A reader or a switch is set up from both ends: the data goes into the
 * server's site, then the app's own managers fetch it while events are handled until they report
 * back. Those waits leave the app's clock alone; only the pause for user data moves it. Canned
 * replies and failures go through script(), and last() and securityCode() read back what was
 * recorded.
 */
#include "support/TestServer.h"

#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Network/PLVUrlManager.h"
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/User/PLVAccountRequest.h"
#include "CommonLibs/User/PLVUserManager.h"

#include <QRegularExpression>

namespace pelio::test {

namespace {

constexpr Duration kUserDataDelay = 500ms;

// step() brings the clock past the delay, so that work timed for it starts, but does not wait for
// workers; settle() then lets them finish. The order matters.
void waitForUserData() {
    step(kUserDataDelay);
    settle();
}

} // namespace

TestServer::TestServer() : m_server(scratchPath("server")) {
    // Switched on before the server starts, so that the first request is recorded too.
    m_server.stage().setRecording(true);
    EXPECT_TRUE(m_server.start()) << "The local server cannot listen";
    // A shelf starts empty unless a test asks for recommendations.
    server::setRecommendations(*site(), false);
    // The handler owns a share of the console, because m_console is destroyed before m_server and
    // the server's thread may still write a line in between.
    site()->setConsole([console = m_console](const QString& line) {
        const std::lock_guard lock(console->mutex);
        console->lines.append(line);
    });

    // The published settings go in first, since innerServer() is read from the same object below.
    PLVAppSettings& settings = PLVAppSettings::sharedInstance();
    const QVariantMap published = site()->appSettings();
    for (const auto& [key, value] : published.asKeyValueRange())
        settings.setConfigValue(key, value.toString());

    PLVNetWorkManager::startMonitoringReachabilityStatus();
    PLVNetworkConfig::sharedInstance().setBaseUrl(settings.innerServer());
    PLVNetworkConfig::sharedInstance().addUrlFilter(PLVUrlManager::sharedInstance());
}

QString TestServer::url(const QString& path) {
    return site()->url(path);
}

void TestServer::activateAs(const QString& userId) {
    PLVUserManager& users = PLVUserManager::sharedInstance();
    // A user who is already there stays, even when `userId` names another one.
    if (!users.isDefaultUser())
        return;

    // The test may have laid out this reader's rows already.
    site()->accounts().giveNextReaderId(userId.toLongLong());
    users.activateUserWithCompletion();
    ASSERT_TRUE(waitWithoutTime([&] { return users.userId() == userId; })) << "The activation failed";
    waitForUserData();
}

QString TestServer::addAccount(const QString& phone, const QString& password, const QString& nickName) {
    // Far from the visitors' ids, and without using one up.
    constexpr qint64 kFirstAccountId = 20001;

    // Held from the search to the save, so that the id found free is still free when it is used.
    // With 20001 and 20002 taken the search ends at 20003.
    const server::LockedSite locked = site();
    qint64 id = kFirstAccountId;
    while (locked->accounts().find(QString::number(id)))
        ++id;

    server::Account account{.id = QString::number(id), .phone = phone, .nickName = nickName};
    account.setPassword(PLVAccountRequest::passwordDigest(password));
    locked->accounts().save(account);
    return account.id;
}

void TestServer::logIn(const QString& phone, const QString& password) {
    QObject observer;
    // Empty until one of the two notifications comes, so a refused login ends the wait at once
    // instead of using up its patience.
    std::optional<bool> succeeded;
    kUserDidLogin.observe(&observer, [&] { succeeded = true; });
    kUserLoginFail.observe(&observer, [&] { succeeded = false; });

    PLVUserManager::sharedInstance().login(phone, password, PLVUserLoginStyle::Account);
    ASSERT_TRUE(waitWithoutTime([&] { return succeeded.has_value(); }) && *succeeded) << "The login failed";
    waitForUserData();
}

void TestServer::deliverSwitch(const QString& name, bool value) {
    // The lock on the site ends with this statement. It must not last into the wait below, in
    // which the server has to answer.
    site()->setAppInfo("configinfo", name, value);

    QObject owner;
    std::optional<bool> arrived;
    PLVAppInfoManager::sharedInstance().updateAppInfoWithCompletionBlock(&owner, [&](bool ok) { arrived = ok; });
    ASSERT_TRUE(waitWithoutTime([&] { return arrived.has_value(); }) && *arrived) << "No app information arrived";
}

QString TestServer::securityCode(const QString& phone) {
    static const QRegularExpression code("(\\d{6})");
    const std::lock_guard lock(m_console->mutex);
    // Newest line first, so a second code for the same number wins over the first.
    for (auto line = m_console->lines.crbegin(); line != m_console->lines.crend(); ++line) {
        // The search starts behind the phone number, whose own digits would match six in a row. If
        // no code follows, the result is empty and older lines are not tried.
        if (line->contains(phone))
            return code.match(line->mid(line->indexOf(phone) + phone.size())).captured(1);
    }
    return {};
}

void TestServer::reply(const QString& pattern, const server::Response& response, int times) {
    script(pattern, {.response = response, .times = times});
}

void TestServer::replyJson(const QString& pattern, const QJsonObject& object, int times) {
    reply(pattern, server::Response::json(object), times);
}

void TestServer::replyScrambled(const QString& pattern, const QJsonObject& object, int times) {
    // A statement of its own, so the site's lock is gone before the reply is scripted.
    const server::Response response = site()->protocol().scrambled(object);
    reply(pattern, response, times);
}

void TestServer::fail(const QString& pattern, int status, int times) {
    reply(pattern, server::Response::error(status), times);
}

void TestServer::cut(const QString& pattern, qint64 afterBytes, int times) {
    script(pattern, {.cutAfter = afterBytes, .times = times});
}

server::Request TestServer::last(const QString& pattern) {
    const QList<server::Request> requests = received(pattern);
    // Does not return on failure. For an empty list the index below is -1, and value() then gives
    // a default-made request instead of reading outside the list.
    EXPECT_FALSE(requests.isEmpty()) << "The server has not received " << pattern.toStdString();
    return requests.value(requests.size() - 1);
}

} // namespace pelio::test
