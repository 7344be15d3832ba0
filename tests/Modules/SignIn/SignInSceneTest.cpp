/*
 * Plays the sign-in scenes through a shared director and reads back their nodes: the game with its
 * plant, day strip, board, bubbles and toasts, the award page over it, and the loading scene. The
 * fixture draws two stage pictures, runs an empty scene and starts the animation; showGame then
 * pushes a game whose taps end up, in order, in the recorder's list. Time moves by test::step, so
 * the expected moments are sums of the steps before them. The two tests at the end need no scene
 * and check the award texts and the link command directly.
 */
#include "Modules/SignIn/Game/PLVAwardUI.h"
#include "Modules/SignIn/Game/PLVSignIn.h"
#include "Modules/SignIn/Game/PLVSignInLoading.h"
#include "Modules/SignIn/Game/SignInShareLink.h"
#include "Platform/System/Device.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/NavigationController.h"
#include "Platform/Ui/Scene/Director.h"
#include "Platform/Ui/Scene/ScrollingNode.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"

#include <QDir>
#include <QJsonDocument>
#include <QPainter>
#include <QUrlQuery>

namespace pelio {
namespace {

using namespace scene;
using testing::ElementsAre;

// A stage picture per group of levels, as a month's bundle has them: 300 pixels square.
QString writeStage(const QString& name, const QColor& color) {
    // The folder has to exist before the image is saved, as QImage does not create it. The @2x in
    // the name marks two pixels to a point.
    const QString path = test::scratchPath("beanImages/" + name + "@2x.png");
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(300, 300, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it is cleared before the plant is drawn on it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(color);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(60, 40, 180, 180));
    painter.fillRect(QRectF(140, 200, 20, 100), QColor(0x4e8a2a));
    // Painting has to be ended before the image is written out.
    painter.end();
    image.save(path);
    return path;
}

// Stands in for the owner of all three scenes, writing each call into one list so that tests can
// check order and count together. Addresses follow a space, so a share without one is recorded as
// "share " with the space at its end.
struct Recorder : SignInDelegate, SignInLoadingDelegate, SignInAwardDelegate {
    QStringList calls;
    void rule() override { calls << "rule"; }
    void award() override { calls << "award"; }
    void close() override { calls << "close"; }
    void magic() override { calls << "magic"; }
    void pick() override { calls << "pick"; }
    void water() override { calls << "water"; }
    void notice() override { calls << "notice"; }
    void showCalendarDay(int day) override { calls << QString("day %1").arg(day); }
    void closeLoading() override { calls << "closeLoading"; }
    void share(const QImage&, const QString& url) override { calls << "share " + url; }
    void join(const QString& url) override { calls << "join " + url; }
    void detail(const QString& url) override { calls << "detail " + url; }
    void take() override { calls << "take"; }
};

class SignInSceneTest : public testing::Test {
protected:
    // Levels 0 to 9 share the first picture and levels from 10 on the second, so going from 9 to
    // 10 is the one change of stage. sameStage has to agree with stage on that border.
    SignInSceneTest() {
        stages = {writeStage("seed_0_1_2_3_4_5_6_7_8_9", QColor(0x9ed36a)),
                  writeStage("seed_10_11_12_13_14", QColor(0xffb13c))};
        images.stage = [this](qint64 level) { return level < 10 ? stages[0] : stages[1]; };
        images.sameStage = [](qint64 a, qint64 b) { return (a < 10) == (b < 10); };
        ui::show(new NavigationController(&director));
        // An empty scene lies at the bottom, and the tests push their own on top of it.
        director.runWithScene(new Scene);
        director.startAnimation();
    }
    // The director is shared by all tests, so its animation must not run on into the next one.
    ~SignInSceneTest() override { director.stopAnimation(); }

    // The delegate is set before the scene is pushed, and one frame is run so that the caller
    // finds the scene on show.
    PLVSignIn* showGame(const PLVSignInPlantModel& model) {
        auto* game = new PLVSignIn(model, images);
        game->setDelegate(&recorder);
        director.pushScene(game);
        test::step(16ms);
        return game;
    }
    // Taps the screen at the node's centre, not the node itself, so whatever lies on top there
    // gets the tap. The award page test relies on this for the covered plant.
    void tapNode(Node* node) { ui::tapAt(director.screenRect(node).center()); }
    // Counts the direct children by name, since an old and a new plant could both hang in the
    // scene during a change of stage.
    int plants(PLVSignIn* game) {
        int count = 0;
        for (Node* child : game->children())
            count += child->name() == "signin.plant" ? 1 : 0;
        return count;
    }

    // The level is the watered days and the made-up ones together, here 8 + 1 = 9, the last level
    // of the first picture. One more watering crosses into the second. Today is the 10th, second
    // in a strip that runs from the 9th to the 13th.
    static PLVSignInPlantModel tenthOfTheMonth() {
        PLVSignInPlantModel model;
        model.waterNum = 3;
        model.waterDays = 8;
        model.repouringDays = 1;
        model.curTime = QDateTime(QDate(2026, 11, 10), QTime(9, 0)).toSecsSinceEpoch();
        model.calendarInfo = std::make_shared<PLVCalendarInfoModel>();
        for (int day = 9; day <= 13; ++day) {
            auto entry = std::make_shared<PLVCalendarDayModel>();
            entry->day = day;
            entry->dayState = day == 9 ? PLVCalendarDayModel::Watered : PLVCalendarDayModel::NoRecord;
            // The 12th has a prize but no watering, which tells the prize icon from the watered
            // one.
            entry->gainTypeEnum = day == 12 ? PLVWardListEntity::AddUp : 0;
            model.calendarInfo->fiveDays.append(entry);
        }
        return model;
    }

