/*
 * Runs the app against a scripted test server and follows the daily book recommendations from the
 * reply to the stored list, the placeholder on the shelf, the screen of cards and the reader. A
 * test scripts its replies, launches, moves time on with step() or the waiting macros, and then
 * looks at views, shelf data, requests and analytics counts. Language, screen profile and replies
 * have to be set before the step that uses them. Tests with several runs hand them to launches(),
 * where the later run relies on what the earlier one stored.
 */
#include "CommonLibs/Database/PLVDBManager.h"
#include "CommonLibs/Models/PLVBookModel.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Modules/BookShelfClasses/BookShelfViews/PLVBookItemView.h"
#include "Modules/BookShelfClasses/BookShelfViews/ShelfGrid.h"
#include "Modules/BookShelfClasses/BookShelfViews/ShelfView.h"
#include "Modules/BookStore/Recommend/PLVRecommendBookManager.h"
#include "Modules/BookStore/Recommend/PLVRecommendBookViewController.h"
#include "Modules/BookStore/Recommend/PLVRecommendFlyingBook.h"
#include "Platform/System/Device.h"
#include "Platform/System/LifeCycle.h"
#include "Platform/System/Resources.h"
#include "Platform/System/UserDefaults.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/CollectionView.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Label.h"
#include "Reader/Root/NVKRootViewController.h"
#include "Shared/OpenBook/PLVOpenBookAnimationView.h"
#include "support/AppReaderMenu.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace pelio::test {
namespace {

const QString kRecommendPath = "/iosapi/individuation/recommendation";

PLVBookMarkDataManager& shelfData() {
    return PLVBookMarkDataManager::sharedInstance();
}

// The read count is text because the tests need forms that a number cannot carry: "3200", an empty
// string and "15+". The remaining fields are fixed, so picks differ only by id, name and count.
QJsonObject entry(const QString& id, const QString& name, const QString& readNumber) {
    return {{"bookId", id}, {"bookName", name},          {"authorName", "作者"},
            {"imgUrl", ""}, {"chapterNum", 12},          {"readNum", readNumber},
            {"state", 1},   {"bookPromt", "一段简介。"}, {"disShowMessage", ""}};
}

// Goes from the placeholder's fixed id to its model and from there to the grid's cell. Null means
// that the placeholder has not reached the shelf or its grid yet, so callers wait for a value
// before they tap.
PLVBookItemView* placeholderCell() {
    const BookPtr placeholder = shelfData().bookModelByID(QString(PLVBookModel::kRecommendPlaceholderID));
    return placeholder ? ui::find<ShelfView>()->grid()->cellOf(placeholder) : nullptr;
}

// The card in the middle of the screen.
View* centred(const QString& name) {
    // The cards repeat the same object names, so a name alone can find several views; the place on
    // the screen picks one.
    for (View* view : ui::findAll([&](View* candidate) { return candidate->objectName() == name; })) {
        // The middle allows 90 points either way: on a screen 320 wide it is 160, so a view counts
        // when its centre lies between 70 and 250.
        if (ui::isShown(view) && std::abs(view->screenFrame().center().x() - screenWidth() / 2) < 90)
            return view;
    }
    return nullptr;
}

// Cards in sight: the middle one alone while they are spread apart, its neighbours too once they close in.
qsizetype cardsInSight() {
    return ui::find<CollectionView>("recommend.cards")->visibleCells().size();
}

// The first run takes the picks in, adds one book and reads it; the second starts on the same day
// and must find the picks stored, without asking the server again.
TEST(RecommendJourney, NewPicksHeadTheShelfOnceADayAndCanBeAddedAndRead) {
    launches({[&] {
                  App app;
                  // The read counts stand for three cases: a plain number, none, and one with a
                  // plus sign. The order matters too, as the last entry, 400, becomes the first
                  // card.
                  const QJsonObject data{
                      {"recomBookList", QJsonArray{entry("200", "星际慢递", "3200"), entry("300", "梧桐巷钟表铺", ""),
                                                   entry("400", "山居四味", "15+")}},
                      {"imageUrl", ""},
                      {"curTime", 1}};
                  app.server.replyScrambled(kRecommendPath, {{"state", 200}, {"data", data}});
                  app.launch();
                  // The emptiness test comes first, because first() may not be called on an empty
                  // list and the shelf can still be empty early in the wait.
                  ASSERT_EVENTUALLY(!shelfData().sortedUserBooks().isEmpty() &&
                                    shelfData().sortedUserBooks().first()->isRecommendBookPlaceholder());
                  EXPECT_EQ(app.server.count(kRecommendPath), 1);
                  EXPECT_EQ(app.server.last(kRecommendPath).param("bookIds"), "[]");
                  EXPECT_EQ(app.analyticsEvents(10023).size(), 1);

                  ASSERT_EVENTUALLY(placeholderCell() != nullptr);
                  const QImage placeholderCover = placeholderCell()->getCoverSnapshotImage();
                  const QSizeF coverSize = placeholderCell()->getCoverFrameToView(nullptr).size();
                  // Two null images compare equal, so without this check the comparison below
                  // could pass with no picture at all.
                  ASSERT_FALSE(placeholderCover.isNull());
                  ui::tap(placeholderCell());
                  ASSERT_EVENTUALLY(app.topScreen<PLVRecommendBookViewController>() != nullptr);
                  auto* screen = app.topScreen<PLVRecommendBookViewController>();
                  // The cards grow out of the placeholder's own cover, which swells and fades meanwhile (and so
                  // is already transparent in the view's own state).
                  const auto entryCover = [screen] {
                      // Searched anew at each call, because the view is gone once the animation
                      // ends and a pointer kept from the start would then dangle.
                      return screen->view()->findChild<ImageView*>("recommend.entryCover");
                  };
                  ASSERT_NE(entryCover(), nullptr);
                  EXPECT_EQ(entryCover()->image(), placeholderCover);
                  EXPECT_EQ(entryCover()->size(), coverSize);
                  EXPECT_EQ(screen->cardSpacing(), PLVRecommendBookViewController::kSpreadSpacing);
                  step(140ms);
                  ui::screenshot("recommend-zooming");
                  EXPECT_EQ(cardsInSight(), 1);
                  step(280ms);
                  ui::screenshot("recommend-closing-in");
                  ui::settle();
                  EXPECT_EQ(entryCover(), nullptr);
                  EXPECT_DOUBLE_EQ(screen->cardSpacing(), PLVRecommendBookViewController::kCardSpacing);
                  // The first of three cards has a neighbour on one side only, hence two and not
                  // three.
                  EXPECT_EQ(cardsInSight(), 2);
                  // The shelf stays behind the screen, but the screen has the status strip to itself.
                  EXPECT_TRUE(ui::find<ShelfView>()->isInWindow());
                  EXPECT_TRUE(Screen::sharedInstance().isStatusBarHidden());
                  ASSERT_EQ(screen->recommendBooks().size(), 3);
                  EXPECT_EQ(screen->currentBook()->bookID, "400");
                  step(PLVRecommendBookViewController::kCountDuration);
                  // "15+" comes out as 15 with the first suffix; the empty count of the next card
                  // comes out as 0 with the second one.
                  EXPECT_EQ(ui::find<Label>("recommend.readNumber")->text(),
                            "15" + localized("StringBookShelfRecommendBookReadNumberSuffix"));
                  ui::screenshot("recommend-cards");

                  // The next card counts to nothing: its count has no plus sign.
                  ui::drag({280, 420}, {140, 420});
                  // The drag of 140 points to the left moves on by one card, from 400 to 300.
                  ui::settle();
                  step(PLVRecommendBookViewController::kCountDuration);
                  EXPECT_EQ(screen->currentBook()->bookID, "300");
                  EXPECT_EQ(ui::find<Label>("recommend.readNumber")->text(),
                            "0" + localized("StringBookShelfRecommendBookReadNumberSuffix2"));
                  EXPECT_EQ(app.analyticsEvents(10027).size(), 1);

                  ui::tap(centred("recommend.add"));
                  // The button shows the book as added once the cover has reached the shelf.
                  EXPECT_TRUE(static_cast<Button*>(centred("recommend.add"))->isEnabled());
                  // The card's cover flies off as a book whose spine carries the start of its name.
                  QPointer<PLVRecommendFlyingBook> book = ui::find<PLVRecommendFlyingBook>();
                  // Held in a QPointer, which turns null when the view is destroyed; the check
                  // after the landing depends on that. The screen's view is held the same way
                  // further down.
                  ASSERT_NE(book, nullptr);
                  EXPECT_EQ(book->screenFrame(), centred("recommend.cover")->screenFrame());
                  EXPECT_EQ(book->spineTitle()->text(), "梧桐巷钟");
                  EXPECT_TRUE(book->spine()->isHidden()) << "edge-on behind the cover";
                  // The steps add up from the tap: both animations run at 600 ms, cover and spine
                  // both show at 740, the cover has faded by 860 and the turn is complete at 960.
                  // Changed durations in the animation would shift these points.
                  step(600ms);
                  View* shelf = ui::find<View>("recommend.shelf");
                  ASSERT_NE(shelf, nullptr);
                  EXPECT_TRUE(shelf->hasAnimation("ShelfMoving"));
                  EXPECT_TRUE(book->hasAnimation("AddToBookShelf"));
                  step(140ms);
                  ui::screenshot("recommend-adding-turning");
                  EXPECT_FALSE(book->spine()->isHidden());
                  EXPECT_DOUBLE_EQ(book->coverFace()->alpha(), 1);
                  step(120ms);
                  EXPECT_DOUBLE_EQ(book->coverFace()->alpha(), 0);
                  step(100ms);
                  ui::screenshot("recommend-adding-spine");
                  // Turned to its spine, the book stands where the cover's middle was, and the shelf is up.
                  EXPECT_DOUBLE_EQ(book->turn(), 1);
                  EXPECT_NEAR(book->spine()->screenFrame().center().x(), screenWidth() / 2, 1);
                  EXPECT_NEAR(shelf->shownFrame().top(), screenHeight() - 82, 1);
                  step(240ms);
                  ui::screenshot("recommend-adding-landed");
                  ui::settle();
                  EXPECT_EQ(book, nullptr) << "gone with the shelf";
                  EXPECT_EQ(ui::find<View>("recommend.shelf"), nullptr);
                  EXPECT_TRUE(shelfData().isBookIDExist("300"));
                  auto* add = static_cast<Button*>(centred("recommend.add"));
                  ASSERT_NE(add, nullptr);
                  EXPECT_FALSE(add->isEnabled());
                  EXPECT_EQ(add->currentTitle(), localized("StringBookShelfRecommendBookAdded"));
                  EXPECT_DOUBLE_EQ(add->alpha(), 0.5);
                  EXPECT_EQ(app.analyticsEvents(10026).size(), 1);

                  // The book opens from the card above the screen, which fades away beneath it.
                  QPointer<View> cards = screen->view();
                  ui::tap(centred("recommend.read"));
                  auto* opening = ui::find<PLVOpenBookAnimationView>();
                  ASSERT_NE(opening, nullptr);
                  // Later subviews lie above earlier ones, so a greater index means that the
                  // opening book covers the cards.
                  const QList<View*>& layers = cards->superview()->subviews();
                  EXPECT_GT(layers.indexOf(opening), layers.indexOf(cards));
                  step(200ms);
                  EXPECT_NEAR(cards->shownAlpha(), 0.5, 0.2);
                  ui::screenshot("recommend-reading-fading");
                  step(250ms);
                  ui::screenshot("recommend-reading-opening");
                  ASSERT_EVENTUALLY(app.topScreen<NVKRootViewController>() != nullptr);
                  EXPECT_EQ(cards, nullptr);
                  ui::settle();
                  step(1s);
                  // The first tap takes the reading guide away, the next one opens the menu.
                  reading::tapPage();
                  ui::settle();
                  reading::tapPage();
                  EXPECT_TRUE(ui::waitForView("menu.setting"));
              },
              [&] {
                  App app;
                  app.launch();
                  // A request that must not happen cannot be waited for, so the run gives it two
                  // seconds and then counts.
                  step(2s);
                  EXPECT_EQ(app.server.count(kRecommendPath), 0);
                  // Adding a pick to the shelf does not take it off this list, so there are still
                  // three.
                  EXPECT_EQ(PLVRecommendBookManager::sharedInstance().recommendBooks().size(), 3);
                  EXPECT_TRUE(shelfData().isBookIDExist(QString(PLVBookModel::kRecommendPlaceholderID)));

                  // Rows that hold no record are passed over when the list is read again.
                  const QString user = PLVUserManager::sharedInstance().userId();
                  // The rows are written straight into the manager's table: an empty array, an
                  // array with a number in it, and an object that has a name but no book id.
                  const PLVKeyValueStore store = PLVDBManager::sharedManager().storeForUser(user);
                  const QString table = PLVRecommendBookManager::databaseTableNameForUser(user);
                  ASSERT_TRUE(store.putObject(QJsonArray{}, "empty", table));
                  ASSERT_TRUE(store.putObject(QJsonArray{3}, "number", table));
                  ASSERT_TRUE(store.putObject(QJsonObject{{"name", "无名"}}, "nameless", table));
                  // The load reports through a callback, and the list is counted only after that.
                  // Three picks again means that the odd rows neither became books nor kept the
                  // good ones from loading.
                  bool loaded = false;
                  PLVRecommendBookManager::sharedInstance().loadFromDatabaseWithUser(user, [&] { loaded = true; });
                  ASSERT_EVENTUALLY(loaded);
                  EXPECT_EQ(PLVRecommendBookManager::sharedInstance().recommendBooks().size(), 3);
              }});
}

// The picks' place on the shelf is named in the language of the run, whichever run put it there.
TEST(RecommendJourney, ThePicksAreNamedInTheLanguageOfTheRun) {
    // Written out instead of taken from localized(), which would give the English text in the
    // second run, where the Chinese one has to be absent.
    const QString chinese = "为你推荐";
    launches({[&] {
                  setLanguage(Language::Chinese);
                  App app;
                  const QJsonObject data{{"recomBookList", QJsonArray{entry("200", "星际慢递", "3200")}},
                                         {"imageUrl", ""},
                                         {"curTime", 1}};
                  app.server.replyScrambled(kRecommendPath, {{"state", 200}, {"data", data}});
                  app.launch();
                  ASSERT_EVENTUALLY(placeholderCell() != nullptr);
                  EXPECT_EVENTUALLY(ui::isShown(chinese));
              },
              [&] {
                  // No reply is scripted in this run, so the placeholder comes from what the first
                  // run stored.
                  setLanguage(Language::English);
                  App app;
                  app.launch();
                  ASSERT_EVENTUALLY(placeholderCell() != nullptr);
                  EXPECT_EVENTUALLY(ui::isShown(localized("StringBookShelfRecommendBook")));
                  EXPECT_FALSE(ui::isShown(chinese));
              }});
}

// Keeps the manager's order, newest first, so a test can check order and contents at once.
QStringList listedIds() {
    QStringList ids;
    for (const RecommendBookPtr& book : PLVRecommendBookManager::sharedInstance().recommendBooks())
        ids.append(book->bookID);
    return ids;
}

// The next day's check, on a return to the foreground.
void checkTomorrow(App& app, const QJsonObject& data) {
    // Each call moves the clock one day further. Clock and reply are set before the foreground
    // notification, because that is what starts the check.
    Clock::setNow(Clock::now().addDays(1));
    app.server.replyScrambled(kRecommendPath, {{"state", 200}, {"data", data}});
    LifeCycle::kWillEnterForeground.post();
    // The day is marked as the reply is taken in.
    const QString checked = PLVRecommendBookManager::lastRequestDateKey(PLVUserManager::sharedInstance().userId());
    // Once the stored date equals the new day, callers can read the list. A failed ASSERT leaves
    // only this helper; the calling test goes on.
    ASSERT_EVENTUALLY(UserDefaults::value(checked).toDateTime().date() == Clock::now().date());
}

TEST(RecommendJourney, KeepsThirtyPicksNewestFirstAndEachBookOnce) {
    App app;
    app.server.replyScrambled(kRecommendPath, {{"state", 200}, {"data", QJsonObject{}}});
    app.launch();
    app.addServerBook("100");
    step(1s);

    // Four entries leave one pick: the second r1 is a repeat, 100 is already on the shelf, and the
    // last is no object.
    checkTomorrow(app, {{"recomBookList", QJsonArray{entry("r1", "甲", "1+"), entry("r1", "甲", "2+"),
                                                     entry("100", "青屿来信", "3+"), QJsonValue("not a book")}}});
    EXPECT_EQ(listedIds(), QStringList{"r1"});
    EXPECT_EQ(app.analyticsEvents(10030).size(), 1);
    // Of two entries with the same id the first wins, so 1+ stays and not 2+.
    EXPECT_EQ(PLVRecommendBookManager::sharedInstance().recommendBooks().first()->readNumber, "1+");

    // Counts reach only books known before; within a reply the later picks are the newer.
    QJsonArray many;
    // r2 to r30 are 29 picks; with r1 from the day before they make exactly 30, listed from r30
    // down to r1.
    for (int i = 2; i <= 30; ++i)
        many.append(entry(QString("r%1").arg(i), "乙", "5+"));
    // r1 was known before this reply, so its count goes from 1+ to 99+; r30 arrives in the reply
    // itself and keeps 5+ rather than 7+.
    checkTomorrow(app, {{"recomBookList", many},
                        {"bookInfos", QJsonArray{QJsonObject{{"bookId", "r1"}, {"readNum", "99+"}},
                                                 QJsonObject{{"bookId", "r30"}, {"readNum", "7+"}}}}});
    QStringList ids = listedIds();
    ASSERT_EQ(ids.size(), PLVRecommendBookManager::kMostBooks);
    EXPECT_EQ(ids.first(), "r30");
    EXPECT_EQ(ids.last(), "r1");
    EXPECT_EQ(PLVRecommendBookManager::sharedInstance().recommendBooks().first()->readNumber, "5+");
    EXPECT_EQ(PLVRecommendBookManager::sharedInstance().recommendBooks().last()->readNumber, "99+");
    EXPECT_EQ(QJsonDocument::fromJson(app.server.last(kRecommendPath).param("bookIds").toUtf8()).array().size(), 1);

    // One more would make 31, so the oldest, r1, drops out at the end as r31 enters at the head.
    checkTomorrow(app, {{"recomBookList", QJsonArray{entry("r31", "丙", "1+")}}});
    ids = listedIds();
    EXPECT_EQ(ids.size(), PLVRecommendBookManager::kMostBooks);
    EXPECT_EQ(ids.first(), "r31");
    EXPECT_FALSE(ids.contains("r1"));
}

// The visitor's reply is held back until another reader has logged in. When it arrives, neither
// the picks nor the placeholder may turn up for the new reader.
TEST(RecommendJourney, PicksForTheReaderBeforeALoginReachNobody) {
    App app;
    app.server.replyScrambled(
        kRecommendPath,
        {{"state", 200}, {"data", QJsonObject{{"recomBookList", QJsonArray{entry("r1", "甲", "1+")}}}}});
    app.server.hold(kRecommendPath);
    app.launch();
    // The first request must have left under the visitor's id before the user changes; otherwise
    // there would be no late reply to test.
    ASSERT_EVENTUALLY(app.server.count(kRecommendPath) == 1);
    const QString visitor = PLVUserManager::sharedInstance().userId();

    app.server.addAccount("13800138000", "secret1");
    app.server.logIn("13800138000", "secret1");
    ASSERT_NE(PLVUserManager::sharedInstance().userId(), visitor);
    ASSERT_EVENTUALLY(app.server.count(kRecommendPath) == 2);
    EXPECT_EQ(app.server.received(kRecommendPath).last().param("user_id"), PLVUserManager::sharedInstance().userId());
    app.server.release(kRecommendPath);
    step(2s);

    EXPECT_TRUE(PLVRecommendBookManager::sharedInstance().recommendBooks().isEmpty());
    EXPECT_FALSE(shelfData().isBookIDExist(QString(PLVBookModel::kRecommendPlaceholderID)));
}

// On a phone of 568 points the card stays clear of the read count and its date.
TEST(RecommendJourney, TheCardLeavesTheCountClearOnASmallEnglishScreen) {
    // Set before the App exists, so the first layout already uses this size and the English texts.
    Device::setProfile({.screenSize = {320, 568}});
    setLanguage(Language::English);
    App app;
    const QJsonObject data{{"recomBookList", QJsonArray{entry("300", "梧桐巷钟表铺", "15+")}}, {"imageUrl", ""}};
    app.server.replyScrambled(kRecommendPath, {{"state", 200}, {"data", data}});
    app.launch();
    ASSERT_EVENTUALLY(placeholderCell() != nullptr);
    ui::tap(placeholderCell());
    ASSERT_EVENTUALLY(app.topScreen<PLVRecommendBookViewController>() != nullptr);
    step(140ms);
    ui::screenshot("recommend-zooming-small");
    ui::settle();
    step(PLVRecommendBookViewController::kCountDuration);
    // The cover's parent is the card, so the whole card and not just its picture has to fit
    // between the date above and the close button below.
    View* card = centred("recommend.cover")->superview();
    EXPECT_GT(card->screenFrame().top(), ui::find<Label>("recommend.date")->screenFrame().bottom());
    EXPECT_LT(card->screenFrame().bottom(), ui::find<View>("recommend.close")->screenFrame().top());
    ui::screenshot("recommend-small-en");

    // The cards move apart again as they shrink back into the shelf.
    QPointer<PLVRecommendBookViewController> screen = app.topScreen<PLVRecommendBookViewController>();
    // Closing ends with the screen's removal, hence the QPointer. The two steps catch the cards on
    // their way back: wider than at rest after 140 ms, fully spread after 280.
    ui::tap(ui::find<View>("recommend.close"));
    step(140ms);
    EXPECT_GT(screen->cardSpacing(), PLVRecommendBookViewController::kCardSpacing);
    ui::screenshot("recommend-closing-small");
    step(140ms);
    EXPECT_EQ(screen->cardSpacing(), PLVRecommendBookViewController::kSpreadSpacing);
    ui::settle();
    EXPECT_EQ(app.topScreen<PLVRecommendBookViewController>(), nullptr);
}

} // namespace
} // namespace pelio::test
