/*
 * Builds the whole game scene in the constructor and afterwards brings it up to date from plant
 * models. refreshWithModel hands each model on to the counter, the notice board, the day strip,
 * the plant and the main button, replacing the plant with or without an animation. Taps go out
 * through the delegate, and nothing happens to the scene until a new model or a direct call comes
 * back. Bubbles share one queue, so that they appear one after another.
 */
#include "Modules/SignIn/Game/PLVSignIn.h"

#include "CommonLibs/Statistics/Statistics.h"
#include "Modules/SignIn/Game/PLVAwardUI.h"
#include "Modules/SignIn/Game/SignInFonts.h"
#include "Platform/System/Device.h"
#include "Platform/Ui/Scene/Director.h"
#include "Platform/Ui/Scene/SceneAction.h"

#include <algorithm>

namespace pelio {

using namespace scene;

namespace {

// The plant's size at rest: breathing returns to it and a level-up ends at it.
constexpr double kPlantScale = 0.5;
constexpr double kSoilOverlap = 2;
constexpr double kBreathScale = 0.4;
// The blocks are made in advance, so this is also the longest list of tips that refreshBoard
// accepts.
constexpr int kBoardItems = 5;
constexpr Duration kBoardTurn = 5s;
constexpr int kDaysInStrip = 5;
constexpr double kWateringFrameSeconds = 0.04;
constexpr Duration kShakeAfter = 500ms;
const QColor kSoil(104, 77, 69);
const QColor kMagicText(83, 98, 119);
const QColor kToastBorder(0x6d, 0x64, 0x61);
const QColor kToastPanel(0xea, 0xdf, 0xd8);
const QColor kToastInk(0x72, 0x60, 0x56);

// Both ends are included, which makes 30 pictures, or 1.2 seconds at 0.04 each.
constexpr int kFirstWateringFrame = 91;
constexpr int kLastWateringFrame = 120;

// Pads the number to five digits: frame 91 is "watering_00091.png".
QString wateringFrameName(int frame) {
    return QString("watering_%1.png").arg(frame, 5, 10, QChar('0'));
}

QImage texture(const QString& name) {
    return TextureCache::shared().image(name);
}

ButtonNode* imageButton(const QString& name) {
    return new ButtonNode(texture(name));
}

} // namespace

// The level is stored before initUI because initSeed chooses its picture by it. Only the notice is
// taken from the model beyond that; the counter, the days and the button's state wait for
// refreshWithModel.
PLVSignIn::PLVSignIn(const PLVSignInPlantModel& model, SignInSceneImages images)
    : m_images(std::move(images)), m_curlevel(model.level()), m_W(contentSize().width()), m_H(contentSize().height()) {
    setName("signin.game");
    initUI();
    refreshBoard(model.noticeInfo);
}

PLVSignIn::~PLVSignIn() = default;

bool PLVSignIn::isShort() const {
    return m_H == 480;
}

// A tablet shows more sky, a 480-point phone a little more: the landscape and the ground go up to keep the plant, the
// board and the strip in view.
double PLVSignIn::landscapeLift() const {
    if (Device::profile().model == u"iPad")
        return 200;
    return isShort() ? 50 : 0;
}

double PLVSignIn::soilGrowth() const {
    if (Device::profile().model == u"iPad")
        return 100;
    return isShort() ? 50 : 0;
}

// The ground is positioned by its centre, so half its scaled height is added: y 100, height 80 and
// scale 1.25 give 150.
double PLVSignIn::groundTop() const {
    return m_ground->y() + m_ground->height() * m_ground->scale() / 2;
}

// --- Building ---

void PLVSignIn::initUI() {
    // The pictures of the effects are made now, so that no frame of an animation waits for one.
    for (const char* name : {"watering_love.png", "seedlv1sleep.png", "canget.png", "PickImage.png",
                             "PickImage_unable.png", "watering_hadwat.png"})
        TextureCache::shared().image(name);
    for (int frame = kFirstWateringFrame; frame <= kLastWateringFrame; ++frame)
        TextureCache::shared().image(wateringFrameName(frame));
    // The order matters, as parts are placed from earlier ones: the ground from the background,
    // the soil, plant and watering button from the ground, the board from the leaves, and the
    // magic water from the board.
    initBackGround();
    initGround();
    initBottomGround();
    initLeaf();
    initSeed();
    initWateringBtn();
    initBoard();
    initBoardScrollViewEx();
    initButtons();
    initMagicNumber();
    initGroundGrass();
    initCalendar();
}

void PLVSignIn::initBackGround() {
    // The picture from the bundle may be missing or unreadable; the built-in one then takes its
    // place.
    QImage landscape = TextureCache::shared().optionalImage(getBackImagePathFromBundle());
    if (landscape.isNull())
        landscape = texture("background");
    m_background = add(new Sprite(landscape));
    // Fits the picture to the screen's width; the lower bound of 1 avoids a division by zero for
    // an empty picture.
    const double s = m_W / std::max(1.0, m_background->width());
    m_background->setScale(s);
    // Sets the picture's top edge at the top of the screen, plus the lift, so a lifted landscape
    // runs out over the top.
    m_background->setPosition(m_W / 2, m_H - s * m_background->height() / 2 + landscapeLift());
    m_background->setName("signin.background");
}

void PLVSignIn::initGround() {
    m_ground = add(Sprite::create("ground"), 5);
    m_ground->setName("signin.ground");
    m_ground->setScale(m_W / std::max(1.0, m_ground->width()));
    const double backgroundHeight = m_background->height() * m_background->scale();
    // The same lift as the landscape's keeps the two together when they go up.
    m_ground->setPosition(m_W / 2, m_H - backgroundHeight - m_ground->height() / 2 + 20 + landscapeLift());
}

void PLVSignIn::initBottomGround() {
    const double backgroundHeight = m_background->height() * m_background->scale();
    const double g = m_H - backgroundHeight - m_ground->height() * m_ground->scale() + 80 + soilGrowth();
    // Two points higher than it needs, under the ground's lower edge, so that no seam shows between them.
    auto* soil = add(new ColorNode(kSoil, {m_W, g + kSoilOverlap}), 3);
    soil->setName("signin.soil");
    soil->setAnchorPoint({0.5, 0.5});
    // The centre lies g / 2 - 1 below the ground's lower edge and half the height is g / 2 + 1, so
    // the top comes out 2 points above that edge.
    soil->setPosition(m_ground->x(),
                      m_ground->y() - m_ground->height() * m_ground->scale() / 2 - g / 2 + kSoilOverlap / 2);
}

void PLVSignIn::initLeaf() {
    // Each leaf moves by some distance and back by the same, so it does not drift however long it
    // runs. Opposite signs make neighbours swing against each other.
    auto bob = [](Node* leaf, double first) {
        leaf->runAction(
            repeatForever(sequence(easeInOut(moveBy(2, {0, first}), 2), easeInOut(moveBy(2, {0, -first}), 2))));
    };
    auto* leaf1 = add(Sprite::create("leaf_left"), 10);
    leaf1->setPosition(leaf1->width() / 2, m_H - leaf1->height() / 2 + 15);
    auto* leaf2 = add(Sprite::create("leaf2"), 5);
    leaf2->setPosition(leaf1->x() + leaf1->width() / 2 - 40, m_H - leaf2->height() / 2 + 5);
    auto* leaf3 = add(Sprite::create("leaf3"), 7);
    leaf3->setPosition(leaf1->x() + leaf1->width() / 2 + leaf3->width() / 2 - 20, m_H - leaf3->height() / 2 + 5);
    auto* leaf4 = add(Sprite::create("leaf_right"), 10);
    leaf4->setPosition(m_W - leaf4->width() / 2, m_H - leaf4->height() / 2 + 5);
    bob(leaf1, -4);
    bob(leaf2, 4);
    bob(leaf3, -4);
    bob(leaf4, 4);
    // initBoard finds these two leaves by their names.
    leaf1->setName("signin.leaf1");
    leaf2->setName("signin.leaf2");
}

// Used for the first plant and for each later one, so that a replacement answers taps like the one
// before. The caller still has to add it to the scene and place it.
ButtonNode* PLVSignIn::makePlant(const QImage& texture) {
    // A bundle's picture counts one point a pixel, so its @2x picture keeps its size in pixels as points.
    auto* plant = new ButtonNode(texture);
    plant->setName("signin.plant");
    plant->setAnchorPoint({0.5, 0});
    plant->onClick([this] { press(&SignInDelegate::pick); });
    return plant;
}

// The anchor at the foot keeps the plant rooted while its scale changes. Its foot is 15 points
// below the ground's top, and z 3 puts it behind the ground at 5, which covers it.
void PLVSignIn::placePlant(ButtonNode* plant) {
    plant->setPosition(m_ground->x(), groundTop() - 15);
    plant->setAnchorPoint({0.5, 0});
    plant->setZOrder(3);
    plant->setScale(kPlantScale);
}

void PLVSignIn::addBreathInOutAction(Node* plant) {
    if (!plant)
        return;
    // The scales are absolute and the action never ends, so a breathing plant always counts as
    // having a running action; refreshWithModel relies on that.
    plant->runAction(
        repeatForever(sequence(easeInOut(scaleTo(1.5, kBreathScale), 2), easeInOut(scaleTo(1.5, kPlantScale), 2.5))));
}

void PLVSignIn::initSeed() {
    const QImage texture = TextureCache::shared().optionalImage(getSeedImagePathFromBundle(m_curlevel));
    // Without a picture there is no plant and m_seed stays null, which the methods using it check
    // for. A later refresh tries again.
    if (texture.isNull())
        return;
    m_seed = add(makePlant(texture), 3);
    placePlant(m_seed);
    addBreathInOutAction(m_seed);
}

// Falls back to the first stage's picture when there is no source or it returns an empty path. The
// cast drops fractions, so 2.7 asks for stage 2.
QString PLVSignIn::getSeedImagePathFromBundle(double level) const {
    const QString path = m_images.stage ? m_images.stage(static_cast<qint64>(level)) : QString();
    return path.isEmpty() ? QString("SeedLv0@2x.png") : path;
}

QString PLVSignIn::getBackImagePathFromBundle() const {
    const QString path = m_images.background ? m_images.background() : QString();
    return path.isEmpty() ? QString("background") : path;
}

void PLVSignIn::initWateringBtn() {
    m_wateringbtn = add(imageButton("watering.png"), 7);
    m_wateringbtn->setBackground(ButtonNode::State::Highlighted, texture("watering_notok.png"));
    m_wateringbtn->setBackground(ButtonNode::State::Disabled, texture("watering_notok.png"));
    m_wateringbtn->setBackground(ButtonNode::State::Selected, texture("watering_hadwat.png"));
    m_wateringbtn->setPosition(m_ground->x(), m_ground->y() - 20);
    m_wateringbtn->setName("signin.water");
    // Picture and tap are only a start: refreshWateringButton sets both again for each model.
    m_wateringbtn->onClick([this] { press(&SignInDelegate::water); });
}

void PLVSignIn::initBoard() {
    // Both leaves are used unchecked below, so initLeaf must have run.
    Node* leaf1 = childByName("signin.leaf1", false);
    Node* leaf2 = childByName("signin.leaf2", false);
    auto* line1 = add(Sprite::create("board_line.png"), 3);
    line1->setPosition(leaf1->x() - 40, leaf1->y() - 3 * line1->height() / 5);
    auto* line2 = add(Sprite::create("board_line.png"), 3);
    line2->setPosition(leaf2->x() + 10, line1->y());
    m_board = add(imageButton("board"), 4);
    m_board->setName("signin.board");
    // Hangs the board midway between its two lines: with lines at x 100 and 180 it is centred at
    // 140.
    m_board->setPosition(line1->x() + (line2->x() - line1->x()) / 2, line1->y() - line1->height() + 30);
    m_board->onClick([this] { press(&SignInDelegate::notice); });
    // A yellow glow behind the board, which breathes.
    auto* glow = m_board->add(new Sprite(texture("board")), -1);
    glow->setPosition(m_board->width() / 2, m_board->height() / 2);
    glow->setColor(QColor(255, 255, 0));
    glow->setAdditive(true);
    glow->runAction(repeatForever(sequence(scaleTo(0.9, 1.0), scaleTo(0.9, 1.03))));
}

void PLVSignIn::initBoardScrollViewEx() {
    m_maxScrollNumber = 0;
    for (int i = 0; i < kBoardItems; ++i) {
        auto* item = new PLVCocosBoardContentView(m_board->contentSize());
        // The blocks are reused by every notice and are off the board in between, so the game is
        // their parent until refreshBoard hangs them up.
        item->setParent(this);
        item->setOpacityEx(i == m_curShowBoardIndex ? 1 : 0, false);
        m_boardItems.append(item);
        ++m_maxScrollNumber;
    }
    m_operationBoard = new PLVCocosBoardContentView(m_board->contentSize());
    m_operationBoard->setParent(this);
}

void PLVSignIn::initButtons() {
    auto* close = add(imageButton("close_cartoon.png"), 20);
    close->setPosition(close->width() / 2 + 20, m_H - close->height() - 5);
    close->setName("signin.close");
    // Goes through closeGame and not straight to the delegate, so that the board's timer stops
    // too.
    close->onClick([this] { closeGame(); });
    auto* award = add(imageButton("award.png"), 20);
    award->setPosition(m_W - award->width() / 2 - 80, m_H - award->height() - 5);
    award->setName("signin.award");
    award->onClick([this] {
        reportClickThenEvent(150043, Stat::Click_SignIn_GiftBtn, Stat::PageView_Server_SignIn);
        press(&SignInDelegate::award);
    });
    auto* help = add(imageButton("rule_cartoon.png"), 20);
    help->setPosition(m_W - help->width() / 2 - 20, m_H - help->height() - 5);
    help->setName("signin.rule");
    help->onClick([this] { press(&SignInDelegate::rule); });
}

void PLVSignIn::initMagicNumber() {
    m_magicnumber = add(imageButton("magicnubmer.png"), 20);
    m_magicnumber->setPosition(m_W - 75, m_board->y() + 25);
    m_magicnumber->setName("signin.magic");
    m_magicnumber->onClick([this] { press(&SignInDelegate::magic); });
    m_magicnumberText = add(new TextNode(" x 0", signInDisplayFont(18)), 20);
    m_magicnumberText->setTextColor(kMagicText);
    m_magicnumberText->setName("signin.magic.count");
    // Places the count as well, since its position depends on the width of the text.
    refreshMagic(0);
}

void PLVSignIn::initGroundGrass() {
    auto* grass = add(Sprite::create("grass"), 3);
    // Anchored at its foot, the grass sways about its root; the angles are absolute, so it swings
    // between 5 and -5 degrees.
    grass->setAnchorPoint({0.5, 0});
    grass->setPosition(grass->width() / 2 - 5, groundTop() - 10);
    grass->runAction(repeatForever(sequence(rotateTo(1.5, 5), rotateTo(1.5, -5))));
}

void PLVSignIn::initCalendar() {
    m_fiveDaysView = add(new PLVCocosFiveDaysView({m_W, 80}), 100);
    m_fiveDaysView->setPosition(0, isShort() ? -10 : 0);
    // Makes six places, five days and the more-days button, whose taps come back through
    // clickCalendarDay.
    m_fiveDaysView->initDayButtons(kDaysInStrip, this);
}

// --- Refreshing ---

void PLVSignIn::refreshWithModel(const PLVSignInPlantModel* model) {
    // A null model changes nothing. Further down the plant is settled before the ripe mark,
    // because the mark is placed beside it.
    if (!model)
        return;
    refreshMagic(model->waterNum);
    refreshBoard(model->noticeInfo);
    if (model->calendarInfo)
        refreshCalendar(model->calendarInfo->fiveDays, model->curTime);
    const qint64 level = model->level();
    const qint64 old = m_curlevel;
    finishLevelUp(); // one level-up at a time, so that there is always exactly one plant
    // Levels may share a stage. Going from 3 to 4 is animated only if their stages differ, while a
    // fall from 3 to 2 swaps the plant at once. Without a sameStage callback even an unchanged
    // level counts as a new stage.
    const bool same = m_images.sameStage && m_images.sameStage(old, level);
    if (!same && level >= old)
        levelUp(old, level, [this] {
            // Breathing starts only on a plant at rest; otherwise a second endless action would
            // run on top of the first.
            if (m_seed && m_seed->numberOfRunningActions() == 0)
                addBreathInOutAction(m_seed);
        });
    else if (level < old || !m_seed) // a plant whose picture could not be had is tried again
        refreshSeedState(level);
    refreshWateringButton(model->showPick, model->pickEnable, model->currentDayWateringState, level);
    if (model->isShowPickTip)
        initGetBtn();
    else
        removeGetBtn();
    if (m_seed)
        m_seed->setTakesTouches(true);
    // levelUp counts up by just one; the model's level replaces that here, so a jump from 2 to 5
    // ends at 5.
    m_curlevel = model->level();
}

// The text is set first, as its new width decides the place. With the picture at x 245 and 40
// wide, a text of 30 is centred at 280 and begins at the picture's right edge, 265.
void PLVSignIn::refreshMagic(qint64 count) {
    m_magicnumberText->setText(QString(" x %1").arg(count));
    m_magicnumberText->setPosition(m_magicnumber->x() + m_magicnumber->width() / 2 + m_magicnumberText->width() / 2,
                                   m_magicnumber->y());
}

void PLVSignIn::refreshCalendar(const QList<CalendarDayPtr>& days, double currentTime) {
    if (m_fiveDaysView)
        m_fiveDaysView->configViewWithDayModels(days, currentTime);
}

// The cases are tried in order of precedence: picking comes before a life of -1, and that before a
// day already watered. Picture and tap change together, so the button does what it shows.
void PLVSignIn::refreshWateringButton(bool showPick, bool pickEnable, bool isWatering, qint64 life) {
    auto setAll = [this](const QString& normal, const QString& other) {
        m_wateringbtn->setBackground(ButtonNode::State::Normal, texture(normal));
        m_wateringbtn->setBackground(ButtonNode::State::Disabled, texture(other));
        m_wateringbtn->setBackground(ButtonNode::State::Highlighted, texture(other));
    };
    auto picks = [this] { press(&SignInDelegate::pick); };
    auto waters = [this] { press(&SignInDelegate::water); };
    if (showPick && pickEnable) {
        setAll("PickImage.png", "PickImage.png");
        m_wateringbtn->onClick(picks);
    } else if (showPick) {
        // A pick that is not enabled still goes to the delegate; only the picture differs.
        setAll("PickImage_unable.png", "PickImage_unable.png");
        m_wateringbtn->onClick(picks);
    } else if (life == -1) {
        setAll("watering_notok.png", "watering_notok.png");
        m_wateringbtn->onClick(waters);
    } else if (isWatering) {
        setAll("watering_hadwat.png", "watering_hadwat.png");
        m_wateringbtn->onClick(waters);
    } else {
        setAll("watering.png", "watering_notok.png");
        m_wateringbtn->onClick(waters);
    }
    m_wateringbtn->setName(showPick ? "signin.pick" : "signin.water");
}

void PLVSignIn::refreshSeedState(qint64 level) {
    // The old plant goes before the new picture is looked up. If there is none, the ground stays
    // empty and the next refresh tries again.
    if (m_seed) {
        m_seed->removeFromParent();
        m_seed = nullptr;
    }
    const QImage texture = TextureCache::shared().optionalImage(getSeedImagePathFromBundle(level));
    if (texture.isNull())
        return;
    m_seed = add(makePlant(texture), 3);
    placePlant(m_seed);
    addBreathInOutAction(m_seed);
}

// Shrinks the old plant away, then lets the new one rise out of the ground and spring to its size.
// With a level below -1 or no picture it leaves everything as it is and does not run the
// completion.
void PLVSignIn::levelUp(double from, double to, std::function<void()> completed) {
    if (from < -1)
        return;
    const QImage texture = TextureCache::shared().optionalImage(getSeedImagePathFromBundle(to));
    if (texture.isNull())
        return;
    // An earlier level-up is brought to its end first, so that m_seed is the plant to be replaced.
    finishLevelUp();
    // Starts at z 0 behind the ground and its own height below the ground's top, so it is out of
    // sight until it rises. The guarded pointers let later steps notice a plant that has gone.
    QPointer<ButtonNode> rising = add(makePlant(texture), 0);
    rising->setAnchorPoint({0.5, 0});
    rising->setScale(0.2);
    const double height = rising->height();
    rising->setPosition(m_ground->x(), groundTop() - height);
    m_risingPlant = rising;
    QPointer<ButtonNode> old = m_seed;

    // Shared by both steps below: once the level-up is finished early, a late call of grow does
    // nothing, and finishing twice has no effect.
    auto done = std::make_shared<bool>(false);
    // Jumps to the end: the old plant gone, the new one in its place and breathing.
    m_finishLevelUp = [this, rising, old, completed, done] {
        if (std::exchange(*done, true))
            return;
        if (old) {
            old->removeFromParent();
        }
        if (rising) {
            // The remaining movement must stop, or it would carry the plant away from the place it
            // gets next.
            rising->stopAllActions();
            placePlant(rising);
            m_seed = rising;
        }
        m_risingPlant = nullptr;
        if (completed)
            completed();
    };
    auto grow = [this, rising, height, done] {
        if (*done || !rising)
            return;
        // From here on the rising plant is the current one, so bubbles, shakes and hearts go to
        // it.
        m_seed = rising;
        // The moves add up to placePlant's spot: from height below the ground's top, up by height
        // + 40 and down by 55 is 15 below the top. So the plant does not jump when finishLevelUp
        // places it.
        rising->runAction(sequence(easeOut(moveBy(0.3, {0, height + 40}), 2), easeIn(moveBy(0.25, {0, -55}), 1.5),
                                   elasticOut(scaleTo(1.1, kPlantScale)), delay(0), call([this] { finishLevelUp(); })));
    };
    if (old) {
        // Breathing also sets the scale and would work against the shrinking.
        old->stopAllActions();
        old->runAction(sequence(scaleBy(0.3, 0), delay(0), call([old, grow] {
                                    if (old)
                                        old->removeFromParent();
                                    grow();
                                })));
    } else {
        // With no old plant to wait for, the new one rises at once.
        grow();
    }
    ++m_curlevel;
}

void PLVSignIn::finishLevelUp() {
    // Taken out first: the step that ends the level-up may start another.
    if (auto finish = std::exchange(m_finishLevelUp, {}))
        finish();
}

void PLVSignIn::initGetBtn() {
    // The mark is placed by the plant, so without one there is none to show. Later calls reuse the
    // mark and only move it to the present plant.
    if (!m_seed)
        return;
    if (!m_getbtn) {
        m_getbtn = add(imageButton("canget.png"), 20);
        // The mark lies over the plant and must not keep taps from it.
        m_getbtn->setTakesTouches(false);
        m_getbtn->setAnchorPoint({0, 0});
        m_getbtn->setName("signin.ripe");
        m_getbtn->runAction(repeatForever(sequence(moveBy(0.5, {3, 3}), moveBy(0.5, {-3, -3}))));
    }
    m_getbtn->setPosition(m_seed->x() + m_seed->width() / 4 - 10,
                          m_seed->y() + m_seed->height() / 2 - 10 - (isShort() ? 50 : 0));
}

void PLVSignIn::removeGetBtn() {
    if (m_getbtn)
        m_getbtn->removeFromParent();
    // Cleared so that the next initGetBtn makes a new mark.
    m_getbtn = nullptr;
}

// --- Notice board ---

void PLVSignIn::refreshBoard(const std::optional<PLVNoticeInfoModel>& notice) {
    // No notice, or one that fails the checks below, leaves the board showing what it had.
    if (!notice)
        return;
    if (notice->type == PLVNoticeInfoModel::Single) {
        if (notice->title.isEmpty() || notice->content.value_or(QString()).isEmpty())
            return;
        // Every block comes off first, so that the single notice is the only text on the board.
        for (PLVCocosBoardContentView* item : std::as_const(m_boardItems))
            item->detach();
        m_operationBoard->detach();
        m_operationBoard->setTexts(notice->title, *notice->content);
        m_operationBoard->setOpacityEx(1, false);
        m_board->addChild(m_operationBoard, 1);
        m_board->setTakesTouches(true);
        // The tips are off the board now, so there is nothing left to turn.
        stopTimerEx();
        return;
    }
    if (notice->type != PLVNoticeInfoModel::List || !notice->tips || !notice->titles)
        return;
    const qsizetype count = notice->tips->size();
    // Each tip needs its title and a block of its own: six tips, or three tips with two titles,
    // are refused. An empty list passes and clears the board.
    if (count != notice->titles->size() || count > kBoardItems)
        return;
    for (PLVCocosBoardContentView* item : std::as_const(m_boardItems))
        item->detach();
    m_operationBoard->detach();
    m_maxScrollNumber = 0;
    m_curShowBoardIndex = 0;
    for (qsizetype i = 0; i < count; ++i) {
        PLVCocosBoardContentView* item = m_boardItems[i];
        item->setTexts(notice->titles->at(i), notice->tips->at(i));
        // Showing the blocks without animation also stops fades left from the earlier list, so
        // only the first tip is visible.
        item->setOpacityEx(i == m_curShowBoardIndex ? 1 : 0, false);
        m_board->addChild(item, 1);
        ++m_maxScrollNumber;
    }
    // A list takes no taps on the board, unlike a single notice, which turns them on.
    m_board->setTakesTouches(false);
    // A lone tip starts no turning; one left from earlier tips goes on, fading the lone tip out and in again.
    if (count > 1)
        startTimerEx();
}

void PLVSignIn::pressOperationBoardContent() {
    press(&SignInDelegate::notice);
}

void PLVSignIn::startTimerEx() {
    // A running timer is kept, so frequent refreshes do not keep putting off the next turn.
    if (!m_boardTimer.isActive())
        m_boardTimer = every(kBoardTurn, this, [this] { timeOutEx(); });
}

void PLVSignIn::stopTimerEx() {
    m_boardTimer.cancel();
}

void PLVSignIn::timeOutEx() {
    // An empty list leaves nothing to turn to, and the remainder below would divide by zero.
    if (m_maxScrollNumber == 0)
        return;
    const int current = m_curShowBoardIndex;
    // Wraps round after the last tip: with three tips the index goes 0, 1, 2, 0.
    const int next = (current + 1) % m_maxScrollNumber;
    m_boardItems[current]->setOpacityEx(0, true);
    m_boardItems[next]->setOpacityEx(1, true);
    m_curShowBoardIndex = next;
}

// --- Watering, toast, bubbles ---

void PLVSignIn::wateringAnimation(std::function<void()> completion) {
    QList<QImage> pictures;
    for (int frame = kFirstWateringFrame; frame <= kLastWateringFrame; ++frame)
        pictures.append(texture(wateringFrameName(frame)));
    // Each can is its own: a second watering within the first one's time keeps both, and each ends once.
    QPointer<Sprite> can = add(new Sprite(pictures.first()), 101);
    can->setName("watering");
    if (m_seed)
        can->setPosition(m_seed->x() + m_seed->width() / 4 + 20, m_seed->y() + m_seed->height() / 2 + 25);
    can->runAction(sequence(frames(pictures, kWateringFrameSeconds), call([can, completion] {
                                if (can)
                                    can->removeFromParent();
                                if (completion)
                                    completion();
                            })));
    // The plant shakes half a second in, while the can is still pouring, and the shake in turn
    // ends with the heart.
    after(kShakeAfter, this, [this] { addShake(); });
}

int PLVSignIn::wateringCansShown() const {
    int cans = 0;
    // Counts by the name that wateringAnimation gives each can.
    for (const Node* child : children())
        cans += child->name() == "watering" ? 1 : 0;
    return cans;
}

void PLVSignIn::addShake() {
    if (!m_seed)
        return;
    // The steps add up to 5 - 10 + 10 - 10 + 10 - 5 = 0, so the plant ends where it stood.
    // Breathing can go on meanwhile, as it changes only the scale.
    m_seed->runAction(
        sequence(actions(moveBy(0.025, {5, 0}), moveBy(0.07, {-10, 0}), moveBy(0.07, {10, 0}), moveBy(0.07, {-10, 0}),
                         moveBy(0.07, {10, 0}), moveBy(0.025, {-5, 0}), call([this] { addShowLover(); }))));
}

void PLVSignIn::addShowLover() {
    if (!m_seed)
        return;
    QPointer<Sprite> heart = add(Sprite::create("watering_love.png"), 101);
    heart->setName("love");
    heart->setScale(0.1);
    heart->setPosition(m_seed->x(), m_seed->y() + m_seed->height() / 2);
    // Rises 50 + 15 + 30 = 95 points in 1.8 seconds and fades over the last 0.8. The heart belongs
    // to the scene and not to the plant, so it outlives a plant that is replaced meanwhile.
    heart->runAction(sequence(together(scaleTo(0.5, 1.0), moveBy(0.5, {0, 50})),
                              together(scaleTo(0.5, 0.8), moveBy(0.5, {0, 15})),
                              together(moveBy(0.8, {0, 30}), fadeTo(0.8, 0)), call([heart] {
                                  if (heart)
                                      heart->removeFromParent();
                              })));
}

void PLVSignIn::showToast(const QString& text) {
    // A new toast takes the place of the one showing; toasts do not queue as bubbles do.
    if (m_toastNode) {
        m_toastNode->stopAllActions();
        m_toastNode->removeFromParent();
        m_toastNode = nullptr;
    }
    const QFont font = signInDisplayFont(14);
    // The height of the wrapped text sets all the sizes. For a text 34 high the border is 190 by
    // 93 and the panel 176 by 79, which leaves 7 points on each side.
    const double h = std::ceil(TextNode::measuredHeight(text, font, 136));
    auto* toast = add(new ColorNode(kToastBorder, {190, h + 59}), 100);
    toast->setName("signin.toast");
    toast->setAnchorPoint({0.5, 0.5});
    auto* panel = toast->add(new ColorNode(kToastPanel, {176, h + 45}));
    panel->setAnchorPoint({0.5, 0.5});
    panel->setPosition(95, (h + 59) / 2);
    toast->setPosition(m_W / 2, m_H / 2 + 30);
    auto* label = toast->add(new TextNode(text, font, {136, h + 14}, Qt::AlignCenter), 1);
    label->setTextColor(kToastInk);
    label->setShadow(Qt::white, {0.3, 0.3}, 0.5);
    label->setPosition(95, (h + 59) / 2 - 5);
    const QImage leaf = TextureCache::shared().optionalImage("calendar_prize_popup_leaf");
    if (!leaf.isNull()) {
        auto* corner = toast->add(new Sprite(leaf), 2);
        corner->setAnchorPoint({0, 1});
        corner->setPosition(0, h + 59);
        corner->setScale(0.8);
    }
    toast->setScale(0.8);
    m_toastNode = toast;
    QPointer<Node> shown = toast;
    // One second of spring and 1.5 of rest, then the toast goes.
    toast->runAction(sequence(elasticOut(scaleTo(1.0, 1.0)), delay(1.5), call([this, shown] {
                                  if (!shown)
                                      return;
                                  shown->removeFromParent();
                                  // Cleared only if it still names this toast, so that a newer one
                                  // is not forgotten.
                                  if (m_toastNode == shown)
                                      m_toastNode = nullptr;
                              })));
}

QPointF PLVSignIn::popPointOfMagicWater() const {
    // Turned round to count down from the top, as the bubble expects. With a height of 568 and the
    // picture at y 400 and 40 high it is 568 - (400 - 20 - 4) = 192.
    return {m_magicnumber->x() - 4, m_H - (m_magicnumber->y() - m_magicnumber->height() / 2 - 4)};
}

QPointF PLVSignIn::popPointOfSeedState() const {
    // Without a plant the bubble points 100 points above the ground.
    if (!m_seed)
        return {m_ground->x(), m_H - (groundTop() + 100)};
    return {m_seed->x(), m_H - (m_seed->y() + m_seed->height() / 4 + 50)};
}

QPointF PLVSignIn::popPointOfWateringButton() const {
    return {m_wateringbtn->x() - 20, m_H - (m_wateringbtn->y() + m_wateringbtn->height() / 2 + 10)};
}

// The bubble returned may still be hidden, waiting for its turn, and it leaves the scene by itself
// once hidden again, so callers must not count on the pointer for long.
PLVCocosSigninPopView* PLVSignIn::cocosPopCommonViewShow(QPointF point, const QString& tip, bool isUp, bool autoHide) {
    auto* bubble =
        add(new PLVCocosSigninPopView(point, isUp ? PLVCocosSigninPopView::TipAbove : PLVCocosSigninPopView::TipBelow,
                                      tip, autoHide),
            100);
    bubble->setName("signin.bubble");
    presentBubble(bubble);
    return bubble;
}

namespace {

// Where a bubble stands once it has popped in, whatever its scale on the way.
QRectF restingBox(const PLVCocosSigninPopView& bubble) {
    const QSizeF size = bubble.contentSize();
    // With the position at (200, 300), a size of 123 by 60 and the anchor at 96 / 123 and 3 / 60,
    // the corner is (104, 297).
    const QPointF corner =
        bubble.position() - QPointF(bubble.anchorPoint().x() * size.width(), bubble.anchorPoint().y() * size.height());
    return {corner, size};
}

} // namespace

void PLVSignIn::presentBubble(PLVCocosSigninPopView* bubble) {
    // Bubbles already destroyed are dropped first, since the test below uses each entry unchecked.
    m_bubbles.removeAll(nullptr);
    // A bubble that is on its way out does not hold up the next one.
    const bool waits = std::any_of(m_bubbles.begin(), m_bubbles.end(),
                                   [](const QPointer<PLVCocosSigninPopView>& other) { return !other->isHiding(); });
    m_bubbles.append(bubble);
    // The connection is tied to a member and not to the game itself: members go before the base
    // class deletes its children, so a bubble destroyed then no longer calls in here.
    connect(bubble, &QObject::destroyed, &m_bubbleWatch, [this] { showNextBubble(); });
    if (waits) {
        // A waiting bubble has not been popped, so its time to hide itself starts only when its
        // turn comes.
        bubble->setVisible(false);
        return;
    }
    bubble->showPopView();
}

void PLVSignIn::showNextBubble() {
    // Qt clears guarded pointers before it sends destroyed, so the bubble that has just gone drops
    // out here.
    m_bubbles.removeAll(nullptr);
    for (const QPointer<PLVCocosSigninPopView>& bubble : m_bubbles) {
        // Another bubble still has the turn, even if it is already shrinking; its own end will
        // bring the next call.
        if (bubble->isVisible())
            return;
        // Takes the oldest one waiting and passes over those that were hidden before their turn.
        if (!bubble->isHiding()) {
            bubble->setVisible(true);
            bubble->showPopView();
            return;
        }
    }
}

// Under the magic water on a narrow screen the bubble would cover the board's edge: it hangs to the right of its arrow
// instead, where the screen has room for it.
PLVCocosSigninPopView* PLVSignIn::cocosPopViewMagicWater(const QString& tip, bool autoHide) {
    PLVCocosSigninPopView* bubble = cocosPopCommonViewShow(popPointOfMagicWater(), tip, false, autoHide);
    if (m_board && restingBox(*bubble).intersects(m_board->boundingBox())) {
        // Where the panel would end if it hung to the right: on a 320-point screen an arrow at x
        // 240 gives 240 - 45 + 123 = 318, which fits, while 245 gives 323 and the bubble stays as
        // it is.
        const double rightEdge =
            bubble->position().x() - PLVCocosSigninPopView::kNearArrowOffset + PLVCocosSigninPopView::kPanelWidth;
        if (rightEdge <= m_W)
            bubble->hangToTheRight();
    }
    return bubble;
}

// On a short screen a tall tip over the plant would reach up over the board: it comes down to clear the board, its
// arrow still over the plant.
PLVCocosSigninPopView* PLVSignIn::cocosPopViewSeedStateTip(const QString& tip, bool autoHide) {
    PLVCocosSigninPopView* bubble = cocosPopCommonViewShow(popPointOfSeedState(), tip, true, autoHide);
    if (m_board) {
        constexpr double kClearance = 4;
        // The scene counts y upwards, so bottom() is the bubble's upper edge and top() the board's
        // lower one. With these at 420 and 400 the overlap is 420 - (400 - 4) = 24.
        const double overlap = restingBox(*bubble).bottom() - (m_board->boundingBox().top() - kClearance);
        // The arrow goes no lower than the plant's middle, even if the board then stays partly
        // covered. Without a plant this is the present position and the bubble does not move.
        const double lowest = m_seed ? m_seed->boundingBox().center().y() : bubble->position().y();
        if (overlap > 0)
            bubble->setPosition(bubble->position().x(), std::max(lowest, bubble->position().y() - overlap));
    }
    return bubble;
}

PLVCocosSigninPopView* PLVSignIn::cocosPopViewWateringButton(const QString& tip, bool autoHide) {
    return cocosPopCommonViewShow(popPointOfWateringButton(), tip, true, autoHide);
}

PLVCocosSigninPopView* PLVSignIn::cocosPopViewSeedState(int wateringCount, int beanCount, bool autoHide) {
    auto* bubble = add(new PLVCocosSigninPopView(popPointOfSeedState(), PLVCocosSigninPopView::WateringBeans,
                                                 wateringCount, beanCount, autoHide),
                       100);
    bubble->setName("signin.bubble");
    presentBubble(bubble);
    return bubble;
}

PLVCocosSigninPopView* PLVSignIn::cocosPopViewSeedState(int wateringCount, int beanCount, const QString& prize,
                                                        bool autoHide) {
    auto* bubble = add(new PLVCocosSigninPopView(popPointOfSeedState(), PLVCocosSigninPopView::WateringBeansPrize,
                                                 wateringCount, beanCount, prize, autoHide),
                       100);
    bubble->setName("signin.bubble");
    presentBubble(bubble);
    return bubble;
}

void PLVSignIn::initSleepSprite() {
    if (!m_seed)
        return;
    m_z1 = add(Sprite::create("seedlv1sleep.png"), 4);
    m_z2 = add(Sprite::create("seedlv1sleep.png"), 4);
    struct Mark {
        QPointer<Sprite> sprite;
        double scale, peak, rise1, rise2;
    };
    for (const Mark& mark : {Mark{m_z1, 0.8, 1.2, 15, 25}, Mark{m_z2, 0.6, 1.1, 8, 10}}) {
        // Puts a mark back beside the plant, small and faint. It reads the plant's place anew in
        // each round, so the marks follow a plant that has been replaced.
        auto reset = [this, mark] {
            if (!mark.sprite || !m_seed)
                return;
            mark.sprite->setScale(mark.scale);
            mark.sprite->setOpacity(0.3);
            mark.sprite->setPosition(m_seed->x() + m_seed->width() / 5, m_seed->y() + 2 * m_seed->height() / 5);
        };
        reset();
        // Each mark grows and rises, then shrinks and fades while drifting on. The longest part of
        // each step counts, so a round takes 1.0 + 1.8 + 0.3 = 3.1 seconds.
        mark.sprite->runAction(repeatForever(
            sequence(together(scaleTo(1.0, mark.peak), fadeTo(0.8, 1), moveBy(0.8, {mark.rise1, mark.rise1})),
                     together(scaleTo(1.8, mark.scale), fadeTo(1.8, 0), moveBy(1.8, {mark.rise2, mark.rise2})),
                     delay(0.3), call(reset))));
    }
}

// --- Award page and taps ---

void PLVSignIn::showAwardUI(int today, const QList<PLVAwardItemUIData>& awards, SignInAwardDelegate* delegate,
                            qint64 signInDays) {
    reportClickThenEvent(150044, Stat::Click_SignIn_ShowTimes, Stat::PageView_Server_SignIn);
    // Only one award page is open at a time; showing it again replaces the old one.
    if (m_awardui)
        m_awardui->removeFromParent();
    m_awardui = new PLVAwardUI(QSizeF(m_W, m_H), delegate, signInDays, today, awards);
    addChild(m_awardui, PLVAwardUI::kZ);
}

void PLVSignIn::refreshUIAwardUI(const QList<PLVAwardItemUIData>& awards) {
    if (!m_awardui)
        return;
    // The data goes in first, as the refresh takes none itself.
    m_awardui->setAwardDatas(awards);
    m_awardui->refreshUI_contentview();
}

// The day is -1 when no single day was tapped, as with the more-days button.
void PLVSignIn::clickCalendarDay(int day) {
    if (m_delegate)
        m_delegate->showCalendarDay(day);
}

void PLVSignIn::closeGame() {
    // Only the turning of the board is stopped here; taking the game off the screen is left to the
    // delegate.
    stopTimerEx();
    press(&SignInDelegate::close);
}

bool PLVSignIn::keyPressed(Qt::Key key) {
    if (key != Qt::Key_Escape)
        return false;
    // Escape closes the award page first and the game on the next press. The check for a parent
    // keeps a page that has already left the scene from using up the key.
    if (m_awardui && m_awardui->parent())
        m_awardui->removeFromParent();
    else
        closeGame();
    return true;
}

// Keeps the null check in one place: without a delegate a tap does nothing.
void PLVSignIn::press(void (SignInDelegate::*operation)()) {
    if (m_delegate)
        (m_delegate->*operation)();
}

} // namespace pelio
