/*
 * Drives the genre-choice page as a reader would, after the first-launch guide or from the
 * settings, and checks what reaches the server, the shelf and the screen. passGuide and choose
 * lead to the page and tap its tiles, then "prefer.ok" sends the chosen ids to kUploadPath and, on
 * the first-launch way, picks come from kBooksPath. Server replies and holds are set before the
 * tap that needs them, because the answers' order decides several outcomes. Time moves through
 * step and settle, so a check made too early sees a page still fading or a request not yet sent.
 * Other tests measure tile places, name contrast, the burst of shapes and how many picks are kept.
 */
#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/Models/PLVBookModel.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/User/PLVUserModel.h"
#include "Modules/BookStore/Prefer/PLVPreferSelectAnimationView.h"
#include "Modules/BookStore/Prefer/PLVPreferSelectManager.h"
#include "Modules/BookStore/Prefer/PLVPreferSelectViewController.h"
#include "Platform/System/Device.h"
#include "Platform/System/PropertyList.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/NavigationController.h"
#include "Platform/Ui/Screen.h"
#include "Platform/Ui/ScrollView.h"
#include "Shared/Prefer/PLVPreferView.h"
#include "support/AppHarness.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pelio::test {
namespace {

const QString kUploadPath = "/appapi/ppuser/ios/ppuser_edit_class_server.php";
const QString kBooksPath = "/iosapi/recom/dpsbook";

// The ids are sorted as text, so comparisons don't depend on the shelf's own order. Expected lists
// must be in text order too: "1000" would stand before "200".
QStringList shelfIds() {
    QStringList ids;
    for (const BookPtr& book : PLVBookMarkDataManager::sharedInstance().userBooks())
        ids.append(book->bookID);
    ids.sort();
    return ids;
}

// Choices not yet taken by the server, read from their stored file as user id to comma-joined
// genre ids. Anything that is not a map reads as an empty one, so "nothing waiting" and "nothing
// stored" look alike here.
QVariantMap waitingChoices() {
    return PropertyList::read(PLVFileManager::sharedInstance().getPreferSelectedPath()).toMap();
}

// Leaves the first-launch guide by its last page.
void passGuide() {
    // An ASSERT ends just this helper, not the test that called it, and needs a function that
    // returns void.
    ASSERT_TRUE(ui::waitForView("guide.pages"));
    auto* pages = ui::find<ScrollView>("guide.pages");
    // Each swipe is followed by a second of test time, so that one page has come to rest before
    // the next swipe or tap.
    ui::swipe(pages, Direction::Left);
    step(1s);
    ui::swipe(pages, Direction::Left);
    step(1s);
    ui::tap("guide.useNow");
    step(1s);
}

// Taps the tiles in the order given, and that order is the one the upload carries. A tap on a
// chosen tile lets it go, so an id listed twice would end up not chosen.
void choose(const QStringList& cids) {
    passGuide();
    ASSERT_TRUE(ui::waitForView("prefer"));
    ui::settle();
    for (const QString& cid : cids)
        ui::tap("prefer.tile." + cid);
    ui::settle();
}

// Eight picks are offered for three genres and six are kept, the first six in the server's order:
// 100 to 600 reach the shelf, 700 and 800 do not.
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

    // The request goes out some time after the tap, so its arrival is awaited before its
    // parameters are read.
    ASSERT_EVENTUALLY(app.server.count(kUploadPath) == 1);
    EXPECT_EQ(app.server.last(kUploadPath).param("classIdStr"), "1,51,125");
    ASSERT_EVENTUALLY(shelfIds().size() == 6);
    EXPECT_EQ(shelfIds(), (QStringList{"100", "200", "300", "400", "500", "600"}));
    ASSERT_EVENTUALLY(port<Navigator>().currentTabType() == RootTab::BookStore);
    // The tab has already changed while the page is still fading away over it; the page counts as
    // gone after the whole fade.
    step(PLVPreferSelectViewController::kFadeOut);
    ui::settle();
    EXPECT_FALSE(ui::isShown("prefer"));
    // A choice the server has taken must not stay stored, or it would look like one still to be
    // sent.
    EXPECT_TRUE(waitingChoices().isEmpty());
    EXPECT_EQ(app.analyticsEvents(19004).size(), 1);
    EXPECT_EQ(app.analyticsEvents(19009).size(), 1);
}

