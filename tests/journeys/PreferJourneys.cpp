#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/Models/PLVBookModel.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/User/PLVUserModel.h"
#include "Modules/BookStore/Prefer/PLVPreferSelectManager.h"
#include "Modules/BookStore/Prefer/PLVPreferSelectViewController.h"
#include "Platform/System/Device.h"
#include "Platform/System/PropertyList.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/NavigationController.h"
#include "Platform/Ui/ScrollView.h"
#include "Shared/Prefer/PLVPreferView.h"
#include "support/AppHarness.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace pelio::test {
namespace {

const QString kUploadPath = "/appapi/ppuser/ios/ppuser_edit_class_server.php";
const QString kBooksPath = "/iosapi/recom/dpsbook";

QStringList shelfIds() {
    QStringList ids;
    for (const BookPtr& book : PLVBookMarkDataManager::sharedInstance().userBooks())
        ids.append(book->bookID);
    ids.sort();
    return ids;
}

QVariantMap waitingChoices() {
    return PropertyList::read(PLVFileManager::sharedInstance().getPreferSelectedPath()).toMap();
}

// Leaves the first-launch guide by its last page.
void passGuide() {
    ASSERT_TRUE(ui::waitForView("guide.pages"));
    auto* pages = ui::find<ScrollView>("guide.pages");
    ui::swipe(pages, Direction::Left);
    step(1s);
    ui::swipe(pages, Direction::Left);
    step(1s);
    ui::tap("guide.useNow");
    step(1s);
}

void choose(const QStringList& cids) {
    passGuide();
    ASSERT_TRUE(ui::waitForView("prefer"));
    ui::settle();
    for (const QString& cid : cids)
        ui::tap("prefer.tile." + cid);
    ui::settle();
}

TEST(PreferJourney, ANewReaderChoosesGenresAndFindsPicksOnTheShelf) {
    App app;
    QJsonArray picks;
    for (int i = 1; i <= 8; ++i)
        picks.append(QJsonObject{{"bookId", QString::number(i * 100)},
                                 {"bookName", QString("第%1本").arg(i)},
                                 {"author", "作者"},
                                 {"imgUrl", ""},
                                 {"status", 2},
                                 {"payMode", 0},
                                 {"isBuy", false}});
    app.server.replyScrambled(kBooksPath, {{"state", "200"}, {"data", QJsonObject{{"bookList", picks}}}});
    app.launch({.showsGuide = true});
    choose({"1", "51", "125"});
    ui::screenshot("prefer-chosen");
    ui::tap("prefer.ok");

    ASSERT_EVENTUALLY(app.server.count(kUploadPath) == 1);
    EXPECT_EQ(app.server.last(kUploadPath).param("classIdStr"), "1,51,125");
    ASSERT_EVENTUALLY(shelfIds().size() == 6);
    EXPECT_EQ(shelfIds(), (QStringList{"100", "200", "300", "400", "500", "600"}));
    ASSERT_EVENTUALLY(port<Navigator>().currentTabType() == RootTab::BookStore);
    step(PLVPreferSelectViewController::kFadeOut);
    ui::settle();
    EXPECT_FALSE(ui::isShown("prefer"));
    EXPECT_TRUE(waitingChoices().isEmpty());
    EXPECT_EQ(app.analyticsEvents(19004).size(), 1);
    EXPECT_EQ(app.analyticsEvents(19009).size(), 1);
}

double luminance(const QColor& color) {
    const auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    // The list form gives values; the two-argument form would give references to temporaries.
    const auto [dark, light] = std::minmax({luminance(a), luminance(b)});
    return (light + 0.05) / (dark + 0.05);
}

// With every genre picked, each green name still stands out from the page behind its tile, in both languages.
TEST(PreferJourney, EveryPickedGenreKeepsAReadableName) {
    const QStringList cids{"1", "51", "125", "41", "21", "22", "259", "18"};
    for (const Language language : {Language::Chinese, Language::English}) {
        setLanguage(language);
        App app;
        app.launch({.showsGuide = true});
        choose(cids);
        ui::screenshot(language == Language::English ? "prefer-all-en" : "prefer-all-zh");
        for (const QString& cid : cids) {
            const auto* tile = ui::find<PLVPreferView>("prefer.tile." + cid);
            ASSERT_TRUE(tile);
            ASSERT_TRUE(tile->isSelected()) << cid.toStdString();
            const QRectF frame = tile->screenFrame();
            const QColor behind = ui::colorAt({frame.left() + 14, frame.center().y()});
            const QColor name = tile->contentButton()->titleColor(ControlState::Selected);
            EXPECT_GE(contrast(name, behind), 4.5) << cid.toStdString();
        }
    }
}

TEST(PreferJourney, AChoiceMadeBeforeActivationFillsTheShelfAndIsSentLater) {
    Device::setProfile({.screenSize = {320, 568}});
    setLanguage(Language::English);
    App app;
    Reachability::simulate(NetworkKind::None);
    app.launch({.showsGuide = true, .userId = ""});
    ASSERT_TRUE(PLVUserManager::sharedInstance().isDefaultUser());
    choose({"259"});
    ui::screenshot("prefer-small-en");
    for (const PLVPreferView* tile : ui::findAll<PLVPreferView>()) {
        const QRectF frame = tile->screenFrame();
        EXPECT_GE(frame.left(), 8) << tile->collumId().toStdString();
        EXPECT_LE(frame.right(), 320 - 8) << tile->collumId().toStdString();
        // The name's lower corners stay inside the ring of a chosen tile.
        const QRectF name = tile->contentButton()->titleLabel()->screenFrame();
        for (const QPointF corner : {name.bottomLeft(), name.bottomRight()})
            EXPECT_LE(QLineF(frame.center(), corner).length(), frame.width() / 2 - 4) << tile->collumId().toStdString();
    }
    ui::tap("prefer.ok");
    step(PLVPreferSelectViewController::kFadeOut);
    ui::settle();
    EXPECT_FALSE(ui::isShown("prefer"));
    EXPECT_EQ(shelfIds(), (QStringList{"100", "200", "500"}));
    EXPECT_EQ(waitingChoices(), (QVariantMap{{kDefaultUserId, "259"}}));
    EXPECT_EQ(app.server.count(kUploadPath), 0);

    Reachability::simulate(NetworkKind::WiFi);
    ASSERT_EVENTUALLY(!PLVUserManager::sharedInstance().isDefaultUser());
    ASSERT_EVENTUALLY(app.server.count(kUploadPath) == 1);
    EXPECT_EQ(app.server.last(kUploadPath).param("user_id"), PLVUserManager::sharedInstance().userId());
    EXPECT_EQ(app.server.last(kUploadPath).param("classIdStr"), "259");
    EXPECT_EVENTUALLY(waitingChoices().isEmpty());
}

// The choices sent. The settings page asks the same address for the stored choice as it opens, without one.
QList<server::Request> uploads(App& app) {
    QList<server::Request> sent = app.server.received(kUploadPath);
    sent.removeIf([](const server::Request& request) { return !request.params.contains("classIdStr"); });
    return sent;
}

void openSettingsPreferences(App& app) {
    // A choice is sent only for an activated device's user; on a busy machine the activation may still be on its way.
    ASSERT_EVENTUALLY(!PLVUserManager::sharedInstance().isDefaultUser());
    app.tapTab(RootTab::Mine);
    ui::tap("mine.settings");
    ui::settle();
    ui::tap(localized("StringSettingPreferSelect"));
    ASSERT_EVENTUALLY(app.topScreen<PLVPreferSelectViewController>() != nullptr);
    ui::settle();
}

TEST(PreferJourney, TheSettingsStoreANewChoiceEvenWhenTheReaderHasLeft) {
    App app;
    app.launch();
    openSettingsPreferences(app);
    ui::tap("prefer.tile.41");
    ui::tap("prefer.tile.18");
    ui::settle();
    ui::screenshot("prefer-settings");

    bool announced = false;
    QObject observer;
    kUserPreferDidChanged.observe(&observer, [&] { announced = true; });
    app.server.hold(kUploadPath);
    ui::tap("prefer.ok");
    ASSERT_EVENTUALLY(uploads(app).size() == 1);
    port<Navigator>().mainNavViewController()->popViewController(false);
    ui::settle();
    app.server.release(kUploadPath);

    EXPECT_EVENTUALLY(announced);
    EXPECT_EQ(uploads(app).last().param("classIdStr"), "41,18");
    EXPECT_EQ(app.analyticsEvents(19009).size(), 2); // the manager's and the page's
    EXPECT_TRUE(app.analyticsEvents(19010).isEmpty());
    EXPECT_EQ(app.server.count(kBooksPath), 0);
}

QStringList chosenTiles() {
    QStringList chosen;
    for (const QString& cid : PLVPreferSelectViewController::cids())
        if (ui::find<PLVPreferView>("prefer.tile." + cid)->isSelected())
            chosen.append(cid);
    return chosen;
}

TEST(PreferJourney, TheSettingsShowTheGenresChosenAtFirstLaunchAndLeadBack) {
    App app;
    app.launch({.showsGuide = true});
    choose({"41", "18"});
    ui::tap("prefer.ok");
    ASSERT_EVENTUALLY(app.server.count(kUploadPath) == 1);
    // The answer leads to the store; waiting for it keeps a late one from leaving the settings for the store.
    ASSERT_EVENTUALLY(port<Navigator>().currentTabType() == RootTab::BookStore);
    step(PLVPreferSelectViewController::kFadeOut);
    ui::settle();
    ASSERT_FALSE(ui::isShown("prefer"));

    openSettingsPreferences(app);
    EXPECT_EQ(chosenTiles(), (QStringList{"41", "18"}));
    auto* page = app.topScreen<PLVPreferSelectViewController>();
    EXPECT_EQ(page->selectIds(), (QStringList{"41", "18"}));
    EXPECT_TRUE(ui::isShown("prefer.ok"));
    ui::screenshot("prefer-settings-chosen");

    ui::tap("prefer.back");
    ui::settle();
    EXPECT_EQ(app.topScreen<PLVPreferSelectViewController>(), nullptr);
    EXPECT_TRUE(app.shows("StringSettingPreferSelect"));
}

// On a device where nothing was chosen, the genres the server keeps for the reader show instead.
TEST(PreferJourney, TheSettingsShowTheGenresTheServerKeeps) {
    setLanguage(Language::English);
    App app;
    app.launch();
    app.server.replyJson(
        kUploadPath,
        {{"status", "200"}, {"data", QJsonObject{{"isNewUser", 0}, {"classList", QJsonArray{"22", "259"}}}}});
    openSettingsPreferences(app);
    EXPECT_EVENTUALLY(chosenTiles() == (QStringList{"22", "259"}));
    ui::settle();
    ui::screenshot("prefer-settings-server-en");
    ASSERT_EQ(app.server.count(kUploadPath), 1);
    EXPECT_FALSE(app.server.last(kUploadPath).params.contains("classIdStr"));
}

TEST(PreferChoice, EightPicksFollowTheNumberOfGenres) {
    QJsonArray eight;
    for (int i = 0; i < 8; ++i)
        eight.append(i);
    const struct {
        QString cids;
        qsizetype kept;
    } cases[] = {{"1", 6},
                 {"1,51,125", 6},
                 {"1,51,125,41,21,22,259", 7},
                 {"1,51,125,41,21,22,259,18", 8},
                 {"1,2,3,4,5,6,7,8,9", 0}};
    for (const auto& each : cases)
        EXPECT_EQ(PLVPreferSelectManager::handlePresentBookWithCids(each.cids, eight).size(), each.kept)
            << each.cids.toStdString();
    EXPECT_EQ(PLVPreferSelectManager::handlePresentBookWithCids("1", QJsonArray{1, 2, 3, 4, 5}).size(), 5);
}

} // namespace
} // namespace pelio::test
