/*
 * Runs the book store's search screen in a launched App against a scripted server and checks what
 * a reader would see, along with the stored history, the requests sent and the analytics events. A
 * test creates an App, launches it and calls openSearch, which leaves the search screen open for
 * the helpers that follow. Those helpers find completions, rows of titles and the page address by
 * looking at the live views. SearchHistory is state shared beyond one App, so words stored in one
 * launch are expected in the next.
 */
#include "Modules/BookStore/Cover/PLVBookCoverViewController.h"
#include "Modules/BookStore/Search/PLVHistorySearchVC.h"
#include "Modules/BookStore/Search/PLVSearchSuggestViewController.h"
#include "Modules/BookStore/Search/PLVSearchViewController.h"
#include "Modules/BookStore/Search/PLVTopRecommendController.h"
#include "Platform/System/Device.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/ListView.h"
#include "Platform/Ui/NavigationController.h"
#include "Platform/Ui/TableViewCell.h"
#include "Platform/Ui/TextField.h"
#include "support/AppPages.h"

#include <QJsonArray>

#include <set>

namespace pelio {
namespace {

using namespace test;

// The same path also serves the start page's titles, so the do parameter singles out the requests
// for completions. The count covers everything received since the last clearReceived.
QList<server::Request> suggestionRequests(App& app) {
    QList<server::Request> found;
    for (const server::Request& request : app.server.received("/novel/i.php")) {
        if (request.param("do") == "is_pay_sugs")
            found.append(request);
    }
    return found;
}

// A failed ASSERT here ends only this function, not the test that called it.
void openSearch(App& app) {
    app.tapTab(RootTab::BookStore);
    ASSERT_TRUE(page::waitFor("#all-100"));
    ui::tap("store.search");
    ASSERT_TRUE(ui::waitForView("store.cancel"));
    settle();
}

// Needs the search screen already open, because it starts by tapping cancel. Closing and reopening
// keeps the new keyword from being added to the previous one. Return follows the typing with no
// wait between them.
void searchFor(const QString& keyword) {
    ui::tap("store.cancel");
    settle();
    ui::tap("store.search");
    settle();
    ui::type(keyword);
    ui::pressKey(Qt::Key_Return);
}

// A completion in the list, not a recommended title of the same name.
Label* suggestion(const QString& text) {
    View* list = ui::find("store.suggestions");
    // The lookup stays inside the list, and both the list and the label must be shown. A label
    // left in a hidden list therefore counts as no suggestion.
    auto* word = list && ui::isShown(list) ? ui::find<Label>(text, list) : nullptr;
    return word && ui::isShown(word) ? word : nullptr;
}

QString pageAddress() {
    // Full encoding keeps a space as %20, the form the tests compare with. With no current page
    // the result is empty, so an endsWith check is simply false.
    return page::current() ? page::current()->url().toString(QUrl::FullyEncoded) : QString();
}

// Titles on one line share a y, so the set's size is the number of lines: titles at 0, 0 and 40
// give two.
std::set<double> hotwordRows() {
    std::set<double> rows;
    for (View* title : ui::findAll([](View* view) { return view->objectName() == "store.hotword"; }))
        if (ui::isShown(title))
            rows.insert(title->y());
    return rows;
}

TEST(StoreSearchJourney, TypingSuggestsAndSearchesAreRemembered) {
    launches({[&] {
                  App app;
                  app.launch();
                  openSearch(app);
                  // Requests made while the screen opened are dropped, so the count below starts
                  // with the typing.
                  app.server.clearReceived();

                  // Each letter restarts the wait; one request leaves once the text has rested.
                  for (const QChar letter : QString("Blank")) {
                      ui::type(letter);
                      step(100ms);
                  }
                  step(290ms);
                  step(20ms);
                  // The last letter has rested for 100 + 290 + 20 = 410 ms by now. A single
                  // request for the whole word shows that the 100 ms gaps sent nothing for B, Bl,
                  // Bla or Blan.
                  ASSERT_EVENTUALLY(suggestionRequests(app).size() == 1);
                  EXPECT_EQ(suggestionRequests(app).first().param("q"), "Blank");
                  ASSERT_EVENTUALLY(suggestion("The Blank Corner") != nullptr);
                  const StyledText& word = suggestion("The Blank Corner")->styledText();
                  // Only the typed part is coloured: "The " takes positions 0 to 3, so "Blank"
                  // starts at 4 and runs for 5.
                  ASSERT_EQ(word.runs.size(), 1);
                  EXPECT_EQ(word.runs[0].start, 4);
                  EXPECT_EQ(word.runs[0].length, 5);
                  EXPECT_EQ(word.runs[0].color, colorWithHex(0xf30034));
                  ui::settle();
                  ui::screenshot("store-search-suggestions");

                  // A row for each completion, each with its line, and nothing ruled under the last.
                  auto* list = ui::find<ListView>("store.suggestions");
                  const QList<Cell*> rows = list->visibleCells();
                  ASSERT_EQ(rows.size(), 1) << "one title has the word";
                  EXPECT_EQ(static_cast<TableViewCell*>(rows.first())->textLabel()->text(), "The Blank Corner");
                  // Reads the drawn pixel half a point above the row's bottom edge, moved down by
                  // the given distance, so it tests what is painted and not which views exist.
                  const auto lineUnder = [](const Cell* row, double below = 0) {
                      const QRectF frame = row->screenFrame();
                      return ui::colorAt({frame.x() + 100, frame.bottom() - 0.5 + below});
                  };
                  EXPECT_NE(lineUnder(rows.last()), QColor(Qt::white));
                  for (const double below : {48, 96})
                      EXPECT_EQ(lineUnder(rows.last(), below), QColor(Qt::white)) << below;

                  ui::tap(suggestion("The Blank Corner"));
                  step(1s);
                  ASSERT_EVENTUALLY(pageAddress().endsWith("#!/keyword/The%20Blank%20Corner"));
                  EXPECT_FALSE(ui::isShown("store.suggestions"));
                  EXPECT_EQ(app.analyticsEvents(20003).size(), 1);

                  // Blanks around the keyword are cut off but the one inside stays; page address,
                  // field and history must all agree on "a b".
                  searchFor(" a b ");
                  ASSERT_EVENTUALLY(pageAddress().endsWith("#!/keyword/a%20b"));
                  EXPECT_EQ(ui::find<TextField>("store.search")->text(), "a b");
                  EXPECT_EQ(SearchHistory::words().first(), "a b");

                  // With the two searches before these, ten different words are entered. The next
                  // launch expects a full history without the oldest one, which holds only while
                  // the limit is nine or less.
                  for (int i = 1; i <= 8; ++i)
                      searchFor(QString("w%1").arg(i));
                  EXPECT_EVENTUALLY(pageAddress().endsWith("#!/keyword/w8"));
              },
              [&] {
                  App app;
                  app.launch();
                  openSearch(app);
                  step(1s);
                  // Nothing has been searched in this launch, so these words must have been kept
                  // from the one before, newest first.
                  EXPECT_EQ(SearchHistory::words().size(), SearchHistory::kMaximumWords);
                  EXPECT_EQ(SearchHistory::words().first(), "w8");
                  EXPECT_FALSE(SearchHistory::words().contains("The Blank Corner"));
                  EXPECT_TRUE(ui::isShown("w8"));
                  ui::screenshot("store-search-history");

                  // A row sinks under the finger and comes back when the finger slides off into a scroll.
                  View* rowBody = ui::find("w8")->superview();
                  // The animations run on the label's parent, so that view is the one pressed and
                  // watched.
                  ui::press(rowBody->screenFrame().center());
                  EXPECT_TRUE(rowBody->hasAnimation("scaleAnim1"));
                  ui::moveTo(rowBody->screenFrame().center() + QPointF(0, 200), 100ms);
                  ui::release();
                  EXPECT_FALSE(rowBody->hasAnimation("scaleAnim1"));
                  EXPECT_TRUE(rowBody->hasAnimation("scaleAnim3"));
                  step(1s);

                  // The arrow puts a word into the bar to be edited, and adds nothing.
                  const auto arrows =
                      ui::findAll([](View* view) { return view->objectName() == "store.history.arrow"; });
                  ASSERT_FALSE(arrows.isEmpty());
                  ui::tap(arrows.first());
                  // The first arrow belongs to the newest word, hence "w8".
                  EXPECT_EQ(ui::find<TextField>("store.search")->text(), "w8");
                  EXPECT_EQ(SearchHistory::words().size(), SearchHistory::kMaximumWords);

                  ui::tap("store.history.clear");
                  EXPECT_FALSE(ui::isShown("store.history"));
                  EXPECT_TRUE(SearchHistory::words().isEmpty());
              }});
}

TEST(StoreSearchJourney, ALateSuggestionForAnOlderTextIsDropped) {
    App app;
    app.launch();
    openSearch(app);
    // Set up only after the screen is open, since the start page fetches its titles from the same
    // path and could otherwise take this reply. The 800 ms delay lets the answer for the longer
    // text overtake it.
    app.server.script("/novel/i.php", {.response = server::Response::json({{"data", QJsonArray{"旧的提示"}}}),
                                       .delay = std::chrono::milliseconds(800)});
    ui::type("Bla");
    step(PLVSearchViewController::kSuggestionDelay);
    // The request for "Bla" must have left before more is typed; otherwise the new letters would
    // restart the wait and no older reply would exist.
    ASSERT_EVENTUALLY(suggestionRequests(app).size() == 1);
    ui::type("nk");
    step(PLVSearchViewController::kSuggestionDelay);
    ASSERT_EVENTUALLY(suggestion("The Blank Corner") != nullptr);
    // Once the older reply has come in, it has changed nothing.
    settle();
    step(100ms);
    EXPECT_TRUE(suggestion("The Blank Corner"));
    EXPECT_FALSE(suggestion("旧的提示"));
}

TEST(StoreSearchJourney, TheStartPageOffersTitlesAboveTheHistory) {
    const auto tour = [](const QString& name) {
        // The words are stored before the App exists, so the start page finds a history the first
        // time it opens.
        SearchHistory::add("科幻");
        SearchHistory::add("The Blank Corner");
        App app;
        app.launch();
        openSearch(app);
        ASSERT_TRUE(ui::waitForView("store.hotwords"));
        step(1s);
        settle();
        // The history begins exactly where the block of titles ends. When the titles can't be
        // fetched it begins at 0 instead, as a later test checks.
        EXPECT_EQ(ui::find<View>("store.history")->y(), PLVTopRecommendController::kHeight);
        EXPECT_GE(hotwordRows().size(), 1);
        EXPECT_LE(hotwordRows().size(), 3);
        ui::screenshot(name);

        // A new set cross-fades in over the old one, which then goes, and the icon stops turning.
        const auto titleSets = [] {
            return ui::findAll([](View* view) { return view->objectName() == "store.hotwords.titles"; });
        };
        ui::tap("store.hotwords.change");
        // Both sets exist only during the fade, so this has to be seen before the 1.5 s step
        // below, after which one fully opaque set remains.
        ASSERT_EVENTUALLY(titleSets().size() == 2);
        EXPECT_EQ(app.analyticsEvents(20005).size(), 1);
        step(1500ms);
        settle();
        EXPECT_EQ(titleSets().size(), 1);
        EXPECT_EQ(titleSets().first()->subviews().first()->alpha(), 1);
        EXPECT_FALSE(ui::find<Button>("store.hotwords.change")->imageView()->hasAnimation("rotationIcon"));
    };
    launches({[&] { tour("store-search-start-zh"); },
              [&] {
                  // Screen size and language are set before tour creates its App, so the whole
                  // launch runs with them. The limit of three lines then also holds on a narrow
                  // screen with English text.
                  Device::setProfile({.screenSize = {320, 568}});
                  setLanguage(Language::English);
                  tour("store-search-start-en-small");
              }});
}

TEST(StoreSearchJourney, ATitleOpensItsCoverAndAFailedFetchLeavesTheHistoryOnTop) {
    App app;
    app.launch();
    SearchHistory::add("科幻");
    openSearch(app);
    ASSERT_TRUE(ui::waitForView("store.hotwords"));
    settle();

    auto* title =
        static_cast<Button*>(ui::findAll([](View* view) { return view->objectName() == "store.hotword"; })[0]);
    // The name is read before the tap because it is needed again after the screen has been left
    // and reopened.
    const QString name = title->currentTitle();
    ui::tap(title);
    ASSERT_EVENTUALLY(app.topScreen<PLVBookCoverViewController>() != nullptr);
    EXPECT_TRUE(app.topScreen<PLVBookCoverViewController>()->urlString().contains("#!/bid/"));
    // Opening a title goes straight to its cover, yet still puts its name at the top of the
    // history, above the word added earlier.
    EXPECT_EQ(SearchHistory::words().first(), name);
    EXPECT_EQ(app.analyticsEvents(20004).size(), 1);

    port<Navigator>().mainNavViewController()->popViewController(false);
    settle();
    ui::tap("store.cancel");
    settle();
    // The failure is set while search is closed, so that reopening it makes the fetch of titles
    // fail.
    app.server.fail("/novel/i.php");
    ui::tap("store.search");
    settle();
    EXPECT_EVENTUALLY(app.analyticsEvents(20006).size() == 1);
    EXPECT_FALSE(ui::isShown("store.hotwords"));
    EXPECT_EQ(ui::find<View>("store.history")->y(), 0);
    EXPECT_TRUE(ui::isShown(name));
}

TEST(StoreSearchJourney, ASearchKeyRightAfterTheTapShowsResultsUncovered) {
    App app;
    app.launch();
    openSearch(app);
    searchFor("科幻");
    ASSERT_TRUE(page::waitFor("#search-200"));
    // waitFor would return true as soon as the list appeared, so false means it stayed hidden for
    // the full 3 s. A single look could miss a list that comes up late over the results.
    EXPECT_FALSE(waitFor([] { return ui::isShown("store.suggestions"); }, 3s));
    EXPECT_TRUE(ui::isShown("store.cancel"));
}

TEST(StoreSearchJourney, ABlankSearchSaysSoAndKeepsTheStartLayer) {
    App app;
    app.launch();
    openSearch(app);
    ASSERT_TRUE(ui::waitForView("store.hotword"));
    // The first pass presses Return on an empty field, then types three blanks and presses it
    // again. The second types the blanks and presses Return with no settling between.
    for (const bool typedAtOnce : {false, true}) {
        SCOPED_TRACE(typedAtOnce ? "right after the tap" : "once the screen is up");
        searchFor(typedAtOnce ? "   " : "");
        if (!typedAtOnce) {
            ui::type("   ");
            settle();
            ui::pressKey(Qt::Key_Return);
        }
        EXPECT_TRUE(ui::isShown(localized("StringBookStoreSearchNoWordAlert")));
        step(3s);
        settle();
        EXPECT_TRUE(ui::isShown("store.hotword")) << "the start layer, not an empty area";
        EXPECT_FALSE(ui::isShown("store.suggestions"));
        ui::screenshot(typedAtOnce ? "search-blank-at-once" : "search-blank");
    }
    // Nothing clears the received requests in this test, so this covers both passes, including the
    // 3 s in which the blanks rested in the field.
    EXPECT_TRUE(suggestionRequests(app).isEmpty()) << "blanks are not a word to complete";
}

} // namespace
} // namespace pelio