// The upload and the picks travel side by side: when the server's answer that it already knows the reader comes
// first, the picks that follow are not put on the shelf.
TEST(PreferJourney, AReaderTheServerKnowsGetsNoPicksOnceItHasSaidSo) {
    App app;
    app.server.replyScrambled(kBooksPath,
                              {{"state", "200"},
                               {"data", QJsonObject{{"bookList", QJsonArray{QJsonObject{{"bookId", "700"},
                                                                                        {"bookName", "第七本"},
                                                                                        {"author", "作者"},
                                                                                        {"imgUrl", ""},
                                                                                        {"status", 2},
                                                                                        {"payMode", 0},
                                                                                        {"isBuy", false}}}}}}});
    app.server.reply(kUploadPath,
                     server::Response::json(
                         {{"status", "200"}, {"data", QJsonObject{{"isNewUser", 0}, {"classList", QJsonArray{1}}}}}));
    // Holding the picks fixes the order of the two answers. The request is still counted while its
    // answer waits, which lets the test see that it was sent before the upload's answer is
    // handled.
    app.server.hold(kBooksPath);
    app.launch({.showsGuide = true});
    choose({"1"});
    ui::tap("prefer.ok");

    ASSERT_EVENTUALLY(app.server.count(kBooksPath) == 1);
    ASSERT_EVENTUALLY(!PLVPreferSelectManager::sharedInstance().isNewUser());
    EXPECT_TRUE(waitingChoices().isEmpty()) << "the choice was stored";
    app.server.release(kBooksPath);
    // A book that must not appear cannot be waited for, so the released answer gets a second to
    // arrive before the shelf is read.
    step(1s);
    EXPECT_FALSE(shelfIds().contains("700"));
}

// Relative luminance of an sRGB colour: each channel is first made linear, then weighted by how
// bright it looks. The weights add up to 1, so black gives 0 and white gives 1.
double luminance(const QColor& color) {
    const auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

// The contrast ratio does not depend on the order of its arguments. Equal colours give 1, and
// black with white gives the highest value, 1.05 / 0.05 = 21.
double contrast(const QColor& a, const QColor& b) {
    // The list form gives values; the two-argument form would give references to temporaries.
    const auto [dark, light] = std::minmax({luminance(a), luminance(b)});
    return (light + 0.05) / (dark + 0.05);
}

// With every genre picked, each green name still stands out from the page behind its tile, in both languages.
TEST(PreferJourney, EveryPickedGenreKeepsAReadableName) {
    const QStringList cids{"1", "51", "125", "41", "21", "22", "259", "18"};
    for (const Language language : {Language::Chinese, Language::English}) {
        // The language is set before the App is built, and the App lives for one turn of the loop,
        // so each language gets its own launch.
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
            // The backdrop is taken from the screen near the tile's left edge at half height, away
            // from the middle, while the name's colour is asked of the button in its selected
            // state.
            const QColor behind = ui::colorAt({frame.left() + 14, frame.center().y()});
            const QColor name = tile->contentButton()->titleColor(ControlState::Selected);
            // 4.5 is the least ratio WCAG level AA asks for text of normal size.
            EXPECT_GE(contrast(name, behind), 4.5) << cid.toStdString();
        }
    }
}