    Director& director = Director::shared();
    SignInSceneImages images;
    QStringList stages;
    Recorder recorder;
};

TEST_F(SignInSceneTest, TheGameShowsTheMonthAndSendsEveryTapToItsOwner) {
    const PLVSignInPlantModel model = tenthOfTheMonth();
    PLVSignIn* game = showGame(model);
    game->refreshWithModel(&model);
    test::step(100ms);

    EXPECT_EQ(game->magicText()->text(), " x 3");
    EXPECT_EQ(game->seed()->background(ButtonNode::State::Normal).size(), QSize(300, 300));
    EXPECT_GT(game->seed()->scale(), 0.4) << "breathing";
    QStringList days;
    // Each place becomes a short text: its title, "-" when it is hidden, and a star when today's
    // ring is on it.
    for (PLVCocosDayButton* button : game->fiveDaysView()->dayButtons())
        days << (button->dayButton()->isVisible() ? button->dayButton()->title() : "-") +
                    (button->todayCycle()->isVisible() ? "*" : "");
    EXPECT_EQ(days, QStringList({"9", "10*", "11", "12", "13", ""})) << "the last is the more-days button";
    EXPECT_TRUE(game->fiveDaysView()->dayButtons()[0]->stateView()->isVisible());
    const auto icon = [&](int place) { return game->fiveDaysView()->dayButtons()[place]->stateView()->texture(); };
    EXPECT_EQ(icon(3), TextureCache::shared().image("calendar_day_state_gift_addup")) << "a prize on a day not watered";
    EXPECT_FALSE(game->fiveDaysView()->dayButtons()[2]->stateView()->isVisible()) << "nothing on a plain day";

    // Places count from 0, so signin.day.1 is the 10th, and signin.day.5, the more-days button,
    // reports -1. Closing comes last because it stops the board.
    for (const char* name : {"signin.water", "signin.magic", "signin.award", "signin.rule", "signin.plant",
                             "signin.day.1", "signin.day.5", "signin.close"})
        tapNode(game->childByName(name));
    EXPECT_EQ(recorder.calls, QStringList({"water", "magic", "award", "rule", "pick", "day 10", "day -1", "close"}));
    EXPECT_FALSE(game->isBoardRotating()) << "closing stops the board";
    ui::screenshot("signin-game-tenth");

    // Fewer days: the more-days button follows the last of them and the places after it are left empty, not showing
    // the days of before. A watered day shows that it was watered even when a prize falls on it.
    QList<CalendarDayPtr> three = model.calendarInfo->fiveDays.mid(0, 3);
    // The shorter list holds the same day objects as the model, so this changes the model's 9th as
    // well.
    three[0]->gainTypeEnum = PLVWardListEntity::Date;
    game->fiveDaysView()->configViewWithDayModels(three, model.curTime);
    days.clear();
    for (PLVCocosDayButton* button : game->fiveDaysView()->dayButtons())
        days << (button->dayButton()->isVisible() ? button->dayButton()->title() : "-");
    EXPECT_EQ(days, QStringList({"9", "10", "11", "", "-", "-"}));
    EXPECT_EQ(icon(0), TextureCache::shared().image("calendar_day_state_watered"));
    recorder.calls.clear();
    // With three days the more-days button has moved from place 5 to place 3, and its tap has to
    // report -1 there too.
    tapNode(game->childByName("signin.day.3"));
    EXPECT_EQ(recorder.calls, QStringList({"day -1"}));
}

// Only a place's normal picture follows its number: pressed or disabled, every place shows the first picture, from
// before its first day on. Days given before the buttons are made wait for them.
TEST_F(SignInSceneTest, APressedDayShowsTheFirstPictureAndDaysWaitForTheirButtons) {
    const PLVSignInPlantModel model = tenthOfTheMonth();
    const QImage first = TextureCache::shared().image("calendar_day_button_image_1");

    PLVCocosFiveDaysView early(QSizeF(320, 80));
    early.configViewWithDayModels(model.calendarInfo->fiveDays, model.curTime);
    EXPECT_TRUE(early.dayButtons().isEmpty());
    // The view got its days while it had no buttons; making them now must still leave the first
    // picture on every pressed and disabled state.
    early.initDayButtons(5, nullptr);
    for (PLVCocosDayButton* button : early.dayButtons()) {
        EXPECT_EQ(button->dayButton()->background(ButtonNode::State::Highlighted), first);
        EXPECT_EQ(button->dayButton()->background(ButtonNode::State::Disabled), first);
    }

    PLVSignIn* game = showGame(model);
    game->refreshWithModel(&model);
    test::step(100ms);
    // One ordinary day and the more-days button, both with a normal picture other than the first,
    // so that the change on pressing can be seen.
    for (const int place : {2, 5}) {
        SCOPED_TRACE(place);
        ButtonNode* day = game->fiveDaysView()->dayButtons()[place]->dayButton();
        EXPECT_NE(day->shownBackground(), first);
        ui::press(director.screenRect(day).center());
        EXPECT_EQ(day->shownBackground(), first);
        ui::release();
        EXPECT_NE(day->shownBackground(), first);
    }
}

TEST_F(SignInSceneTest, TwoWateringsAtOnceEachEndOnceAndALevelUpLeavesOnePlant) {
    PLVSignInPlantModel model = tenthOfTheMonth();
    PLVSignIn* game = showGame(model);
    game->refreshWithModel(&model);

    QStringList ended;
    // A can takes 1.2 s. The first starts at 0 and the second at 0.3 s, so they end at 1.2 s and
    // 1.5 s, and each must call its own block once.
    game->wateringAnimation([&] { ended << "water"; });
    test::step(300ms);
    game->wateringAnimation([&] { ended << "magic"; });
    EXPECT_EQ(game->wateringCansShown(), 2);
    test::step(600ms);
    ui::screenshot("signin-game-watering");
    test::step(300ms);
    EXPECT_THAT(ended, ElementsAre("water"));
    EXPECT_EQ(game->wateringCansShown(), 1) << "the first can goes, the second stays";
    test::step(300ms);
    // The steps add up to 1.5 s here, the end of the second can.
    EXPECT_THAT(ended, ElementsAre("water", "magic"));
    EXPECT_EQ(game->wateringCansShown(), 0);

    // Watered: the level crosses into the next stage, which rises out of the ground.
    model.waterDays = 9;
    model.currentDayWateringState = true;
    game->refreshWithModel(&model);
    test::step(400ms);
    EXPECT_EQ(plants(game), 1);
    // A refresh within the level-up finishes it first.
    game->refreshWithModel(&model);
    EXPECT_EQ(plants(game), 1);
    // Half size is the plant's resting scale, so the level-up was brought to its end and not left
    // half grown.
    EXPECT_EQ(game->seed()->scale(), 0.5);
    EXPECT_EQ(game->curlevel(), 10);
    EXPECT_EQ(game->wateringButton()->background(ButtonNode::State::Normal).size(),
              TextureCache::shared().image("watering_hadwat").size());
    test::step(3s);
    EXPECT_EQ(plants(game), 1);
    ui::screenshot("signin-game-watered");

    // A new month: the level falls and the picture changes at once.
    model.waterDays = 0;
    model.repouringDays = 0;
    game->refreshWithModel(&model);
    EXPECT_EQ(plants(game), 1);
    EXPECT_EQ(game->curlevel(), 0);
}

TEST_F(SignInSceneTest, ThePlantRisesOnlyIntoANewStage) {
    PLVSignInPlantModel model;
    model.waterDays = 3;
    PLVSignIn* game = showGame(model);
    game->refreshWithModel(&model);
    // A QPointer turns null when its plant is deleted, which lets the test tell a plant that was
    // kept from one that was replaced.
    QPointer<ButtonNode> first = game->seed();
    const double rest = first->y(); // the ground top less 15

    game->refreshWithModel(nullptr);
    EXPECT_EQ(game->curlevel(), 3);
    EXPECT_EQ(game->magicText()->text(), " x 0") << "a missing model changes nothing";

    model.waterDays = 5; // the same picture
    game->refreshWithModel(&model);
    // Levels 3 and 5 both lie below 10, so the very same node stays and only the level moves.
    EXPECT_EQ(game->seed(), first);
    EXPECT_EQ(game->curlevel(), 5);

    model.waterDays = 12; // several levels, into the next picture: one rise
    game->refreshWithModel(&model);
    EXPECT_EQ(game->curlevel(), 12);
    test::step(350ms);
    EXPECT_TRUE(first.isNull()) << "the old plant shrinks away";
    ButtonNode* rising = game->seed();
    ASSERT_NE(rising, nullptr);
    EXPECT_EQ(rising->zOrder(), 0) << "it comes up from behind the ground";
    // At 0.35 s the new plant is still under way. It comes from below and has yet to reach its
    // place, where it must stand exactly two seconds later.
    EXPECT_LT(rising->y(), rest + 15);
    test::step(2s);
    EXPECT_EQ(plants(game), 1);
    EXPECT_EQ(game->seed(), rising);
    EXPECT_DOUBLE_EQ(rising->y(), rest);
    EXPECT_GT(rising->numberOfRunningActions(), 0) << "breathing again";

    // Without pictures in the bundle every level is a stage of its own: the app's seedling rises on every refresh
    // whose level did not fall.
    images.stage = [](qint64) { return QString(); };
    // Even a level compared with itself is now a different stage, so the refresh below replaces
    // the plant although the model is unchanged.
    images.sameStage = [](qint64, qint64) { return false; };
    PLVSignIn* bare = showGame(model);
    QPointer<ButtonNode> seedling = bare->seed();
    EXPECT_EQ(seedling->background(ButtonNode::State::Normal).size(),
              TextureCache::shared().image("SeedLv0@2x.png").size());
    bare->refreshWithModel(&model);
    test::step(2s);
    EXPECT_TRUE(seedling.isNull());
    EXPECT_EQ(plants(bare), 1);

    // With no owner a tap goes nowhere, and prizes refreshed before any award page open none.
    bare->setDelegate(nullptr);
    for (const char* name : {"signin.water", "signin.magic", "signin.plant", "signin.close", "signin.day.1"})
        tapNode(bare->childByName(name));
    EXPECT_TRUE(recorder.calls.isEmpty());
    bare->refreshUIAwardUI({});
    // A refresh only updates a page that is open and must not create one.
    EXPECT_EQ(bare->awardUI(), nullptr);
}

// The picking state decides first: with showPick on, the button sends "pick" and its picture
// follows pickEnable alone. With it off, a life of -1 shows the "notok" picture even on a watered
// day, and otherwise the watered flag chooses.
TEST_F(SignInSceneTest, TheWateringButtonShowsThePickAndTheDay) {
    struct Case {
        bool showPick, pickEnable, watered;
        qint64 life;
        const char *normal, *disabled, *sends;
    } cases[] = {
        {true, true, true, -1, "PickImage.png", "PickImage.png", "pick"},
        {true, false, false, 4, "PickImage_unable.png", "PickImage_unable.png", "pick"},
        {false, true, true, -1, "watering_notok.png", "watering_notok.png", "water"},
        {false, false, true, 4, "watering_hadwat.png", "watering_hadwat.png", "water"},
        {false, false, false, 4, "watering.png", "watering_notok.png", "water"},
    };
    PLVSignIn* game = showGame(PLVSignInPlantModel{});
    for (const Case& c : cases) {
        // Cleared for every case, so that the check at the end means exactly one message for one
        // tap.
        recorder.calls.clear();
        game->refreshWateringButton(c.showPick, c.pickEnable, c.watered, c.life);
        ButtonNode* button = game->wateringButton();
        EXPECT_EQ(button->background(ButtonNode::State::Normal), TextureCache::shared().image(c.normal)) << c.normal;
        EXPECT_EQ(button->background(ButtonNode::State::Disabled), TextureCache::shared().image(c.disabled));
        EXPECT_EQ(button->background(ButtonNode::State::Highlighted), TextureCache::shared().image(c.disabled));
        // The selected picture is the same in every case; the highlighted one follows the disabled
        // one.
        EXPECT_EQ(button->background(ButtonNode::State::Selected), TextureCache::shared().image("watering_hadwat.png"));
        tapNode(button);
        EXPECT_THAT(recorder.calls, ElementsAre(c.sends)) << c.normal;
    }
}

// The columns are independent. A height of 480 moves the strip by -10 and the marker by -50 on
// either model, while an iPad lifts by 200 and adds 100 of soil in place of the phone's 50 and 50,
// not on top of them.
TEST_F(SignInSceneTest, AShortPhoneAndATabletLiftTheLandscape) {
    struct Case {
        QSize screen;
        QString model;
        double lift, soil, strip, marker;
    } cases[] = {
        {{320, 568}, "iPhone", 0, 0, 0, 0},
        {{320, 480}, "iPhone", 50, 50, -10, -50},
        {{768, 1024}, "iPad", 200, 100, 0, 0},
        {{320, 480}, "iPad", 200, 100, -10, -50},
    };
    PLVSignInPlantModel model;
    model.isShowPickTip = true;
    for (const Case& c : cases) {
        // The profile comes before the game is built, because the layout under test is that of a
        // game made for this screen.
        Device::setProfile({.screenSize = c.screen, .model = c.model});
        PLVSignIn game(model, images);
        game.refreshWithModel(&model);
        const double W = c.screen.width(), H = c.screen.height();
        const Node* background = game.childByName("signin.background");
        const Node* ground = game.childByName("signin.ground");
        const Node* soil = game.childByName("signin.soil");
        // The picture is scaled to the screen's width, so its height on screen has to be worked
        // out before anything below it can be placed.
        const double landscape = background->height() * background->scale();
        const std::string look = QString("%1x%2 %3").arg(W).arg(H).arg(c.model).toStdString();
        EXPECT_DOUBLE_EQ(background->scale(), W / background->width()) << look;
        // Heights count upwards from the bottom. Without a lift the landscape's top edge meets the
        // screen's top; a lift of 50 pushes both its edges up by 50.
        EXPECT_DOUBLE_EQ(background->y(), H - landscape / 2 + c.lift) << look;
        // The ground starts 20 points inside the landscape, measured with its unscaled height, and
        // rises by the same lift, so the two stay joined on every screen.
        EXPECT_DOUBLE_EQ(ground->y(), H - landscape - ground->height() / 2 + 20 + c.lift) << look;
        // The soil fills what the landscape and the scaled ground leave of the screen, with 80
        // points to spare and more where the lift has opened room below.
        const double soilHeight = H - landscape - ground->height() * ground->scale() + 80 + c.soil;
        const double groundBottom = ground->y() - ground->height() * ground->scale() / 2;
        // The box counts upwards: its top is its lowest edge.
        EXPECT_NEAR(soil->boundingBox().top(), groundBottom - soilHeight, 1e-9) << look;
        EXPECT_GE(soil->boundingBox().bottom(), groundBottom) << "no gap between the soil and the ground";
        EXPECT_EQ(game.fiveDaysView()->position(), QPointF(0, c.strip)) << look;
        const Node* seed = game.seed();
        // The marker is placed from the plant: a quarter of its width to the right and half its
        // height up, each less 10, then moved by the table's last column.
        EXPECT_EQ(game.getButton()->position(),
                  QPointF(seed->x() + seed->width() / 4 - 10, seed->y() + seed->height() / 2 - 10 + c.marker))
            << look;
    }
}

TEST_F(SignInSceneTest, TheCanShakesThePlantOfTheMomentAndTheToastGrowsWithItsText) {
    PLVSignInPlantModel model = tenthOfTheMonth();
    PLVSignIn* game = showGame(model);
    game->refreshWithModel(&model);
    const double rest = game->seed()->x();
    bool done = false;
    game->wateringAnimation([&] { done = true; });
    test::step(200ms);
    // The can has been running for 0.2 s, so a shake bound to the plant it started with would miss
    // the new one.
    game->refreshSeedState(model.level()); // a refresh puts a new plant in before the shake
    ButtonNode* replaced = game->seed();
    bool shook = false;
    // Thirty frames of 16 ms are 0.48 s. The shake swings back through its middle, so every frame
    // is looked at and one offset of more than a point is enough.
    for (int frame = 0; frame < 30; ++frame) { // 0.2 s to 0.68 s
        test::step(16ms);
        shook = shook || std::abs(replaced->x() - rest) > 1;
    }
    EXPECT_TRUE(shook) << "the plant on show is shaken";
    test::step(500ms); // 1.18 s
    EXPECT_FALSE(done);
    EXPECT_DOUBLE_EQ(replaced->x(), rest) << "the shake ends where it began";
    test::step(50ms);
    EXPECT_TRUE(done) << "the can is done at 1.2 s";
    EXPECT_NE(game->childByName("love", false), nullptr) << "while the heart still rises";
    // The can's block has run by now, but the heart has its own end, so it is looked for again at
    // about 2.7 s.
    test::step(1500ms);
    EXPECT_EQ(game->childByName("love", false), nullptr);

    const QSizeF screen = director.winSize();
    game->showToast("好");
    test::step(16ms);
    const double oneLine = game->toastNode()->height();
    EXPECT_EQ(game->toastNode()->width(), 190);
    EXPECT_EQ(game->toastNode()->position(), QPointF(screen.width() / 2, screen.height() / 2 + 30));
    game->showToast(QString("今天的水已经浇过了，明天再来吧。").repeated(4));
    test::step(16ms);
    EXPECT_EQ(game->toastNode()->width(), 190);
    EXPECT_GT(game->toastNode()->height(), oneLine + 30) << "a long text grows the toast around its centre";
    // The place is the same as for the one-line toast, so the extra height has gone equally up and
    // down.
    EXPECT_EQ(game->toastNode()->position(), QPointF(screen.width() / 2, screen.height() / 2 + 30));
}

TEST_F(SignInSceneTest, TheBoardTurnsItsTipsAndOpensItsOneNotice) {
    PLVSignInPlantModel model;
    model.noticeInfo = PLVNoticeInfoModel{.type = PLVNoticeInfoModel::List,
                                          .tips = QStringList{"浇水", "补浇", "摘果"},
                                          .titles = QStringList{"一", "二", "三"}};
    PLVSignIn* game = showGame(model);
    // Looks at three items whatever the board shows; they stay in the board's list even when a
    // lone tip has taken the others off it. A tip in the middle of a change is not counted as
    // shown.
    auto shown = [&] {
        QList<int> opaque;
        for (int i = 0; i < 3; ++i)
            if (game->boardItems()[i]->contentEx()->opacity() > 0.99)
                opaque << i;
        return opaque;
    };
    EXPECT_THAT(shown(), ElementsAre(0));
    QList<int> turns;
    for (int i = 0; i < 3; ++i) {
        // Tips turn every five seconds. The extra 600 ms of the first step keeps each look, at 5.6
        // s, 10.6 s and 15.6 s, well past a turn, when one tip alone is fully opaque.
        test::step(i == 0 ? 5600ms : 5s);
        turns << game->curShowBoardIndex();
        EXPECT_THAT(shown(), ElementsAre(game->curShowBoardIndex()));
    }
    EXPECT_THAT(turns, ElementsAre(1, 2, 0));
    tapNode(game->board());
    EXPECT_TRUE(recorder.calls.isEmpty()) << "tips take no taps";

    // A lone tip starts no turning of its own, but the turning left from the three goes on and keeps it shown.
    PLVNoticeInfoModel lone = *model.noticeInfo;
    lone.tips = QStringList{"浇水"};
    lone.titles = QStringList{"一"};
    // The index has come round to 0 by now, so the lone tip is the one already on show.
    game->refreshBoard(lone);
    EXPECT_TRUE(game->isBoardRotating());
    test::step(5600ms);
    EXPECT_EQ(game->curShowBoardIndex(), 0);
    EXPECT_THAT(shown(), ElementsAre(0));
    EXPECT_EQ(game->boardItems()[1]->parent(), nullptr) << "only the lone tip hangs on the board";

    PLVNoticeInfoModel six = *model.noticeInfo;
    six.tips = QStringList{"1", "2", "3", "4", "5", "6"};
    six.titles = six.tips;
    // The whole list is refused, not cut to five, so the board keeps the lone tip's text.
    game->refreshBoard(six);
    EXPECT_EQ(game->boardItems()[0]->contentEx()->text(), "浇水") << "more than five tips change nothing";

    // A single notice uses a block of its own, ends the turning and, unlike the tips, takes a tap.
    game->refreshBoard(PLVNoticeInfoModel{.type = PLVNoticeInfoModel::Single, .title = "活动", .content = "新书上架"});
    EXPECT_FALSE(game->isBoardRotating());
    EXPECT_EQ(game->operationBoard()->contentEx()->text(), "新书上架");
    tapNode(game->board());
    EXPECT_EQ(recorder.calls, QStringList({"notice"}));

    // A block given its own tap area tells its delegate, which the scene passes on as the notice.
    PLVCocosBoardContentView* notice = game->operationBoard();
    notice->pressBtn();
    EXPECT_EQ(recorder.calls, QStringList({"notice"})) << "no tap area, no delegate: nothing";
    notice->initPressBtn();
    // The game is the block's delegate here, so the click goes from the tap area to the block, to
    // the game and on to the recorder as a second notice.
    notice->setDelegate(game);
    EXPECT_EQ(notice->btn()->position(), QPointF(10, 0));
    EXPECT_EQ(notice->btn()->contentSize(), notice->contentSize());
    notice->btn()->click();
    EXPECT_EQ(recorder.calls, QStringList({"notice", "notice"}));
}

// Every tip of the server's, in either language, stays on the board's wood and clear of its title.
TEST_F(SignInSceneTest, TheBoardKeepsEachTipOnItsWoodBelowItsTitle) {
    // The board's lower edge, less a point that a line's leading may take of it; below lie its shadow and the sky.
    constexpr double kWoodBottom = 5;
    const QList<QStringList> tips{
        {"每天来浇一次水，小苗就会长高一点。", "忘了浇水的日子，可以用神奇水补浇。", "浇水天数够了，就能摘果领奖。"},
        {"Water the seedling once a day and it grows a little.", "Magic water makes up for a day you forgot.",
         "Water enough days and pick the fruit for a prize."}};
    PLVSignInPlantModel model;
    PLVSignIn* game = showGame(model);
    for (const QStringList& texts : tips) {
        game->refreshBoard(PLVNoticeInfoModel{
            .type = PLVNoticeInfoModel::List, .tips = texts, .titles = QStringList{"一", "二", "三"}});
        ui::screenshot(texts[0].startsWith("W") ? "signin-board-en" : "signin-board-zh");
        for (int i = 0; i < texts.size(); ++i) {
            const TextNode* content = game->boardItems()[i]->contentEx();
            // The node's box may be taller than its text, so the text is measured at the box's
            // width with the font that is really drawn.
            const double height =
                TextNode::measuredHeight(content->text(), content->drawnFont(), content->contentSize().width());
            // The text is centred in its box, so half its measured height either way from the
            // middle gives its upper and lower edges.
            const double middle = content->position().y() + content->contentSize().height() / 2;
            EXPECT_GE(middle - height / 2, kWoodBottom) << texts[i].toStdString();
            // A title's position is the limit above: the text's upper edge may touch it but not
            // pass it.
            EXPECT_LE(middle + height / 2, game->boardItems()[i]->titleEx()->position().y()) << texts[i].toStdString();
        }
    }
}

TEST_F(SignInSceneTest, TheLoadingSceneShowsTheShareAndItsFailure) {
    auto* loading = new PLVSignInLoading;
    loading->setDelegate(&recorder);
    director.pushScene(loading);
    test::step(16ms);
    EXPECT_EQ(loading->progressText()->text(), "0%");
    // Zero, a negative value and anything above 1 leave the text as it was; 1.0 itself is accepted
    // further down.
    for (const double ignored : {0.0, -0.2, 1.5})
        loading->updateProgressBef(ignored);
    EXPECT_EQ(loading->progressText()->text(), "0%");
    loading->updateProgressBef(0.4235);
    // The text is rounded to one decimal, but the bar is not: 0.4235 reads 42.4% and fills 42.35
    // of its 100 points.
    EXPECT_EQ(loading->progressText()->text(), "42.4%");
    EXPECT_NEAR(loading->progressFill()->width(), 42.35, 1e-9);
    loading->updateProgressBef(0.5);
    EXPECT_EQ(loading->progressText()->text(), "50.0%");
    EXPECT_EQ(loading->progressFill()->width(), 50);
    test::step(500ms);
    ui::screenshot("signin-loading");

    // The creeping bar: three hundredths every three seconds, until stopped.
    loading->startTimer();
    // A second start must not add a second timer: after three seconds the bar stands at 53%, where
    // two timers would have taken it to 56%.
    loading->startTimer();
    test::step(3s);
    EXPECT_EQ(loading->progressText()->text(), "53.0%");
    loading->stopTimer();
    // Six seconds would be two more creeps, to 59%, if the timer were still running.
    test::step(6s);
    EXPECT_EQ(loading->progressText()->text(), "53.0%");
    loading->updateProgressBef(1.0);
    EXPECT_EQ(loading->progressText()->text(), "100.0%");
    EXPECT_EQ(loading->progressFill()->width(), 100);

    loading->changeStateToFailed();
    EXPECT_EQ(loading->progressText()->text(), localized("StringSigninLoadFailed"));
    // Failing changes the text only; the bar keeps the width it had.
    EXPECT_EQ(loading->progressFill()->width(), 100);
    tapNode(loading->childByName("signin.loading.close"));
    // Closing is told on every tap, since the scene stays on show until its owner takes it away.
    tapNode(loading->childByName("signin.loading.close"));
    EXPECT_EQ(recorder.calls, QStringList({"closeLoading", "closeLoading"}));
    ui::screenshot("signin-loading-failed");

    // An owner that has gone is not told.
    struct Owner : QObject, SignInLoadingDelegate {
        void closeLoading() override { ADD_FAILURE() << "told after it went"; }
    };
    auto owner = std::make_unique<Owner>();
    loading->setDelegate(owner.get());
    owner.reset();
    tapNode(loading->childByName("signin.loading.close"));
}

TEST_F(SignInSceneTest, BubblesPointWithTheirArrowAndHideByThemselves) {
    PLVSignIn* game = showGame(PLVSignInPlantModel{});
    const double H = director.winSize().height();
    auto* below = new PLVCocosSigninPopView({100, 100}, PLVCocosSigninPopView::TipBelow, "提示", false);
    game->addChild(below, 100);
    // The point is given from the top of the screen, while the scene counts from the bottom, hence
    // H - 100.
    EXPECT_EQ(below->position(), QPointF(100, H - 100));
    EXPECT_EQ(below->width(), 123);
    // The anchor lies three points below the panel's top whatever its height: a panel of 60 would
    // have it at 0.95. The bubble therefore hangs from the given point.
    EXPECT_NEAR(below->anchorPoint().y(), 1 - 3 / below->panelHeight(), 1e-9);

    const QString longTip = "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六";
    QPointer<PLVCocosSigninPopView> tip = game->cocosPopViewWateringButton(longTip, true);
    EXPECT_EQ(tip->width(), 123);
    // The width stays at 123 as for the short tip, so the longer text can only go into more lines.
    EXPECT_GT(tip->panelHeight(), below->panelHeight()) << "a long tip grows in height only";
    auto* beans = game->cocosPopViewSeedState(3, 30, "礼包", false);
    EXPECT_EQ(beans->contentText(), localized("StringSigninWateringGetBeansPrice"));
    test::step(1500ms);
    ui::screenshot("signin-bubbles");
    // With the step before it this makes 5.5 s, past the five seconds of the tip.
    test::step(4s);
    EXPECT_TRUE(tip.isNull()) << "five seconds after it showed";

    game->showToast("第一条");
    test::step(500ms);
    QPointer<Node> first = game->toastNode();
    game->showToast("第二条");
    // One frame is enough for the first toast to go; it had been up for only half a second.
    test::step(16ms);
    EXPECT_TRUE(first.isNull()) << "a new toast replaces the one on show at once";
    test::step(3s);
    EXPECT_EQ(game->toastNode(), nullptr);
}

TEST_F(SignInSceneTest, ABubbleCountsItsFiveSecondsFromItsFirstShowing) {
    // The cases compare Chinese texts letter for letter, so the language is set before any bubble
    // is made.
    setLanguage(Language::Chinese);
    PLVSignIn* game = showGame(PLVSignInPlantModel{});
    struct Case {
        int type;
        const char* text;
        const char* picture;
    } cases[] = {
        {PLVCocosSigninPopView::WateringBeans, "再浇水3次，可领取", "calendar_prize_popup_bubble"},
        {PLVCocosSigninPopView::WateringBeansPrize, "再浇水3次，可领取", "calendar_prize_popup_bubble"},
        {PLVCocosSigninPopView::TipAbove, "提示", "calendar_prize_popup_bubble"},
        {PLVCocosSigninPopView::TipBelow, "提示", "calendar_prize_popup_bubble_down"},
    };
    for (const Case& c : cases) {
        // The two beans kinds take a count of waterings, a number of beans and a prize name, the
        // tips a ready text. The comparison relies on both beans kinds coming before the tips in
        // the enumeration.
        auto* bubble = c.type <= PLVCocosSigninPopView::WateringBeansPrize
                           ? new PLVCocosSigninPopView({100, 100}, c.type, 3, 30, "礼包", false)
                           : new PLVCocosSigninPopView({100, 100}, c.type, "提示", false);
        EXPECT_EQ(bubble->contentLabel()->text(), c.text);
        EXPECT_EQ(bubble->popDir(), c.type == PLVCocosSigninPopView::TipBelow ? 1 : 0);
        QStringList texts;
        bool pictured = false;
        for (Node* child : bubble->children()) {
            if (auto* text = dynamic_cast<TextNode*>(child))
                texts << text->text();
            if (auto* panel = dynamic_cast<NineSlice*>(child))
                pictured = panel->texture() == TextureCache::shared().image(c.picture);
        }
        EXPECT_TRUE(pictured) << c.picture;
        // The text children are compared in the order they were added. Both beans kinds are given
        // the prize's name, but only the prize kind shows it, after a plus.
        if (c.type == PLVCocosSigninPopView::WateringBeansPrize)
            EXPECT_THAT(texts, ElementsAre(c.text, "30书豆", "+", "礼包"));
        else if (c.type == PLVCocosSigninPopView::WateringBeans)
            EXPECT_THAT(texts, ElementsAre(c.text, "30书豆"));
        // This bubble was never added to a scene, so the test has to delete it.
        delete bubble;
    }
    const PLVCocosSigninPopView unknown({100, 100}, 7, "提示", false);
    EXPECT_EQ(unknown.children().size(), 1) << "a panel and no text";

    QPointer<PLVCocosSigninPopView> twice = game->cocosPopViewWateringButton("提示", true);
    test::step(3s);
    twice->showPopView();
    EXPECT_LT(twice->scale(), 0.1) << "a second showing pops in again";
    // This is 4.9 s after the first showing and the next step passes 5 s. Had the second showing
    // started the count again, the bubble would last until 8 s.
    test::step(1900ms);
    ASSERT_TRUE(twice);
    EXPECT_FALSE(twice->isHiding());
    test::step(200ms);
    EXPECT_TRUE(twice.isNull()) << "five seconds after the first showing, not the second";

    QPointer<PLVCocosSigninPopView> early = game->cocosPopViewMagicWater("提示", true);
    early->hidePopView(); // the owner's hiding comes first; the timer's later one changes nothing
    test::step(6s);
    EXPECT_TRUE(early.isNull());
}

// Makes one prize from the days that are missing: 0 means it waits to be taken, -1 that it was
// received, and any other value leaves the state 0. The type is kept both as text and as number,
// because the data has a field for each.
PLVAwardItemUIData row(qint64 diffDay, const QString& gainType, const QString& condition, const QString& prizeType,
                       const QString& comment) {
    PLVAwardItemUIData data;
    data.awardIndex.diffDay = diffDay;
    data.awardEntity.gainType = gainType;
    data.awardEntity.condition = condition;
    data.awardEntity.prizeType = prizeType;
    data.awardEntity.prizeTypeEnum = prizeType.toInt();
    data.awardEntity.comment = comment;
    data.awardEntity.url = "https://example.org/a?b=1&c=2";
    data.awardName = comment;
    data.awardType = prizeType.toInt();
    data.state = diffDay == 0 ? PLVAwardItemUIData::Waiting : diffDay == -1 ? PLVAwardItemUIData::Received : 0;
    return data;
}

TEST_F(SignInSceneTest, TheAwardPageCentresTheFirstOpenPrizeAndFollowsTaps) {
    PLVSignIn* game = showGame(PLVSignInPlantModel{});
    // One received prize, one waiting and one three days off. The first is passed over, so the
    // page opens on the second card; the last argument is the 9 in the day label.
    game->showAwardUI(
        10, {row(-1, "2", "3", "1", "30书豆"), row(0, "1", "9", "2", "书豆券"), row(3, "1", "12", "5", "活动")},
        &recorder, 9);
    test::step(100ms);
    PLVAwardUI* page = game->awardUI();
    EXPECT_EQ(page->captionLabel()->text(), "已连续签到");
    EXPECT_EQ(page->dayLabel()->text(), "9天");
    EXPECT_EQ(page->getCurAwardItem(), page->cards()[1]);
    EXPECT_EQ(page->cards()[1]->timeLabel()->text(), "累计浇水已满9天,可领取了");
    EXPECT_TRUE(page->cards()[1]->waitTakeStamp()->isVisible());
    EXPECT_FALSE(page->cards()[1]->hadTakeStamp()->isVisible());
    // The stamps are tucked under the card.
    EXPECT_EQ(page->cards()[1]->waitTakeStamp()->zOrder(), 10);
    EXPECT_EQ(page->cards()[1]->background()->zOrder(), 20);
    EXPECT_TRUE(page->actionButton(AwardAction::Take)->isVisible());
    EXPECT_TRUE(page->actionButton(AwardAction::Take)->isEnabled());
    ui::screenshot("signin-award-page");

    // The tap lands on the page above the plant, and the list of calls at the end has no "pick" in
    // it.
    tapNode(game->childByName("signin.plant")); // covered by the page
    // The neighbours show 60 points on either side of the middle card.
    const QPointF middle = director.screenRect(page->scroller()).center();
    // 110 points from the middle falls on the strip of the neighbour that shows at the side, and a
    // tap there brings that card to the middle.
    ui::tapAt(middle + QPointF(110, 0));
    test::step(500ms);
    EXPECT_EQ(page->getCurAwardItem(), page->cards()[2]);
    EXPECT_EQ(page->cards()[2]->timeLabel()->text(), "再浇水3天,可获得");
    EXPECT_TRUE(page->actionButton(AwardAction::Take)->isVisible());
    // The prize is three days off, so the button is shown but can't be used.
    EXPECT_FALSE(page->actionButton(AwardAction::Take)->isEnabled());
    ui::tapAt(middle - QPointF(110, 0));
    test::step(500ms);
    EXPECT_EQ(page->getCurAwardItem(), page->cards()[1]) << "the left neighbour comes to the middle";
    // A tap on the card already in the middle must leave it there, so that the next tap still
    // takes this prize.
    ui::tapAt(middle);
    test::step(500ms);
    EXPECT_EQ(page->getCurAwardItem(), page->cards()[1]);
    tapNode(page->actionButton(AwardAction::Take));

    // Dragging to the right brings in the card on the left, the received one, whose type 1 offers
    // sharing.
    ui::drag(middle, middle + QPointF(80, 0));
    test::step(500ms);
    EXPECT_EQ(page->getCurAwardItem(), page->cards()[0]);
    EXPECT_TRUE(page->actionButton(AwardAction::Share)->isVisible()) << "the button follows a drag too";
    tapNode(page->actionButton(AwardAction::Share));
    // Taps on cards have told the owner nothing. The share carries no address, hence the space at
    // its end.
    EXPECT_EQ(recorder.calls, QStringList({"take", "share "}));
    tapNode(page->childByName("signin.award.close"));
    test::step(16ms);
    EXPECT_EQ(game->awardUI(), nullptr);
}

// The day difference chooses first: above 0 is still to come, 0 is today, -1 received and -2
// expired, while -3 has no line. The kind then chooses among the received ones: 5 joins, 6 shows
// details and 4 shares.
TEST(SignInAwardRows, StateLinesAndActionsFollowDayKindAndGain) {
    struct Case {
        qint64 diffDay;
        int type;
        bool date;
        QString line;
        AwardAction action;
    };
    const Case cases[] = {
        {2, 1, true, "9号来浇水,可获得", AwardAction::TakeDisabled},
        {0, 1, true, "今天浇水,可领取", AwardAction::TakeDisabled},
        {0, 2, false, "累计浇水已满9天,可领取了", AwardAction::Take},
        {-1, 5, false, "可以参加活动啦～", AwardAction::Join},
        {-1, 6, true, "9号浇水,已领取", AwardAction::Detail},
        {-1, 4, false, "", AwardAction::Share},
        {-2, 5, true, "9号活动已过期", AwardAction::TakeDisabled},
        {-2, 1, true, "21号奖品已过期", AwardAction::TakeDisabled},
        {-3, 1, false, "", AwardAction::Share},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PLVAwardItem::getNoticeText(c.diffDay, c.type, c.date, "9", 21), c.line) << c.diffDay;
        // A gain of 2 stands for a prize on a date and 1 for a total of days, the same values that
        // the rows of the award page test use.
        EXPECT_EQ(PLVAwardItem::getBtnType(c.diffDay, c.type, c.date ? 2 : 1), c.action) << c.diffDay << c.type;
    }
}

// A page's address goes whole into the command, whatever it holds, and the command keeps its own four fields.
TEST(SignInLinks, APrizePageCommandCarriesItsAddressUnchanged) {
    // The addresses hold what could break either layer: & and = would split the query into more
    // fields, while quotes and a backslash would end or alter the JSON text.
    for (const QString& url : {QString("https://example.org/act?a=1&b=2"),
                               QString("https://example.org/\"q\"&module=x"), QString("https://example.org/a b\\c")}) {
        const QUrl command(signInWebPageCommand(url));
        const QUrlQuery query(command);
        QStringList keys;
        for (const auto& [key, value] : query.queryItems())
            keys << key;
        // An unescaped & in an address would show up here as a fifth key or a second "module".
        EXPECT_EQ(keys, QStringList({"module", "action", "params", "minver"})) << url.toStdString();
        EXPECT_EQ(query.queryItemValue("minver"), "2.5.0.0");
        // The default decoding of QUrlQuery may leave some characters in percent form, so full
        // decoding is asked for before the JSON is parsed.
        const QJsonObject params =
            QJsonDocument::fromJson(query.queryItemValue("params", QUrl::FullyDecoded).toUtf8()).object();
        EXPECT_EQ(params.value("url").toString(), url);
    }
}

} // namespace
} // namespace pelio
