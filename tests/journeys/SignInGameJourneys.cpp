#include "Modules/SignIn/Controller/PLVSignInViewController.h"
#include "Modules/SignIn/Manager/PLVSignInResourceManager.h"
#include "Modules/SignIn/Manager/SignInPaths.h"
#include "Modules/SignIn/Models/PLVSignInPlantModel.h"
#include "Modules/SignIn/SignInFixtures.h"
#include "Platform/System/Device.h"
#include "Platform/System/PropertyList.h"
#include "Platform/System/Reachability.h"
#include "Platform/System/UserDefaults.h"
#include "Platform/Ui/Scene/Director.h"
#include "server/SignIn.h"
#include "support/AppHarness.h"

#include <QDir>

namespace pelio::test {
namespace {

using namespace scene;
using Days = server::SignInMonths;

const QDate kTenth(2026, 11, 10);
const QString kSignIn = "/api/signv2/signin";

// Eight days watered and one made up before the tenth, with three magic waters.
void setTheTenth(TestServer& server, const QString& user = "9001") {
    QList<int> days(8, Days::Watered);
    days.append(Days::ReWatered);
    server::SignInMonths(server.site()->store()).setMonth(user, kTenth, days, 3);
}

void startOnTheTenth() {
    fixSignInTimeZone();
    Clock::setNow(QDateTime(kTenth, QTime(9, 0)));
}

// The game switched on, and no guide card in the way.
void launchWithTheGame(App& app) {
    app.server.site()->setAppInfo("configinfo", "isSpportSignIn", true);
    app.server.site()->setAppInfo("configinfo", "signGuidePageSwitch", false);
    app.launch();
}

Scene* runningScene() {
    return Director::existing() ? Director::existing()->runningScene() : nullptr;
}

PLVSignIn* game() {
    return dynamic_cast<PLVSignIn*>(runningScene());
}

PLVSignInLoading* loading() {
    return dynamic_cast<PLVSignInLoading*>(runningScene());
}

// A tap on a node of the running scene, through the window.
bool tapNode(const QString& name) {
    Scene* scene = runningScene();
    Node* node = scene ? scene->childByName(name) : nullptr;
    if (!node) {
        ADD_FAILURE() << "no node " << name.toStdString();
        return false;
    }
    ui::tapAt(Director::shared().screenRect(node).center());
    return true;
}

void openSignIn() {
    ui::tap("shelf.more");
    ui::tap(localized("StringBookShelfPopTipMySignIn"));
}

QStringList bubbleTexts(PLVSignIn* scene) {
    QStringList texts;
    for (Node* child : scene->children())
        if (auto* bubble = dynamic_cast<PLVCocosSigninPopView*>(child); bubble && bubble->contentLabel())
            texts << bubble->contentLabel()->text();
    return texts;
}

QStringList stripDays(PLVSignIn* scene) {
    QStringList days;
    for (PLVCocosDayButton* button : scene->fiveDaysView()->dayButtons())
        if (button->dayButton()->isVisible())
            days << button->dayButton()->title() + (button->todayCycle()->isVisible() ? "*" : "");
    return days;
}

TEST(SignInGameJourneys, TheFirstVisitFetchesTheMonthsPicturesAndTheSecondShowsTheGameAtOnce) {
    launches({[] {
                  startOnTheTenth();
                  App app;
                  setTheTenth(app.server);
                  app.server.hold("/signin/bundle/*");
                  launchWithTheGame(app);
                  openSignIn();
                  ASSERT_EVENTUALLY(loading());
                  EXPECT_EQ(loading()->progressText()->text(), "0%");
                  ui::screenshot("signin-first-loading");
                  app.server.release("/signin/bundle/*");
                  ASSERT_EVENTUALLY(game());
                  step(1500ms);

                  const QString version = Days::bundleVersionOf(kTenth);
                  EXPECT_TRUE(QFileInfo(SignInPaths::bundleDirectory(version) + "/beanImages").isDir());
                  EXPECT_FALSE(QFileInfo::exists(SignInPaths::bundleZipPath(version)));
                  EXPECT_EQ(UserDefaults::value("versionNoKey").toString(), version);
                  PLVSignIn* scene = game();
                  ASSERT_EVENTUALLY(scene->magicText()->text() == " x 3");
                  step(1500ms);
                  EXPECT_EQ(scene->curlevel(), 9);
                  EXPECT_EQ(stripDays(scene), QStringList({"9", "10*", "11", "12", "13", ""}));
                  EXPECT_TRUE(bubbleTexts(scene).contains(localized("StringSignInTellUserWater")));
                  ui::screenshot("signin-first-game");
                  // This version picks last month's fruit: said once, over the game.
                  ASSERT_EVENTUALLY(ui::isShown(localized("StringSigninCanPickContent")));
                  ui::tap(localized("StringToastKnown"));
                  step(500ms);

                  // Water: one request, the can, and the plant of the next level.
                  tapNode("signin.water");
                  tapNode("signin.water");
                  ASSERT_EVENTUALLY(scene->wateringCansShown() == 1);
                  EXPECT_EQ(app.server.count(kSignIn), 1);
                  const server::Request sent = app.server.last(kSignIn);
                  EXPECT_EQ(sent.param("signType"), "1");
                  EXPECT_FALSE(sent.params.contains("propType"));
                  EXPECT_EQ(sent.form.value("reqEncryptParam"), "user_id:imei:sn:timestamp:sign");
                  step(1200ms);
                  EXPECT_EQ(scene->wateringCansShown(), 0);
                  EXPECT_EQ(scene->wateringButton()->background(ButtonNode::State::Normal).cacheKey(),
                            TextureCache::shared().image("watering_hadwat").cacheKey());
                  EXPECT_EQ(scene->curlevel(), 10);
                  EXPECT_EQ(app.analyticsEvents(150007).size(), 1);
                  EXPECT_EQ(PropertyList::read(PLVSignInPlantModel::beanInfoFilePath())
                                .toMap()
                                .value("userInfo")
                                .toMap()
                                .value("waterDays"),
                            "9");
                  step(2s);
                  EXPECT_TRUE(bubbleTexts(scene).contains(localized("StringSigninFristWaterTip")));
                  ui::screenshot("signin-first-watered");
                  // A visitor is offered a login, once, with the first watering.
                  ASSERT_TRUE(ui::isShown(localized("StringSigninNoLoginTitle")));
                  ui::tap(localized("StringSigninNoLoginLeft"));
                  LifeCycle::terminate();
              },
              [] {
                  startOnTheTenth();
                  App app;
                  launchWithTheGame(app);
                  openSignIn();
                  EXPECT_TRUE(game()) << "the bundle is there: no loading";
                  EXPECT_EQ(app.server.count("/signin/bundle/*"), 0);
                  step(1500ms);
                  EXPECT_FALSE(bubbleTexts(game()).contains(localized("StringSigninFristWaterTip")))
                      << "once for the installation";
                  tapNode("signin.close");
                  step(1500ms);
                  EXPECT_EQ(runningScene(), nullptr == game() ? runningScene() : nullptr);
                  EXPECT_TRUE(ui::isShown("shelf.more"));
              }});
}

} // namespace
} // namespace pelio::test