// With no network and no user id the shelf still gets books, and the choice waits under
// kDefaultUserId. Once the network is back and the device has a user of its own, the choice is
// sent under the new id and the stored entry goes.
TEST(PreferJourney, AChoiceMadeBeforeActivationFillsTheShelfAndIsSentLater) {
    Device::setProfile({.screenSize = {320, 568}});
    setLanguage(Language::English);
    App app;
    // The network is cut before launch, so that the reader is still the default user when the
    // choice is made.
    Reachability::simulate(NetworkKind::None);
    app.launch({.showsGuide = true, .userId = ""});
    ASSERT_TRUE(PLVUserManager::sharedInstance().isDefaultUser());
    choose({"259"});
    ui::screenshot("prefer-small-en");
    const QList<PLVPreferView*> tiles = ui::findAll<PLVPreferView>();
    ASSERT_EQ(tiles.size(), 8);
    for (const PLVPreferView* tile : tiles) {
        const QRectF frame = tile->screenFrame();
        // On the narrowest screen the outer rings are seen whole.
        EXPECT_TRUE(screenBounds().contains(frame)) << tile->collumId().toStdString();
        // The name's lower corners stay inside the ring of a chosen tile.
        const QRectF name = tile->contentButton()->titleLabel()->screenFrame();
        // Measured from the tile's centre, a corner may be at most half the width less 4 points
        // away: 46 points on a tile 100 wide.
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
    // The upload carries the id received on activation, not the default one the choice was stored
    // under.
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

// Ends with the choice page lying over the settings page, so popping it leads back to the row that
// opens it again.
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

    // The callback writes to this flag, which is declared before the observer and so outlives it.
    bool announced = false;
    QObject observer;
    kUserPreferDidChanged.observe(&observer, [&] { announced = true; });
    // Held before the tap, so that the upload is still unanswered when the page is popped; the
    // announcement must then come without the page.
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
    // From the settings a choice is uploaded but no picks are asked for.
    EXPECT_EQ(app.server.count(kBooksPath), 0);

    // A failure is told wherever the reader has gone meanwhile.
    ui::tap(localized("StringSettingPreferSelect"));
    ASSERT_EVENTUALLY(app.topScreen<PLVPreferSelectViewController>() != nullptr);
    ui::tap("prefer.tile.21");
    ui::settle();
    // The failure is set up first and then held, so it arrives after the page has gone, like the
    // success above.
    app.server.fail(kUploadPath);
    app.server.hold(kUploadPath);
    ui::tap("prefer.ok");
    ASSERT_EVENTUALLY(uploads(app).size() == 2);
    port<Navigator>().mainNavViewController()->popViewController(false);
    ui::settle();
    app.server.release(kUploadPath);
    EXPECT_EVENTUALLY(app.shows("StringSettingFailToast"));
    step(300ms);
    ui::screenshot("prefer-settings-failed");
    EXPECT_FALSE(app.analyticsEvents(19010).isEmpty());
}

// The ids come in the order of cids(), not in the order of the taps. The page must be open, since
// each tile found is used without a check.
QStringList chosenTiles() {
    QStringList chosen;
    for (const QString& cid : PLVPreferSelectViewController::cids())
        if (ui::find<PLVPreferView>("prefer.tile." + cid)->isSelected())
            chosen.append(cid);
    return chosen;
}

// The settings page starts with nothing chosen, whatever was chosen before, and asks the server nothing.
TEST(PreferJourney, TheSettingsStartWithNothingChosenAndLeadBack) {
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
    EXPECT_TRUE(chosenTiles().isEmpty());
    auto* page = app.topScreen<PLVPreferSelectViewController>();
    EXPECT_TRUE(page->selectIds().isEmpty());
    // With no tile chosen the page offers "prefer.all" and hides "prefer.ok".
    EXPECT_FALSE(ui::isShown("prefer.ok"));
    EXPECT_TRUE(ui::isShown("prefer.all"));
    // The one request counted is the upload from the first launch.
    EXPECT_EQ(app.server.count(kUploadPath), 1);
    ui::screenshot("prefer-settings-start");

    // "Later" is the way back from the settings, with or without a choice.
    ui::tap("prefer.tile.21");
    ui::settle();
    EXPECT_TRUE(ui::isShown("prefer.later"));
    ui::tap("prefer.later");
    ui::settle();
    EXPECT_EQ(app.topScreen<PLVPreferSelectViewController>(), nullptr);
    EXPECT_TRUE(app.shows("StringSettingPreferSelect"));
}

// Each genre's base place; the page moves every tile up to four points from it, at random.
const QMap<QString, QPointF> kBaseCentres{{"1", {47, 154}},    {"51", {160, 154}}, {"125", {273, 154}},
                                          {"41", {96, 272}},   {"21", {224, 272}}, {"22", {47, 390}},
                                          {"259", {160, 390}}, {"18", {273, 390}}};

// The title across the page, the faint "later", tiles of their own size at their scaled places (kept whole on the
// screen), higher up on a tablet.
void checkTheLayoutOn(QSize screen, const QString& model, double lift) {
    // The screen profile has to be in place before the App is built and lays out its pages.
    Device::setProfile({.screenSize = screen, .model = model});
    App app;
    app.launch({.showsGuide = true});
    passGuide();
    ASSERT_TRUE(ui::waitForView("prefer"));
    ui::settle();
    const double width = screen.width();
    // Base places are given for a screen 320 points wide. At 375 the zoom is 1.171875, which takes
    // (160, 154) to about (187.5, 180.5).
    const double zoom = width / 320;
    auto* title = ui::find<Label>(localized("StringPreferTipTitle"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->frame(), QRectF(0, 32, width, 32));
    EXPECT_EQ(title->font().pixelSize(), 32);
    EXPECT_NEAR(ui::find<Button>("prefer.later")->titleColor().alphaF(), 0.2, 0.01);
    for (const auto& [cid, base] : kBaseCentres.asKeyValueRange()) {
        const auto* tile = ui::find<PLVPreferView>("prefer.tile." + cid);
        ASSERT_TRUE(tile) << cid.toStdString();
        // A tile's size varies by up to 5 percent around 100 points and does not grow with the
        // screen; just the places are zoomed.
        EXPECT_GE(tile->vScale(), 0.95);
        EXPECT_LE(tile->vScale(), 1.05);
        EXPECT_NEAR(tile->width(), 100 * tile->vScale(), 1e-9);
        // The lift is taken off after zooming. On the 768-point tablet the zoom is 2.4, so (160,
        // 154) becomes (384, 369.6) and then (384, 229.6).
        QPointF expected = base * zoom - QPointF(0, lift);
        // An outer tile that would pass the screen's edge stands at it; the others stand where the layout puts them.
        const double least = tile->width() / 2;
        // On a 320-point screen a tile 105 wide with its base at x = 47 would start at -5.5, so it
        // is pushed to 52.5. The expected place is clamped in the same way, but not for a tile
        // that stands clear of both edges.
        const bool atTheEdge = tile->frame().left() == 0 || tile->frame().right() == width;
        if (atTheEdge)
            expected.setX(std::clamp(expected.x(), least, width - least));
        // The random move is zoomed as well, so 4 points become 9.6 on the tablet; the tiny extra
        // absorbs rounding.
        EXPECT_LE(QLineF(tile->center(), expected).length(), 4 * zoom + 1e-9) << cid.toStdString();
        EXPECT_GE(tile->frame().left(), 0) << cid.toStdString();
        EXPECT_LE(tile->frame().right(), width) << cid.toStdString();
    }
    ui::screenshot(QString("prefer-page-%1").arg(screen.width()));
}

struct PreferScreen {
    QSize size;
    const char* model;
    // How many screen points higher the tiles stand, not zoomed: 0 on the phones and 140 on the
    // tablet.
    double lift;
};

class PreferLayout : public testing::TestWithParam<PreferScreen> {};

TEST_P(PreferLayout, TilesComeFromOneLayout) {
    checkTheLayoutOn(GetParam().size, GetParam().model, GetParam().lift);
}

INSTANTIATE_TEST_SUITE_P(PhonesAndATablet, PreferLayout,
                         testing::Values(PreferScreen{{320, 568}, "iPhone", 0}, PreferScreen{{375, 667}, "iPhone", 0},
                                         PreferScreen{{768, 1024}, "iPad", 140}));

// A chosen tile throws nine shapes, three of each, out along their own directions; they turn, fade and are gone.
TEST(PreferJourney, AChosenTileBurstsIntoNineShapesThatFlyTurnAndFade) {
    App app;
    app.launch({.showsGuide = true});
    passGuide();
    ASSERT_TRUE(ui::waitForView("prefer"));
    ui::settle();
    auto* tile = ui::find<PLVPreferView>("prefer.tile.21");
    ui::tap(tile);
    // Long enough for the burst to be there, short enough that it has not ended.
    step(90ms);
    auto* burst = ui::find<PLVPreferSelectAnimationView>("prefer.burst");
    ASSERT_TRUE(burst);
    EXPECT_EQ(burst->center(), tile->center());
    // The burst lies over the tiles, so it must let touches through to them.
    EXPECT_FALSE(burst->isUserInteractionEnabled());
    QStringList names = burst->imageGroupNames();
    // Sorted, because the number of each shape matters here and not their order.
    names.sort();
    EXPECT_EQ(names, (QStringList{"dynaPreBookAnimShape_1", "dynaPreBookAnimShape_1", "dynaPreBookAnimShape_1",
                                  "dynaPreBookAnimShape_2", "dynaPreBookAnimShape_2", "dynaPreBookAnimShape_2",
                                  "dynaPreBookAnimShape_3", "dynaPreBookAnimShape_3", "dynaPreBookAnimShape_3"}));
    const QList<PLVPreferAnimationPointView*> points = ui::findAll<PLVPreferAnimationPointView>(burst);
    ASSERT_EQ(points.size(), 9);
    // The burst's centre in its own coordinates, the ones in which the points' centres are given.
    const QPointF middle(PLVPreferSelectAnimationView::kSide / 2, PLVPreferSelectAnimationView::kSide / 2);
    for (const PLVPreferAnimationPointView* point : points)
        EXPECT_EQ(point->bounds().size(), QSizeF(90, 90));
    step(100ms);
    ui::screenshot("prefer-burst");
    // 510 ms have now passed since the tap: the shapes are almost at their ends, but the burst is
    // still there to be measured.
    step(320ms);
    for (const PLVPreferAnimationPointView* point : points) {
        // Out along its direction, as far as 45 to 117 points.
        const QLineF way(middle, point->center());
        EXPECT_GE(way.length(), 45 - 1) << point->imageIndex();
        EXPECT_LE(way.length(), 117 + 1) << point->imageIndex();
        // Shape number i flies at i times 40 degrees, so nine shapes share the full circle. Adding
        // 360 keeps the remainder from going negative, and the smaller way round is compared: for
        // shape 2, an angle of 79.6 gives 359.6, which is 0.4 degrees off.
        const double degrees = std::fmod(way.angle() - point->imageIndex() * 40 + 360, 360);
        EXPECT_LT(std::min(degrees, 360 - degrees), 1) << point->imageIndex();
        // alpha() already holds the value the fade ends at, while shownAlpha() below is what is on
        // the screen at this moment.
        EXPECT_EQ(point->alpha(), 0);
        EXPECT_GT(point->shownTransform().rotation, std::numbers::pi * 3 / 4)
            << point->imageIndex(); // near the end of half a turn
        EXPECT_LE(point->shownTransform().rotation, std::numbers::pi) << point->imageIndex();
        EXPECT_LT(point->shownAlpha(), 0.3);
    }
    // At 610 ms after the tap the burst must have removed itself.
    step(100ms);
    EXPECT_FALSE(ui::find("prefer.burst")) << "gone once the shapes have faded";
    EXPECT_EQ(app.analyticsEvents(19003).size(), 1);

    ui::tap(tile);
    step(90ms);
    EXPECT_FALSE(ui::find("prefer.burst")) << "letting a genre go throws nothing";
}

// Calls the rule directly, without an App. One or three genres keep six of the eight picks, seven
// keep seven, eight keep eight, and nine, more than the page has, keep none.
TEST(PreferChoice, EightPicksFollowTheNumberOfGenres) {
    QJsonArray eight;
    // Plain numbers do as picks, since just the count of what is kept is checked.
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
    // With fewer picks than the six that one genre may keep, the five offered come through and
    // nothing is added.
    EXPECT_EQ(PLVPreferSelectManager::handlePresentBookWithCids("1", QJsonArray{1, 2, 3, 4, 5}).size(), 5);
}

} // namespace
} // namespace pelio::test
