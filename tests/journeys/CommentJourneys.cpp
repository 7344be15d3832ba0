/*
 * Plays a reader's way through the comment screens of the running app: cover, review list, editor,
 * thread with its reply bar, and the reader's own comments. Helpers such as openList, openEditor
 * and openThread bring a screen to the top and leave it ready; the tests then tap and type, and
 * compare the screen, the web page and the requests that reached the app's test server. State
 * outlives single steps: the comment key, the drafts, scripted answers and request counts carry on
 * until something clears them. So the order in which a test seeds, scripts, clears and counts is
 * part of what it checks.
 */
#include "CommonLibs/User/PLVUserManager.h"
#include "Modules/BookStore/Cover/PLVBookCoverViewController.h"
#include "Modules/Comments/CommentPages.h"
#include "Modules/Comments/PLVCommentInputView.h"
#include "Modules/Comments/PLVEmojiBoardView.h"
#include "Modules/Comments/PLVEmojiTextView.h"
#include "Modules/Comments/PLVStarScoreView.h"
#include "Modules/Comments/PLVStoreCommentViewController.h"
#include "Modules/WebPage/PLVBookCoverTitleView.h"
#include "Platform/System/Device.h"
#include "Platform/System/Reachability.h"
#include "Platform/System/Resources.h"
#include "Platform/System/SecretStore.h"
#include "Platform/System/UserDefaults.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/Keyboard.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/NavigationController.h"
#include "Platform/Ui/TextField.h"
#include "Platform/Ui/TextView.h"
#include "support/AppHostile.h"
#include "support/AppPages.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QJsonDocument>

namespace pelio {
namespace {

using namespace test;

const QString kPhone = "13800138000";
// Second accounts in these tests use this password too, so a switch of reader needs no more than
// another phone number.
const QString kPassword = "abc123";

// A review of book 100 by another reader, with one reply; gives its id.
QString seedThread(App& app) {
    auto site = app.server.site();
    // Seconds, not milliseconds; the site's comments are stamped with the same unit throughout
    // these tests.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // The returned mid is the thread's handle from here on: the page names the review's element
    // "#comment-" plus mid, and the thread's address ends in "#!/mid/" plus mid.
    const QString mid =
        site->comments().addReview("100", "9001", "小红", "开头就很抓人👍，人物也立得住😀。", 4, now)["mid"].toString();
    site->comments().addReply(mid, {}, "9001", "小红", "补一句：第三章最精彩。", now);
    return mid;
}

TEST(CommentJourney, FromTheCoverToTheReviewsAndIntoAThread) {
    App app;
    app.launch();
    const QString mid = seedThread(app);

    port<Navigator>().GotoBookCoverWithBid("100", false);
    // ASSERT rather than EXPECT, because the lines after it use the screen's pointer and would
    // crash on null; a failure here ends the test.
    ASSERT_TRUE(waitFor([&] { return app.topScreen<PLVBookCoverViewController>() != nullptr; }));
    ASSERT_TRUE(page::waitFor("#comments"));
    ASSERT_TRUE(page::tap("#comments"));
    ASSERT_TRUE(waitFor([&] { return app.topScreen<PLVCommentListViewController>() != nullptr; }));
    auto* list = app.topScreen<PLVCommentListViewController>();
    EXPECT_TRUE(list->urlString().endsWith("#!/bid/100/"));
    EXPECT_EQ(list->bookInfoDict().value("bookId").toString(), "100");
    ASSERT_TRUE(page::waitFor("#comment-" + mid));
    // The title shows only once the page's own header, which names the book, is scrolled away.
    Label* title = list->commonTitleView()->titleLabel();
    ASSERT_TRUE(waitFor([&] { return !list->commonTitleView()->bgImage().isNull(); }));
    EXPECT_EQ(title->alpha(), 0);
    page::screenshot("comment-list");
    // One review makes too short a page to scroll, so the body is stretched to 3000 pixels first.
    // Scrolled by 43 pixels the title is half faded in (0.5); back at 0 it is gone again.
    page::evaluate("document.body.style.minHeight = '3000px'; scrollTo(0, 43)");
    EXPECT_TRUE(waitWithoutTime([&] { return title->alpha() > 0; }));
    EXPECT_NEAR(title->alpha(), 0.5, 0.01);
    page::evaluate("scrollTo(0, 0)");
    EXPECT_TRUE(waitWithoutTime([&] { return title->alpha() == 0; }));

    // The write button's picture keeps its colour under the finger.
    ASSERT_TRUE(waitFor([&] { return ui::isShown("comment.write"); }));
    auto* write = ui::find<Button>("comment.write");
    // A QImage compares by its pixels, so a darkened or tinted picture during the press would fail
    // the comparison two steps on.
    const QImage picture = write->imageView()->image();
    ui::press(write->screenFrame().center());
    EXPECT_TRUE(write->isHighlighted());
    EXPECT_EQ(write->imageView()->image(), picture);
    // The finger leaves the button, 200 points above its top edge, before it lifts. The press
    // therefore opens no editor, and the list is still on top for the checks that follow.
    ui::moveTo(write->screenFrame().topLeft() - QPointF(0, 200));
    ui::release();
    ui::settle();

    // Another load report keeps the one bar, and the page is shortened once; an empty answer changes nothing.
    const QRectF pageFrame = list->webView()->frame();
    list->webViewLoadingSuccess(true);
    ui::settle();
    EXPECT_EQ(ui::findAll<PLVCommentBottomView>().size(), 1);
    EXPECT_EQ(list->webView()->frame(), pageFrame);
    // The write bar takes 48 points from the page: in a view 667 points high the page ends at 619.
    // Had the second report shortened it again, it would end at 571.
    EXPECT_EQ(pageFrame.bottom(), list->view()->height() - 48);
    // The score and text are given but the answer is an empty object, so neither the success
    // notice nor the one about checking may appear.
    list->sendCommentSuccessToastHandle({}, "4", "text");
    ui::settle();
    EXPECT_FALSE(app.shows("StringStoreCommentSendNeedVerify"));
    EXPECT_FALSE(app.shows("StringSendCommentSuccess"));

    ASSERT_TRUE(page::tap("#comment-" + mid));
    ASSERT_TRUE(waitFor([&] { return app.topScreen<PLVCommentDetailViewController>() != nullptr; }));
    EXPECT_TRUE(app.topScreen<PLVCommentDetailViewController>()->urlString().endsWith("#!/mid/" + mid + "/"));
    ASSERT_TRUE(page::waitFor("#replies .comment"));
    page::screenshot("comment-thread");

    // A request without a usable message id opens nothing.
    for (const QJsonObject& request :
         {QJsonObject{}, QJsonObject{{"messageId", ""}}, QJsonObject{{"messageId", true}}}) {
        // Three requests come through here: one with no messageId, one with an empty text, and one
        // with a JSON true where a text belongs.
        list->callListShowDetailComment(request);
        EXPECT_TRUE(app.topScreen<PLVCommentDetailViewController>());
    }
}

// The cover shows the book's latest reviews itself; one opens its thread, whose green book name opens the book again.
TEST(CommentJourney, TheCoverShowsTheLatestReviewsAndAThreadLeadsBackToTheBook) {
    App app;
    app.launch();
    const QString mid = seedThread(app);
    {
        auto site = app.server.site();
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // Stamped at least a second after the seeded review, so sorting by time puts these three
        // before it. The cover's three places then go to them, and the seeded review is left out.
        for (const char* text : {"第二条", "第三条", "第四条"})
            site->comments().addReview("100", "9003", "小白", text, 3, now + 1);
    }

    port<Navigator>().GotoBookCoverWithBid("100", false);
    ASSERT_TRUE(waitFor([&] { return app.topScreen<PLVBookCoverViewController>() != nullptr; }));
    ASSERT_TRUE(page::waitFor(".reviews .comment"));
    EXPECT_EQ(page::evaluate("document.querySelectorAll('.reviews .comment').length").toInt(), 3)
        << "the newest three of four";
    // The link counts all four reviews, although the cover lists three of them.
    EXPECT_EQ(page::evaluate("document.querySelector('#comments').textContent").toString(), "全部书评（4）");
    page::evaluate("document.querySelector('#comments').scrollIntoView()");
    page::screenshot("cover-reviews");

    // The first review, now the oldest, is one tap further; its thread opens from the list, and from the cover too.
    port<Navigator>().mainNavViewController()->popToRootViewController(false);
    {
        auto site = app.server.site();
        // With the three later reviews gone, the seeded one is the newest left and takes a place
        // on the cover.
        for (const QJsonValue& review : site->comments().published("100"))
            if (review["mid"].toString() != mid)
                site->comments().remove(review["mid"].toString());
    }
    // The cover is opened anew, after the stack was emptied, so that it loads the reviews as they
    // stand after the removal.
    port<Navigator>().GotoBookCoverWithBid("100", false);
    ASSERT_TRUE(waitFor([&] { return app.topScreen<PLVBookCoverViewController>() != nullptr; }));
    ASSERT_TRUE(page::waitFor("#comment-" + mid));
    EXPECT_TRUE(page::evaluate("document.querySelector('#comment-" + mid + "').textContent")
                    .toString()
                    .contains("开头就很抓人"));
    ASSERT_TRUE(page::tap("#comment-" + mid));
    ASSERT_TRUE(waitFor([&] { return app.topScreen<PLVCommentDetailViewController>() != nullptr; }));
    ASSERT_TRUE(page::waitFor("#thread-book"));
    page::screenshot("comment-thread-book");
    ASSERT_TRUE(page::tap("#thread-book"));
    // topScreen gives null while a screen of another type is on top, here the thread, so the
    // pointer is tested before the book id is read.
    ASSERT_TRUE(waitFor([&] {
        auto* cover = app.topScreen<PLVBookCoverViewController>();
        return cover && cover->bussinessBookID() == "100";
    }));

    // A book nobody has reviewed says so, and still offers to write the first.
    port<Navigator>().GotoBookCoverWithBid("200", false);
    // The cover of book 100 is already on top, so waiting for a cover alone would succeed at once;
    // the id tells the new cover from the old.
    ASSERT_TRUE(waitFor([&] {
        auto* cover = app.topScreen<PLVBookCoverViewController>();
        return cover && cover->bussinessBookID() == "200";
    }));
    // The selector asks for the paragraph that directly follows the reviews' container, which is
    // where the page says that there are none.
    ASSERT_TRUE(page::waitFor(".reviews + p.none"));
    EXPECT_TRUE(page::waitFor("#write-review"));
}

// Reviews and replies are both posted here. The form tells them apart: a review carries score and
// title, while a reply carries root_mid and, when it answers another reply, replied_mid.
const QString kPublish = "/novel/i.php";
// Asked for when no key is stored. A fetched key is kept under "storeCommentKey" and used again,
// so in a run of several sends the count here stays at one unless a key is refused or removed.
const QString kKey = "/appapi/ppuser/ppuser_app_get_secret.php";

// Logged in, on the list of book 100 with its bar.
PLVCommentListViewController* openList(App& app) {
    // Logs nobody in itself: a test that needs an account must do so before the call. The checks
    // are EXPECT because ASSERT cannot be used in a function that returns a value; after a failure
    // the returned pointer may be null.
    port<Navigator>().GotoBookCoverWithBid("100", false);
    EXPECT_TRUE(waitFor([&] { return app.topScreen<PLVBookCoverViewController>() != nullptr; }));
    EXPECT_TRUE(page::waitFor("#comments"));
    page::tap("#comments");
    // Waits for the write button and not merely for the screen, so that a caller can tap it as
    // soon as this returns.
    EXPECT_TRUE(waitFor([&] { return ui::isShown("comment.write"); }));
    return app.topScreen<PLVCommentListViewController>();
}

// Needs the list on top with its write button showing and a reader logged in; without a login the
// same tap leads to the login screen.
PLVStoreCommentViewController* openEditor(App& app) {
    ui::tap("comment.write");
    EXPECT_TRUE(waitFor([&] { return app.topScreen<PLVStoreCommentViewController>() != nullptr; }));
    // Settles before returning, because tapStar and the frame checks read positions off the
    // screen.
    ui::settle();
    return app.topScreen<PLVStoreCommentViewController>();
}

// Star centres stand 36 points apart from x = 16.
void tapStar(int star) {
    const QRectF stars = ui::find("comment.stars")->screenFrame();
    // Stars are counted from one: star 1 lies at x = 16, star 4 at 16 + 36 * 3 = 124, each tapped
    // halfway down the row.
    ui::tapAt(stars.topLeft() + QPointF(16 + 36 * (star - 1), stars.height() / 2));
}

// The view's index serves as the score: 0 with no star lit, 5 with the whole row lit. During a
// drag beyond the row it can be higher than 5.
int stars() {
    return ui::find<PLVStarScoreView>("comment.stars")->currentIndex();
}

// Gives emoji as their tags, for example "好看[微笑]". The view's plain text() holds a single
// placeholder character for each picture instead, so the two differ in length.
QString text() {
    return ui::find<PLVEmojiTextView>("comment.text")->emojiText();
}

// Opens the board with the switch beside the counter and taps an emoji, or the delete key.
void pickEmoji(const QString& cell) {
    // The switch toggles between board and keyboard. Tapping it while the board is up would send
    // the board away, so it is tapped only when the board is hidden, and several picks can follow
    // each other.
    if (!ui::isShown("emoji.board")) {
        ui::tap("comment.emojiSwitch");
        ui::settle();
    }
    // A failed ASSERT in a helper ends the helper, not the test that called it; the test goes on
    // and fails at its next check of the text.
    ASSERT_TRUE(ui::waitForView(cell));
    ui::tap(cell);
}

TEST(CommentJourney, AReviewIsSentOnceAndShownInTheListAtOnce) {
    App app;
    app.launch();
    app.server.addAccount(kPhone, kPassword, "小明");
    app.server.logIn(kPhone, kPassword);
    // A precondition for the count further down: with no key stored, the first send has to fetch
    // one, and a single request there proves that the double tap fetched no second.
    ASSERT_TRUE(SecretStore::value("storeCommentKey").isEmpty());
    openList(app);
    page::screenshot("comment-list-bar");
    openEditor(app);
    EXPECT_EQ(app.analyticsEvents(180001).size(), 1) << "the bar's button is counted once";

    tapStar(4);
    ui::type("好看");
    pickEmoji("emoji.[微笑]");
    EXPECT_EQ(stars(), 4);
    // A score set by code is counted, a tap is not: opening the editor sets the score once, and
    // the tap on the fourth star leaves the count at one.
    EXPECT_EQ(app.analyticsEvents(180006).size(), 1) << "the draft's score, set as the screen opens";
    EXPECT_EQ(app.analyticsEvents(180007).size(), 1);
    ui::screenshot("comment-editor");
    ui::tap("navbar.right");
    // Follows the first tap with no wait between them, so that it falls while the first send is
    // still under way.
    ui::tap("navbar.right");
    ASSERT_TRUE(waitFor([&] { return app.topScreen<PLVCommentListViewController>() != nullptr; }));
    EXPECT_EQ(app.server.count(kKey), 1);
    ASSERT_EQ(app.server.count(kPublish), 1) << "a second tap during the send posts nothing";
    // The form is read as the server received it: the emoji travels as its tag, not as a picture
    // or a placeholder character.
    const server::Request sent = app.server.last(kPublish);
    EXPECT_EQ(sent.form.value("score"), "4");
    EXPECT_EQ(sent.form.value("text"), "好看[微笑]");
    // Compared with its own upper-case form, which checks the letter case without repeating how
    // the signature is worked out.
    EXPECT_EQ(sent.form.value("sign"), sent.form.value("sign").toUpper());
    EXPECT_EQ(app.analyticsEvents(180009).size(), 1) << "the second tap is ignored";
    EXPECT_EQ(app.analyticsEvents(180010).size(), 1);
    // The list shows the emoji as the editor did.
    ASSERT_TRUE(page::waitUntil("(text => text?.textContent === '好看' && text.querySelector('img.emoji')?.alt === "
                                "'[微笑]' && text.querySelector('img.emoji').naturalWidth > 0)"
                                "(document.querySelector('#comments .comment .text'))"));
    page::screenshot("comment-list-added");

    // Kept for checking: only the notice, and the list stays as it is.
    app.server.site()->comments().setModerationLevel(0);
    openEditor(app);
    // The editor is a fresh one for the same reader, so a draft left over from the review just
    // sent would show up here.
    EXPECT_TRUE(text().isEmpty()) << "a sent review leaves no draft";
    EXPECT_EQ(stars(), 0);
    ui::type("还要审核");
    ui::tap("navbar.right");
    EXPECT_TRUE(app.shows("StringStoreCommentSendNeedVerify"));
    // Still one: the page holds the first review, and the one kept for checking is not added to
    // it.
    EXPECT_EQ(page::evaluate("document.querySelectorAll('#comments .comment').length").toInt(), 1);
}

// Once a review is sent, the list's average and count and the book's page follow what the server then holds.
TEST(CommentJourney, SentReviewsShowInTheListsFiguresAndOnTheBooksPage) {
    App app;
    app.launch();
    app.server.addAccount(kPhone, kPassword, "小明");
    app.server.logIn(kPhone, kPassword);
    port<Navigator>().GotoBookCoverWithBid("100", false);
    ASSERT_TRUE(waitFor([&] { return app.topScreen<PLVBookCoverViewController>() != nullptr; }));
    ASSERT_TRUE(page::waitFor(".reviews + p.none")) << "nobody has reviewed the book yet";
    ASSERT_TRUE(page::tap("#comments"));
    ASSERT_TRUE(waitFor([&] { return ui::isShown("comment.write"); }));
    // The notice for an empty list must be seen now, or its absence after the sends would prove
    // nothing.
    ASSERT_TRUE(page::waitFor("#comments .notice"));

    const auto header = [] { return page::evaluate("document.querySelector('.summary p').textContent").toString(); };
    // The average is worked out over what is stored: after the 4 it is 4.0, and after the 5 it is
    // (4 + 5) / 2 = 4.5. Each pass starts and ends on the list, so the second opens its editor
    // where the first left off.
    for (const auto& [score, shown] : {std::pair{4, "4.0 分 · 1 条书评"}, std::pair{5, "4.5 分 · 2 条书评"}}) {
        openEditor(app);
        tapStar(score);
        ui::type(QString("%1 星").arg(score));
        ui::tap("navbar.right");
        ASSERT_TRUE(waitFor([&] { return app.topScreen<PLVCommentListViewController>() != nullptr; }));
        // The ending is compared, not the whole line, so whatever the page puts before the figures
        // does not matter here.
        EXPECT_TRUE(
            page::waitUntil("document.querySelector('.summary p').textContent.endsWith('" + QString(shown) + "')"))
            << header().toStdString();
    }
    EXPECT_EQ(page::evaluate("document.querySelectorAll('#comments .comment').length").toInt(), 2);
    EXPECT_FALSE(page::evaluate("!!document.querySelector('#comments .notice')").toBool());
    page::screenshot("comment-list-after-two");

    ui::tap("web.back");
    ASSERT_TRUE(waitFor([&] { return app.topScreen<PLVBookCoverViewController>() != nullptr; }));
    // A wait and not a plain check, since the cover was loaded before the reviews existed and has
    // to bring itself up to date after the return.
    ASSERT_TRUE(page::waitUntil("document.querySelectorAll('.reviews .comment').length === 2"));
    EXPECT_FALSE(page::evaluate("!!document.querySelector('.reviews + p.none')").toBool());
    EXPECT_EQ(page::evaluate("document.querySelector('#comments').textContent").toString(), "全部书评（2）");
}

TEST(CommentJourney, AReviewOfOneCharacterIsTakenAsTheEditorPromises) {
    App app;
    app.launch();
    app.server.addAccount(kPhone, kPassword, "小明");
    app.server.logIn(kPhone, kPassword);
    openList(app);
    openEditor(app);
    ui::type("好");
    // One character is enough for a review. A reply differs: there a single character is turned
    // away before anything is sent, and two are accepted.
    ASSERT_TRUE(ui::find<Button>("navbar.right")->isEnabled());
    ui::tap("navbar.right");
    ASSERT_TRUE(waitFor([&] { return app.topScreen<PLVCommentListViewController>() != nullptr; }));
    EXPECT_FALSE(ui::isShown(localized("StringSendCommentFaiulure")));
    // Counts the send as a success, which together with the review stored on the server rules out
    // a silent refusal.
    EXPECT_EQ(app.analyticsEvents(180010).size(), 1);
    EXPECT_EQ(app.server.site()->comments().published("100").size(), 1);
}

TEST(CommentJourney, TheDraftStaysTheCounterWarnsAndRefusalsKeepTheText) {
    App app;
    app.launch();
    app.server.addAccount(kPhone, kPassword, "小明");
    app.server.logIn(kPhone, kPassword);
    openList(app);
    openEditor(app);
    tapStar(3);
    ui::type("草稿");
    // The back button leaves the editor without sending; the next opening must bring back both
    // parts of the draft, text and score.
    ui::tap("navbar.left");
    ASSERT_TRUE(waitFor([&] { return app.topScreen<PLVCommentListViewController>() != nullptr; }));
    openEditor(app);
    EXPECT_EQ(text(), "草稿");
    EXPECT_EQ(stars(), 3);

    // The keyboard stays for taps on the text and the stars, and goes with a tap on the bare screen.
    auto* input = ui::find<TextView>("comment.text");
    ui::tap("comment.text");
    tapStar(4);
    // Editing must go on after the tap on the stars, although they lie outside the text view.
    EXPECT_TRUE(input->isEditing());
    ui::tapAt(QPointF(screenWidth() / 2, screenHeight() - 100));
    EXPECT_FALSE(input->isEditing());
    ui::tap("comment.text");
    EXPECT_TRUE(input->isEditing());
    tapStar(3);

    // Fifty emoji make three pages; the last holds four and the delete key, which takes one whole emoji away.
    pickEmoji("emoji.[大笑]");
    auto* board = ui::find<PLVEmojiBoardView>();
    ASSERT_TRUE(board);
    EXPECT_EQ(board->numberOfPages(), 3);
    ui::screenshot("comment-emoji-board");
    ui::swipe(board->collectionView(), Direction::Left);
    ui::settle();
    ui::screenshot("comment-emoji-board-2");
    ui::swipe(board->collectionView(), Direction::Left);
    ui::settle();
    // Pages are counted from zero, so 2 is the last of three, reached by the two swipes above.
    EXPECT_EQ(board->currentPage(), 2);
    ui::screenshot("comment-emoji-board-3");
    // Item numbers count the delete keys as well. The first two pages take items 0 to 47, 23 emoji
    // and a delete key apiece; the last page has its four emoji at 48 to 51 and its delete key at
    // 52.
    ui::tapAt(board->screenFrameOfItem(48).center());
    EXPECT_EQ(text(), "草稿[大笑][咖啡]");
    ui::tapAt(board->screenFrameOfItem(52).center());
    // The tag of the last emoji goes as a whole, "[咖啡]" in one tap. Were single characters
    // removed, a broken tag such as "[咖啡" would be left in the text.
    EXPECT_EQ(text(), "草稿[大笑]");
    ui::tap("comment.emojiSwitch");
    ui::settle();
    EXPECT_FALSE(ui::isShown("emoji.board")) << "the keyboard's turn sends the board away";
    // Two characters and an emoji are far below the length at which the counter comes up.
    EXPECT_FALSE(ui::isShown("comment.counter"));

    ui::find<TextView>("comment.text")->setText({});
    // The counter reads 800 minus the length and appears when ten or fewer are left: 789
    // characters leave 11 and show nothing, 790 read "10" in grey, 801 read "-1" in red and switch
    // the send button off.
    struct Case {
        int characters;
        bool shown;
        QString reads;
        QColor color;
        bool sendable;
    };
    for (const Case& c : {Case{789, false, {}, {}, true}, Case{790, true, "10", QColor("#cccccc"), true},
                          Case{801, true, "-1", QColor("#f30034"), false}}) {
        // All but the last character are put in by code and the last one is typed, so that counter
        // and button are read after an edit such as a reader makes.
        ui::find<TextView>("comment.text")->setText(QString(c.characters - 1, u'字'));
        ui::type("字");
        EXPECT_EQ(ui::isShown("comment.counter"), c.shown) << c.characters;
        // While the counter is hidden the lookup may give null, so its text and colour are
        // compared only for cases that expect it.
        if (auto* counter = ui::find<Label>("comment.counter"); c.shown && counter) {
            EXPECT_EQ(counter->text(), c.reads);
            EXPECT_EQ(counter->textColor(), c.color);
        }
        auto* send = ui::find<Button>("navbar.right");
        ASSERT_TRUE(send);
        EXPECT_EQ(send->isEnabled(), c.sendable) << c.characters;
        EXPECT_EQ(ui::isShown("comment.overLimit"), !c.sendable) << "the reason shows with the red count";
    }

    // A long paste is cut back to the most the view takes, and cannot be sent, in any script and whatever it ends
    // with; the reason names the limit the count is measured against.
    for (const QString& paste :
         {QString(10000, u'长'), QString(3000, u'a'), QString(3019, u'长') + "[微笑]", QString(2000, u'a') + "[1]"}) {
        // The pastes are long runs of Chinese and of Latin characters, and two that end in
        // brackets, "[微笑]" and "[1]". Each starts from an empty text, so the length afterwards
        // comes from the paste alone.
        ui::find<TextView>("comment.text")->setText({});
        QGuiApplication::clipboard()->setText(paste);
        // Goes through the clipboard and the key press, because text set by code would not be a
        // paste to the view.
        ui::pressKey(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(text().size(), PLVStoreCommentViewController::kMaximumWordCount) << paste.size();
        // 1600 units stay of each paste, twice what may be sent, so the counter stands at 800 -
        // 1600 = -800.
        EXPECT_EQ(ui::find<Label>("comment.counter")->text(), "-800") << paste.size();
        EXPECT_FALSE(ui::find<Button>("navbar.right")->isEnabled());
        EXPECT_TRUE(ui::isShown(localized("StringCommentLengthLimit").arg(800)));
        // It says that the paste lost its end.
        EXPECT_TRUE(ui::isShown(localized("StringCommentPasteCut").arg(1600))) << paste.size();
        if (paste.size() == 3000) {
            step(500ms);
            ui::screenshot("comment-paste-cut");
        }
        // Gives the notice five seconds to go away, so that the next pass, and the check after the
        // loop that no such notice shows, do not see an old one.
        step(5s);
    }
    ui::screenshot("comment-over-limit");
    // A paste that fits says nothing more.
    ui::find<TextView>("comment.text")->setText({});
    QGuiApplication::clipboard()->setText(QString(1500, u'a'));
    ui::pressKey(Qt::Key_V, Qt::ControlModifier);
    // 1500 lies between the two limits: too long to send at 800, yet under the 1600 the view
    // takes, so nothing is cut and no cut is reported.
    EXPECT_EQ(text().size(), 1500);
    EXPECT_FALSE(ui::isShown(localized("StringCommentPasteCut").arg(1600)));

    ui::find<TextView>("comment.text")->setText({});
    ui::type("被拒绝的书评");
    // One refused key is fetched again and the review goes out again, with no further tap.
    app.server.replyJson(kPublish, {{"status", -1}, {"error_info", QJsonObject{{"code", "106"}}}});
    // The scripted refusal answers one post. The repeated post gets the server's own answer,
    // succeeds and brings the list back.
    ui::tap("navbar.right");
    ASSERT_TRUE(waitFor([&] { return app.topScreen<PLVCommentListViewController>() != nullptr; }));
    // Nothing was sent earlier in this test, as the draft and the pastes stayed in the editor, so
    // both fetches belong to this one tap.
    EXPECT_EQ(app.server.count(kKey), 2) << "the first key, and one more for the refusal";
    EXPECT_EQ(app.server.count(kPublish), 2);

    // Builds the answer for a refused send: status -1 with the reason as a code, in text form,
    // inside error_info.
    const auto refusal = [](const QString& code) {
        return QJsonObject{{"status", -1}, {"error_info", QJsonObject{{"code", code}}}};
    };
    // One refused send: what the server answers, how many posts a single tap may cause, and the
    // key of the message the reader then sees.
    struct Refusal {
        QJsonObject reply;
        int posts;
        QString shows;
    };
    for (const Refusal& r :
         {Refusal{refusal("106"), 2, "StringSendCommentFaiulure"},
          Refusal{refusal("207"), 1, "StringSendCommentFastly"}, Refusal{refusal("204"), 1, "StringSendCommentOverMax"},
          Refusal{refusal("999"), 1, "StringSendCommentFaiulure"},
          // Accepted, but not stored.
          Refusal{{{"status", 1}, {"info", QJsonObject{{"code", "500"}}}}, 1, "StringSendCommentFaiulure"}}) {
        openEditor(app);
        ui::type("又一条书评");
        // Clears the counts after the editor is open and just before the send, so that they cover
        // this one tap.
        app.server.clearReceived();
        // Answers each post until the scripts are cleared. The second post after a 106 is refused
        // as well, and the count of two shows that the app stops there instead of trying for ever.
        app.server.replyJson(kPublish, r.reply, TestServer::kAlways);
        ui::tap("navbar.right");
        const std::string answer = QJsonDocument(r.reply).toJson(QJsonDocument::Compact).toStdString();
        EXPECT_TRUE(app.shows(r.shows)) << answer;
        EXPECT_EQ(app.server.count(kPublish), r.posts) << answer;
        // A key is already stored, so a fetch happens only for the repeat: the 106 case has two
        // posts and one fetch, the others one post and none.
        EXPECT_EQ(app.server.count(kKey), r.posts - 1) << answer;
        EXPECT_EQ(text(), "又一条书评");
        // Dropped before the next pass; an answer that is valid for each request would otherwise
        // stay in force.
        app.server.clearScripts();
        ui::tap("navbar.left");
        ASSERT_TRUE(waitFor([&] { return app.topScreen<PLVCommentListViewController>() != nullptr; }));
        // Leaving the editor keeps the text as a draft, so the draft is removed after that step,
        // not before. The next pass would otherwise type behind the old text and fail its
        // comparison.
        PLVStoreCommentViewController::removeDraft(PLVUserManager::sharedInstance().userId());
    }
}

// What a broken or hostile server may answer, on the key and on the post.
struct Hostile {
    // The path that gets the answer: the key's or the post's.
    QString endpoint;
    server::Response answer;
    // How many requests get the answer before the server speaks for itself again; with kAlways it
    // stays until clearScripts.
    int times = 1;
};

// Key rows come first, post rows after them, and the reply test depends on that order. The path of
// the post is passed in, while the key's path is fixed.
QList<Hostile> hostileAnswers(const QString& post) {
    const auto json = [](const QByteArray& body) { return server::Response::bytes(body, "application/json"); };
    // Besides pages of HTML and server errors, the rows hold valid JSON of the wrong shape: an
    // empty or nested secret, an array, error_info as a bare text. The row with status "1" as text
    // looks like a success, code 200 included, and must still be reported as a failure.
    return {
        {kKey, server::Response::html("<html>busy</html>")},
        {kKey, json(R"({"status": 200, "secret": ""})")},
        {kKey, json(R"({"status": 200, "secret": {"nested": 1}})")},
        {kKey, server::Response{.status = 500}, TestServer::kAlways},
        {post, server::Response::html("<html>busy</html>")},
        {post, json("[1, 2, 3]")},
        {post, json(R"({"status": "1", "info": {"code": "200"}})")},
        {post, json(R"({"status": -1, "error_info": "106"})")},
        {post, json(R"({"status": 7})")},
        {post, server::Response{.status = 502}, TestServer::kAlways},
    };
}

TEST(CommentJourney, HostileAnswersGiveTheirMessageAndKeepTheReview) {
    App app;
    app.launch();
    app.server.addAccount(kPhone, kPassword, "小明");
    app.server.logIn(kPhone, kPassword);
    openList(app);
    openEditor(app);
    ui::type("只有表情也行");
    ui::find<TextView>("comment.text")->setText({});
    // From here the review consists of one emoji. Its tag has to come through each failed send
    // unbroken, and it is enough for a review by itself.
    pickEmoji("emoji.[微笑]");
    ui::tap("comment.emojiSwitch");
    ui::settle();

    for (const Hostile& h : hostileAnswers(kPublish)) {
        const std::string label = (h.endpoint + " " + QString::fromUtf8(h.answer.body)).toStdString();
        // Each pass must fetch the key anew. With a key stored from an earlier pass, the send
        // would skip that request and the answers scripted for it would stay unused.
        SecretStore::remove("storeCommentKey");
        app.server.clearReceived();
        app.server.reply(h.endpoint, h.answer, h.times);
        ui::tap("navbar.right");
        EXPECT_TRUE(app.shows("StringSendCommentFaiulure")) << label;
        EXPECT_TRUE(app.topScreen<PLVStoreCommentViewController>()) << label;
        EXPECT_EQ(text(), "[微笑]") << label;
        // Two rules in one comparison: without a usable key nothing is posted, and with the
        // answers meant for the post at least one post has gone out.
        EXPECT_EQ(app.server.count(kPublish) > 0, h.endpoint == kPublish) << label;
        app.server.clearScripts();
        // Lets the message of this pass disappear, as the same text is expected in the next one
        // and an old message would satisfy the check.
        step(5s);
    }
    // The screen is still fit for use: the same review, a text of one emoji, now goes out.
    ui::tap("navbar.right");
    ASSERT_TRUE(waitFor([&] { return app.topScreen<PLVCommentListViewController>() != nullptr; }));
    EXPECT_EQ(app.server.last(kPublish).form.value("text"), "[微笑]");
}

TEST(CommentJourney, LoggedOutTheBarAsksForALoginAndTheCoverWritesToo) {
    App app;
    app.launch();
    openList(app);
    // No account exists yet, so this tap meets the login check instead of the editor.
    ui::tap("comment.write");
    EXPECT_TRUE(app.shows("StringCommentNeedLogin"));
    ASSERT_TRUE(ui::waitForView("login.button"));
    ui::settle();
    ui::tap("navbar.left");
    ui::settle();
    EXPECT_TRUE(app.topScreen<PLVCommentListViewController>()) << "a cancelled login opens no editor";

    // Logged in, the cover page's own entry opens the same editor for its book.
    app.server.addAccount(kPhone, kPassword, "小明");
    app.server.logIn(kPhone, kPassword);
    step(3s);
    ui::tap("web.back");
    ASSERT_TRUE(waitFor([&] { return app.topScreen<PLVBookCoverViewController>() != nullptr; }));
    ASSERT_TRUE(page::waitFor("#write-review"));
    page::evaluate("document.getElementById('write-review').scrollIntoView({block: 'center'})");
    page::screenshot("cover-reviews");
    // A baseline, taken because the write button of the list may already have been counted under
    // the same number.
    const auto writes = app.analyticsEvents(180001).size();
    ASSERT_TRUE(page::tap("#write-review"));
    ASSERT_TRUE(waitFor([&] { return app.topScreen<PLVStoreCommentViewController>() != nullptr; }));
    ui::settle();
    EXPECT_EQ(app.analyticsEvents(180001).size(), writes + 1) << "the cover's entry is counted once";

    // Star centres give their star; the left half of the first clears a score of one.
    struct Tap {
        int before;
        double x;
        int after;
    };
    // Read once and used for the taps and drags that follow, each of which is given as an offset
    // from the row's left edge.
    const QRectF row = ui::find("comment.stars")->screenFrame();
    // The result depends on the score before as well as on the place. At x = 40 a score of 3
    // becomes 2, while a score of 1 stays 1; at x = 10 no score becomes 1, and a score of 1
    // becomes none.
    for (const Tap& t :
         {Tap{0, 10, 1}, Tap{3, 40, 2}, Tap{1, 40, 1}, Tap{1, 10, 0}, Tap{0, 66, 3}, Tap{0, 175, 5}, Tap{2, 0, 0}}) {
        ui::find<PLVStarScoreView>("comment.stars")->updateStarScore(t.before);
        ui::tapAt(row.topLeft() + QPointF(t.x, row.height() / 2));
        EXPECT_EQ(stars(), t.after) << t.before << " at " << t.x;
    }
    // A score set from outside stays within the row, and every setting counts as a tap on the stars.
    const qsizetype starEvents = app.analyticsEvents(180006).size();
    // Beyond both ends of the row: 7 is brought down to 5 and -2 up to 0, and each call is counted
    // even though its value was changed.
    ui::find<PLVStarScoreView>("comment.stars")->updateStarScore(7);
    EXPECT_EQ(stars(), 5);
    ui::find<PLVStarScoreView>("comment.stars")->updateStarScore(-2);
    EXPECT_EQ(stars(), 0);
    EXPECT_EQ(app.analyticsEvents(180006).size(), starEvents + 2);
    // Dragged off the left edge, the score falls to nothing.
    ui::find<PLVStarScoreView>("comment.stars")->updateStarScore(4);
    ui::press(row.topLeft() + QPointF(100, row.height() / 2));
    // Ends 30 points left of the row. The drag must keep the touch although the finger is outside
    // the view by then.
    ui::moveTo(row.topLeft() + QPointF(-30, row.height() / 2), 200ms);
    ui::release();
    EXPECT_EQ(stars(), 0);
    // Dragged past the fifth star, more stars light up beyond it until the finger lifts.
    const QPointF sixthStar = row.topLeft() + QPointF(5 * 36 + 16, row.height() / 2);
    // The spot is 5 * 36 + 16 = 196 points from the left edge, one step past the fifth star. Its
    // colour with no finger down is kept, to compare with after the drag.
    const QColor unlit = ui::colorAt(sixthStar);
    ui::press(row.topLeft() + QPointF(16, row.height() / 2));
    // 40 points past the sixth centre, so that the star there is lit in full when its middle is
    // sampled.
    ui::moveTo(sixthStar + QPointF(40, 0), 200ms);
    EXPECT_GT(stars(), 5);
    EXPECT_EQ(ui::colorAt(sixthStar), QColor("#f5a623"));
    ui::screenshot("comment-stars-dragged");
    ui::release();
    // Lifting the finger brings the score back to 5, so a number above the row's end exists during
    // the drag and not after it.
    EXPECT_EQ(stars(), 5);
    EXPECT_EQ(ui::colorAt(sixthStar), unlit);

    ui::type("封面上写的书评");
    ui::tap("navbar.right");
    // The editor was opened from the cover, with no list beneath it, yet a sent review leads to
    // the list of its book.
    ASSERT_TRUE(waitFor([&] { return app.topScreen<PLVCommentListViewController>() != nullptr; }));
    // The title comes with the book: the cover's entry has to pass the name on, and it is compared
    // with the one in the server's library.
    EXPECT_EQ(app.server.last(kPublish).form.value("title"), app.server.site()->library().find("100")->name);
    EXPECT_TRUE(page::waitUntil("document.querySelectorAll('#comments .comment').length === 1"));
    EXPECT_TRUE(app.shows("StringSendCommentSuccess")) << "published at once, and the notice says so";

    // Kept for checking, the notice says that instead.
    app.server.site()->comments().setModerationLevel(0);
    // The moderation level was lowered while the list was open; going back to the cover lets the
    // second review start from the same entry as the first.
    ui::tap("web.back");
    ASSERT_TRUE(waitFor([&] { return app.topScreen<PLVBookCoverViewController>() != nullptr; }));
    ASSERT_TRUE(page::tap("#write-review"));
    ASSERT_TRUE(waitFor([&] { return app.topScreen<PLVStoreCommentViewController>() != nullptr; }));
    ui::settle();
    ui::type("等审核的书评");
    ui::tap("navbar.right");
    ASSERT_TRUE(waitFor([&] { return app.topScreen<PLVCommentListViewController>() != nullptr; }));
    EXPECT_TRUE(app.shows("StringStoreCommentSendNeedVerify"));
}

TEST(CommentJourney, AnExpiredLoginIsRenewedAndTheReviewGoesOutWithoutAnotherTap) {
    App app;
    app.launch();
    app.server.addAccount(kPhone, kPassword, "小明");
    app.server.logIn(kPhone, kPassword);
    openList(app);
    openEditor(app);
    ui::type("登录过期后的书评");
    // The refusal with code 108 is the one that brings up the login screen; other codes end in a
    // message on the editor.
    const QJsonObject expired{{"status", -1}, {"error_info", QJsonObject{{"code", "108"}}}};
    // A login left without logging in sends nothing, and back on the editor the board still comes up in its place.
    app.server.replyJson(kPublish, expired);
    ui::tap("navbar.right");
    ASSERT_TRUE(ui::waitForView("login.button"));
    ui::settle();
    ui::tap("navbar.left");
    ASSERT_TRUE(waitFor([&] { return app.topScreen<PLVStoreCommentViewController>() != nullptr; }));
    ui::settle();
    // One post, the refused one: closing the login must not send the review again.
    EXPECT_EQ(app.server.count(kPublish), 1);
    pickEmoji("emoji.[微笑]");
    ui::settle();
    // The board's place is compared exactly: full width, with its lower edge on the screen's lower
    // edge. A position left wrong by the return from the login screen would show here.
    EXPECT_EQ(ui::find<PLVEmojiBoardView>()->screenFrame(), QRectF(0, screenHeight() - PLVEmojiBoardView::kBoardHeight,
                                                                   screenWidth(), PLVEmojiBoardView::kBoardHeight));
    // Takes the emoji out again, so that the text sent at the end is the one typed at the start.
    ui::tap("emoji.delete");

    app.server.replyJson(kPublish, expired);
    ui::tap("navbar.right");
    ASSERT_TRUE(ui::waitForView("login.button"));
    ui::settle();
    // The fields are emptied before typing because they may still hold an earlier login, and typed
    // text would be added to it.
    for (const auto& [field, value] : {std::pair{"login.userName", kPhone}, std::pair{"login.password", kPassword}}) {
        ui::tap(field);
        ui::find<TextField>(field)->setText({});
        ui::type(value);
    }
    ui::tap("login.button");
    ASSERT_TRUE(waitFor([&] { return app.topScreen<PLVCommentListViewController>() != nullptr; }));
    // The refused post before the cancelled login, the refused one before the second login, and
    // the repeat after it. No tap on the send button stands between the last two.
    EXPECT_EQ(app.server.count(kPublish), 3);
    EXPECT_EQ(app.server.last(kPublish).form.value("text"), "登录过期后的书评");
}

TEST(CommentJourney, TheDraftOutlivesARestart) {
    // Each function is one launch of the app with an App object of its own, gone when the function
    // ends. What the second finds must therefore have been stored by the first.
    launches({[] {
                  App app;
                  app.launch();
                  app.server.addAccount(kPhone, kPassword, "小明");
                  app.server.logIn(kPhone, kPassword);
                  openList(app);
                  openEditor(app);
                  tapStar(3);
                  ui::type("重启前的草稿");
                  pickEmoji("emoji.[微笑]");
                  // Left by a swipe, not the back button: the draft stays all the same.
                  ui::swipeBack();
                  ASSERT_TRUE(waitFor([&] { return app.topScreen<PLVCommentListViewController>() != nullptr; }));
              },
              [] {
                  // Nobody is logged in here by hand: login and draft have to come from what the
                  // first launch left behind.
                  App app;
                  app.launch();
                  openList(app);
                  openEditor(app);
                  EXPECT_EQ(text(), "重启前的草稿[微笑]");
                  // U+FFFC is the Unicode character that stands for an object placed in text. As
                  // the last character it shows that the tag was turned back into a picture, where
                  // plain tag text would end in "]".
                  EXPECT_TRUE(ui::find<PLVEmojiTextView>("comment.text")->text().endsWith(QChar(0xfffc)))
                      << "the emoji is a picture again";
                  EXPECT_EQ(stars(), 3);
              }});
}

// Each reader keeps a draft of their own through log-outs: the next reader never finds it, and its writer finds it
// again after logging back in.
TEST(CommentJourney, EachReaderKeepsTheirOwnDraftThroughLogOuts) {
    App app;
    app.launch();
    app.server.addAccount(kPhone, kPassword, "小明");
    app.server.addAccount("13900139000", kPassword, "小李");
    // Changes the reader while the list stays open: logs out, waits until that is finished, then
    // logs in with the given phone number.
    const auto logInAs = [&](const QString& phone) {
        // Empty until the completion runs. Without the wait the new login could begin before the
        // old one had ended.
        std::optional<bool> out;
        PLVUserManager::sharedInstance().logoutUserWithCompletion(processOwner(), [&] { out = true; });
        ASSERT_TRUE(waitFor([&] { return out.has_value(); }));
        app.server.logIn(phone, kPassword);
    };
    // Leaves by the back button, which keeps the draft under the reader logged in at that moment,
    // so it has to be called before the next logInAs.
    const auto leaveEditor = [&] {
        ui::tap("navbar.left");
        ASSERT_TRUE(waitFor([&] { return app.topScreen<PLVCommentListViewController>() != nullptr; }));
        ui::settle();
    };
    app.server.logIn(kPhone, kPassword);
    openList(app);
    openEditor(app);
    tapStar(4);
    ui::type("小明的草稿");
    leaveEditor();

    logInAs("13900139000");
    openEditor(app);
    EXPECT_TRUE(text().isEmpty()) << "another reader's draft stays theirs";
    EXPECT_EQ(stars(), 0);
    ui::type("小李的");
    leaveEditor();

    logInAs(kPhone);
    openEditor(app);
    EXPECT_EQ(text(), "小明的草稿") << "the draft waited for its writer";
    EXPECT_EQ(stars(), 4);
    ui::screenshot("comment-draft-kept");
    leaveEditor();

    logInAs("13900139000");
    openEditor(app);
    EXPECT_EQ(text(), "小李的");
    // This reader typed text but tapped no star. A 4 here would be the other reader's score mixed
    // into this draft.
    EXPECT_EQ(stars(), 0);
}

TEST(CommentJourney, MyCommentsShowWhatWaitsAndFollowTheLogin) {
    App app;
    app.launch();
    const QString id = app.server.addAccount(kPhone, kPassword, "小明");
    app.server.logIn(kPhone, kPassword);
    {
        // The level in force when a review is added decides its fate: at 0 the reader's own review
        // is left waiting, and after the change to 1 the other reader's review is published. The
        // two calls cannot be swapped.
        auto site = app.server.site();
        site->comments().setModerationLevel(0);
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        site->comments().addReview("100", id, "小明", "还在审核的书评", 5, now);
        site->comments().setModerationLevel(1);
        const QString others =
            site->comments().addReview("100", "9100", "小红", "别人的书评", 4, now - 60)["mid"].toString();
        // Thirty seconds after the review it answers and thirty before the reader's own, so the
        // three entries have distinct times in a sensible order.
        site->comments().addReply(others, {}, id, "小明", "我的回复", now - 30);
    }

    app.tapTab(RootTab::Mine);
    ui::tap("mine.comments");
    ASSERT_TRUE(waitFor([&] { return app.topScreen<PLVMyCommentsViewController>() != nullptr; }));
    ASSERT_TRUE(page::waitFor(".comment.waiting"));
    // A reply is told from a review, with whom it answered.
    ASSERT_TRUE(page::waitFor(".comment .answered"));
    // One of the reader's two entries is a reply; a second match would mean that the waiting
    // review is marked as an answer too.
    EXPECT_EQ(page::evaluate("document.querySelectorAll('.comment .answered').length").toInt(), 1);
    EXPECT_TRUE(page::evaluate("document.querySelector('.comment .answered').textContent").toString().contains("小红"));
    // The page is asked for with the reader's id in its address, and the check for the new reader
    // below relies on the same part.
    EXPECT_TRUE(app.topScreen<PLVMyCommentsViewController>()->urlString().contains("user_id=" + id));
    page::screenshot("comment-mine");

    ASSERT_TRUE(page::tap(".comment.waiting"));
    ASSERT_TRUE(waitFor([&] { return app.topScreen<PLVCommentDetailViewController>() != nullptr; }));
    ASSERT_TRUE(page::waitFor("#reply-root")) << "the writer sees a thread that waits for checking";

    // A login that the thread asked for and the reader left closes neither the thread nor its text.
    ASSERT_TRUE(ui::waitForView("reply.text"));
    ASSERT_TRUE(page::tap("#reply-root"));
    ui::type("别丢了");
    // One refusal with code 108, which brings the login screen up over the thread.
    app.server.replyJson(kPublish, {{"status", -1}, {"error_info", QJsonObject{{"code", "108"}}}});
    ui::tap("reply.send");
    ASSERT_TRUE(ui::waitForView("login.button"));
    ui::settle();
    ui::tap("navbar.left");
    ui::settle();
    ASSERT_TRUE(app.topScreen<PLVCommentDetailViewController>());
    EXPECT_EQ(ui::find<PLVCommentInputView>()->textViewRealyString(), "别丢了");

    // On the page itself a login reloads it for the new reader, and a login left without one closes it.
    ui::tap("web.back");
    ASSERT_TRUE(waitFor([&] { return app.topScreen<PLVMyCommentsViewController>() != nullptr; }));
    ui::settle();
    const QString other = app.server.addAccount("13900139000", kPassword, "小李");
    // Asks for a login straight from the user manager, with no request refused. The callback is
    // empty, so what happens to the page afterwards is its own reaction to the login and not
    // something done here.
    const auto askForLogin = [] {
        PLVUserManager::sharedInstance().autoCheckLoginOpt(
            LoginGateOption::IdentityFailed | LoginGateOption::RequireAccount, processOwner(), [](LoginGateOutcome) {});
        ASSERT_TRUE(ui::waitForView("login.button"));
        ui::settle();
    };
    askForLogin();
    for (const auto& [field, value] :
         {std::pair{"login.userName", QString("13900139000")}, std::pair{"login.password", kPassword}}) {
        ui::tap(field);
        ui::find<TextField>(field)->setText({});
        ui::type(value);
    }
    ui::tap("login.button");
    // The screen remains the same kind, so the new reader's id in its address is what shows that
    // it was loaded again.
    ASSERT_TRUE(waitFor([&] {
        auto* mine = app.topScreen<PLVMyCommentsViewController>();
        return mine && mine->urlString().contains("user_id=" + other);
    }));
    askForLogin();
    ui::tap("navbar.left");
    ui::settle();
    EXPECT_FALSE(app.topScreen<PLVMyCommentsViewController>());
}

// --- Replying in a thread ---

struct Thread {
    // The three ids of a seeded thread. The root is the review itself, which every reply has to
    // name, even one that answers another reply.
    QString root;
    QString fromXiaoming; // a reply by 小明
    QString fromXiaohong; // a reply by 小红
};

// A review of book 100 by 小红 with two replies, the reader (小刚) logged in and the thread open with its bar.
Thread openThread(App& app) {
    // The reader is a third person, neither the review's writer nor the one who answered it, so
    // the names in the thread are those of other people.
    app.server.addAccount(kPhone, kPassword, "小刚");
    app.server.logIn(kPhone, kPassword);
    Thread thread;
    {
        auto site = app.server.site();
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // The site handle lives in this block and is gone before the app is driven again.
        thread.root = site->comments().addReview("100", "9001", "小红", "节奏很好。", 5, now)["mid"].toString();
        thread.fromXiaoming = site->comments()
                                  .addReply(thread.root, {}, "9002", "小明", "同感，结尾也好。", now)
                                  ->value("mid")
                                  .toString();
        thread.fromXiaohong =
            site->comments().addReply(thread.root, {}, "9001", "小红", "谢谢。", now)->value("mid").toString();
    }
    // Opens the thread by its id, without the way through cover and list, which other tests cover.
    openCommentThread(port<Navigator>().mainNavViewController(), QJsonObject{{"messageId", thread.root}});
    EXPECT_TRUE(waitFor([&] { return app.topScreen<PLVCommentDetailViewController>() != nullptr; }));
    // Waits for the reply added last, so that both replies can be tapped when this returns. As the
    // function returns a value, the checks are EXPECT and a failure does not stop the caller.
    EXPECT_TRUE(page::waitFor("#reply-" + thread.fromXiaohong));
    EXPECT_TRUE(ui::waitForView("reply.text"));
    return thread;
}

// Looks the bar up at each call, so no pointer is kept across a change of screens. It needs a
// thread on top, since the callers use the result without testing it.
PLVCommentInputView* bar() {
    return ui::find<PLVCommentInputView>();
}

// Emoji are given as tags here too, for example "好[微笑]", which is the form the server receives.
QString barText() {
    return bar()->textViewRealyString();
}

// Takes the id of a reply, or "root" for the review itself, which the page marks as "#reply-root".
void replyTo(const QString& mid) {
    ASSERT_TRUE(page::tap("#reply-" + mid));
    // The tap runs from the page to the bar; text typed before the bar has the focus would be
    // lost, so the helper waits for it.
    ASSERT_TRUE(waitFor([&] { return bar()->inputTextView()->isEditing(); }));
    ui::settle();
}

// A piece of a selector, spliced into a script that searches the texts of the replies on the page.
const QString kReplyOf = "#replies .comment .text";

TEST(ReplyJourney, AReplyGoesToTheTappedReplyAndShowsAtOnce) {
    App app;
    // Set before the launch and to a known number, because the expected frames below are worked
    // out from 260.
    Keyboard::shared().setHeight(260);
    app.launch();
    const Thread thread = openThread(app);
    auto* page = app.topScreen<PLVCommentDetailViewController>();
    EXPECT_TRUE(app.shows("StringBookCommentDetailInputTip"));
    EXPECT_FALSE(bar()->inputTextView()->isEditing()) << "the first call of the page raises no keyboard";
    EXPECT_EQ(page->inputState(), PLVCommentDetailViewController::InputState::Hidden);
    page::screenshot("reply-thread");

    replyTo(thread.fromXiaoming);
    EXPECT_TRUE(ui::isShown(localized("StringCommentReplyTo").arg("小明")));
    EXPECT_EQ(page->inputState(), PLVCommentDetailViewController::InputState::Keyboard);
    const double screen = page->view()->height();
    // The bar's frame reaches 199 points below the keyboard's upper edge. In a view 667 points
    // high its bottom is at 667 - 260 + 199 = 606.
    EXPECT_EQ(bar()->frame().bottom(), screen - 260 + 199) << "above the keyboard";

    // Three lines raise the bar, its lower edge staying put.
    ui::type("很长的回复会让输入框长高，一行放不下了，再多写一些字，直到第三行也出现为止。");
    // 248 is the height of a bar with one line. It grows upwards, so the bottom checked next must
    // be the same as before.
    EXPECT_GT(bar()->frame().height(), 248);
    EXPECT_EQ(bar()->frame().bottom(), screen - 260 + 199);
    ui::screenshot("reply-bar-grown");
    // Called with an empty text this clears the bar, and the next keystroke has to bring it down
    // from three lines to one.
    bar()->updateReplyTip({}, true);
    ui::type("同意");
    EXPECT_EQ(bar()->frame().height(), 248) << "an emptied bar is one line high again";

    ui::tap("reply.send");
    // Comes while the first send is running; the counts below, one key and one post, show that it
    // had no effect.
    ui::tap("reply.send");
    // The toast first: waiting on the page lets the app's clock run, and a slow page would outlast the toast.
    EXPECT_TRUE(app.shows("StringReplyCommentSuccess"));
    ASSERT_TRUE(
        page::waitUntil("[...document.querySelectorAll('" + kReplyOf + "')].some(e => e.textContent === '同意')"));
    EXPECT_EQ(app.server.count(kKey), 1);
    ASSERT_EQ(app.server.count(kPublish), 1);
    const server::Request sent = app.server.last(kPublish);
    // root_mid names the review that heads the thread, replied_mid the reply that was tapped.
    // Mixing them up would hang the answer on the wrong comment.
    EXPECT_EQ(sent.form.value("root_mid"), thread.root);
    EXPECT_EQ(sent.form.value("replied_mid"), thread.fromXiaoming);
    EXPECT_EQ(sent.form.value("text"), "同意");
    // A score belongs to reviews. Both kinds are posted to the same address, so a score here would
    // blur the difference.
    EXPECT_FALSE(sent.form.contains("score"));
    EXPECT_TRUE(barText().isEmpty());
    EXPECT_EQ(bar()->frame().height(), 248);
    EXPECT_EQ(page->inputState(), PLVCommentDetailViewController::InputState::Hidden);
    EXPECT_EQ(bar()->frame().bottom(), screen + 199) << "its row a point above the screen's edge";
    EXPECT_EQ(app.analyticsEvents(180004).size(), 1);
    page::screenshot("reply-shown");

    // After a reply of several lines the next keystroke leaves the one-line bar where it belongs.
    replyTo(thread.fromXiaohong);
    // Raises the bar to several lines once more, this time to empty it by a send instead of by a
    // call.
    ui::type("很长的回复会让输入框长高，一行放不下了，再多写一些字，直到第三行也出现为止。");
    ui::tap("reply.send");
    ASSERT_TRUE(waitFor([&] { return app.server.count(kPublish) == 2 && barText().isEmpty(); }));
    replyTo(thread.fromXiaohong);
    ui::type("嗯");
    EXPECT_EQ(bar()->frame().height(), 248);
    EXPECT_EQ(bar()->frame().bottom(), screen - 260 + 199);
    // Return sends the reply as it was typed, without its line feed.
    ui::type("嗯");
    ui::pressKey(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return app.server.count(kPublish) == 3 && barText().isEmpty(); }));
    // Two characters, the least a reply may have; a line feed left in by the Return key would make
    // the texts differ.
    EXPECT_EQ(app.server.last(kPublish).form.value("text"), "嗯嗯");
    EXPECT_EQ(bar()->frame().height(), 248);

    // The root comment, with an emoji from the board; a drag on the page puts bar and board down.
    replyTo("root");
    EXPECT_TRUE(ui::isShown(localized("StringCommentReplyTo").arg(localized("StringBookCommentReplyRootUser"))));
    ui::type("好");
    ui::tap("reply.emojiSwitch");
    ui::settle();
    EXPECT_EQ(page->inputState(), PLVCommentDetailViewController::InputState::Emoji);
    ASSERT_TRUE(ui::waitForView("emoji.[微笑]"));
    ui::tap("emoji.[微笑]");
    EXPECT_EQ(barText(), "好[微笑]");
    // The board now stands where the keyboard stood, so its height takes the place of the 260.
    EXPECT_EQ(bar()->frame().bottom(), screen - PLVEmojiBoardView::kBoardHeight + 199);
    ui::screenshot("reply-emoji-board");
    const QRectF web = page->webView()->screenFrame();
    // An upward drag of 80 points that begins in the middle of the page, clear of the bar and the
    // board.
    ui::drag(web.center(), web.center() - QPointF(0, 80));
    ui::settle();
    EXPECT_EQ(page->inputState(), PLVCommentDetailViewController::InputState::Hidden);
    EXPECT_EQ(page->webView()->bottomInset(), 0) << "the page has its whole height again";
    // Putting the bar down does not discard the text, so it can be sent afterwards without typing
    // it again.
    EXPECT_EQ(barText(), "好[微笑]");
    ui::tap("reply.send");
    ASSERT_TRUE(waitFor([&] { return app.server.count(kPublish) == 4; }));
    EXPECT_EQ(app.server.last(kPublish).form.value("text"), "好[微笑]");
    // An answer to the review itself carries no replied_mid, which is what sets it apart from an
    // answer to a reply.
    EXPECT_FALSE(app.server.last(kPublish).form.contains("replied_mid"));
}

// The switch beside the reply shows the keyboard only while the board is up, however the board went, so one tap always
// brings the board; and a swipe on the board turns its own pages, leaving the page behind it and the board alone.
TEST(ReplyJourney, TheEmojiSwitchFollowsTheBoardAndASwipeTurnsOnlyTheBoard) {
    App app;
    app.launch();
    const Thread thread = openThread(app);
    auto* page = app.topScreen<PLVCommentDetailViewController>();
    using State = PLVCommentDetailViewController::InputState;
    // Expects the switch to be unselected before the tap and selected after it. A mark left over
    // from a board that has gone would make this tap bring the keyboard.
    const auto openBoardWithOneTap = [&] {
        EXPECT_FALSE(bar()->optionButton()->isSelected());
        ui::tap("reply.emojiSwitch");
        ui::settle();
        EXPECT_EQ(page->inputState(), State::Emoji);
        EXPECT_TRUE(bar()->optionButton()->isSelected());
    };
    replyTo(thread.fromXiaoming);
    ui::type("好看");
    openBoardWithOneTap();
    ASSERT_TRUE(ui::waitForView("emoji.[微笑]"));

    PLVEmojiBoardView* board = page->emojiView();
    // With a single page the swipe would have nowhere to go, and the test would prove nothing.
    ASSERT_GT(board->numberOfPages(), 1);
    // Kept from before the swipe, so that any movement of the page behind the board shows as a
    // difference.
    const double scrolled = page::evaluate("window.scrollY").toDouble();
    ui::swipe(board->collectionView(), Direction::Left);
    ui::settle();
    EXPECT_EQ(board->currentPage(), 1);
    EXPECT_EQ(page->inputState(), State::Emoji) << "the board stays up";
    EXPECT_EQ(page::evaluate("window.scrollY").toDouble(), scrolled) << "the page behind stays where it was";
    ui::screenshot("reply-emoji-board-2");

    // Put down by a drag on the page, the board comes back with one tap.
    const QRectF web = page->webView()->screenFrame();
    ui::drag(web.center(), web.center() - QPointF(0, 80));
    ui::settle();
    EXPECT_EQ(page->inputState(), State::Hidden);
    openBoardWithOneTap();

    // And after a reply sent from the board.
    ui::tap("reply.send");
    ASSERT_TRUE(waitFor([&] { return app.server.count(kPublish) == 1 && barText().isEmpty(); }));
    ui::settle();
    EXPECT_EQ(page->inputState(), State::Hidden);
    // The page shows all of its height again, so the replies under the thread are not left behind a blank band.
    EXPECT_EQ(page->webView()->bottomInset(), 0);
    // Asks the page itself: its inner height must equal the height of the web view, which also
    // fails if the native inset is zero but the page was not laid out again.
    EXPECT_TRUE(page::waitUntil(QString("window.innerHeight === %1").arg(page->webView()->height())))
        << page::evaluate("window.innerHeight").toDouble() << " for " << page->webView()->height();
    openBoardWithOneTap();
}

TEST(ReplyJourney, EachTargetKeepsItsOwnUnsentText) {
    App app;
    app.launch();
    const Thread thread = openThread(app);
    replyTo(thread.fromXiaoming);
    // Left unsent on purpose. The texts of the two targets differ, so a mix-up shows in the
    // comparison.
    ui::type("甲甲");
    replyTo(thread.fromXiaohong);
    EXPECT_TRUE(barText().isEmpty());
    EXPECT_TRUE(ui::isShown(localized("StringCommentReplyTo").arg("小红")));
    EXPECT_FALSE(bar()->isSendButtonEnable());
    replyTo(thread.fromXiaoming);
    EXPECT_EQ(barText(), "甲甲");
    EXPECT_TRUE(bar()->isSendButtonEnable()) << "restored text can be sent";
    // Typed behind the restored text. After a change to the other target and back, the longer
    // version has to be the one remembered.
    ui::type("乙");
    replyTo(thread.fromXiaohong);
    replyTo(thread.fromXiaoming);
    EXPECT_EQ(barText(), "甲甲乙");

    // A reply goes where it was meant to, with its own text, however the reader moves on while it is sent.
    app.server.hold(kKey);
    ui::tap("reply.send");
    // The request for the key has arrived and its answer is held back, so the send stands between
    // the tap and the post.
    ASSERT_TRUE(waitFor([&] { return app.server.count(kKey) == 1; }));
    // Moves on to another target and types while the first reply is waiting. Target and text must
    // therefore have been fixed at the tap, not read when the key arrives.
    replyTo(thread.fromXiaohong);
    ui::type("丙丙");
    app.server.release(kKey);
    ASSERT_TRUE(waitFor([&] { return app.server.count(kPublish) == 1 && !bar()->isRequesting(); }));
    // The reply tapped at the time of the send, not the one the bar shows now.
    EXPECT_EQ(app.server.last(kPublish).form.value("replied_mid"), thread.fromXiaoming);
    EXPECT_EQ(app.server.last(kPublish).form.value("text"), "甲甲乙");
    EXPECT_EQ(barText(), "丙丙") << "the new target's text stays";
    EXPECT_TRUE(page::waitUntil("document.querySelector('#replies').textContent.includes('甲甲乙')"));
    replyTo(thread.fromXiaoming);
    EXPECT_TRUE(barText().isEmpty()) << "the sent text is kept no longer";

    // Past 200 units of tags an emoji goes in no more, but the delete key still takes one out.
    bar()->updateReplyTip(QString(49, u'字') + QString("[微笑]").repeated(38), true);
    // The tag is four units long: 49 + 38 * 4 = 201, just above the limit. Counted as pictures,
    // the same text would be 87 long and still have room.
    ASSERT_GT(barText().size(), 200);
    ui::tap("reply.emojiSwitch");
    ui::settle();
    ASSERT_TRUE(ui::waitForView("emoji.[大笑]"));
    ui::tap("emoji.[大笑]");
    EXPECT_FALSE(barText().contains("[大笑]"));
    ui::tap("emoji.delete");
    // One tag less, 49 + 37 * 4 = 197, with the tag before it still whole.
    EXPECT_TRUE(barText().endsWith(u'字' + QString("[微笑]").repeated(37)));
}

TEST(ReplyJourney, RefusalsKeepTheTextAndAnExpiredLoginIsRenewed) {
    App app;
    app.launch();
    const Thread thread = openThread(app);
    replyTo(thread.fromXiaoming);

    // A single character is under the least a reply may have; the tip comes from the app itself,
    // with no request made.
    ui::type("好");
    ui::tap("reply.send");
    EXPECT_TRUE(app.shows("StringBookCommentReplyLimitCharactorsTip"));
    // Takes the network away in the simulation. The text is long enough by then, so the message
    // about the connection cannot be confused with the one about length.
    Reachability::simulate(NetworkKind::None);
    ui::tap("reply.text");
    ui::type("的");
    ui::tap("reply.send");
    EXPECT_TRUE(app.shows("StringToastNotReachableError"));
    Reachability::simulate(NetworkKind::WiFi);
    // Neither the short text nor the missing network may cost a request, not even one for the key.
    EXPECT_EQ(app.server.count(kKey) + app.server.count(kPublish), 0);
    EXPECT_EQ(barText(), "好的");

    const auto refusal = [](const QString& code) {
        return QJsonObject{{"status", -1}, {"error_info", QJsonObject{{"code", code}}}};
    };
    // A refused reply needs no number of posts, as it is posted once for each of these answers.
    struct Refusal {
        QJsonObject reply;
        QString shows;
    };
    for (const Refusal& r :
         {Refusal{refusal("204"), "StringSendCommentOverMax"}, Refusal{refusal("207"), "StringSendCommentFastly"},
          // The comment answered was deleted meanwhile.
          Refusal{refusal("205"), "StringReplyCommentFailure"}, Refusal{refusal("106"), "StringReplyCommentFailure"},
          // Accepted, but not stored.
          Refusal{{{"status", 1}, {"info", QJsonObject{{"code", "500"}}}}, "StringReplyCommentFailure"}}) {
        app.server.clearReceived();
        app.server.replyJson(kPublish, r.reply);
        ui::tap("reply.send");
        const std::string answer = QJsonDocument(r.reply).toJson(QJsonDocument::Compact).toStdString();
        // Holds for code 106 too: the editor repeats such a send with a new key, whereas a refused
        // reply is posted once and left to the reader. Waiting for isRequesting to end keeps the
        // next tap from being ignored.
        EXPECT_TRUE(waitFor([&] { return app.server.count(kPublish) == 1 && !bar()->isRequesting(); })) << answer;
        EXPECT_TRUE(app.shows(r.shows)) << answer;
        EXPECT_EQ(barText(), "好的") << answer;
        EXPECT_FALSE(page::evaluate("document.querySelector('#replies').textContent.includes('好的')").toBool());
        // One in each pass, since clearReceived at its start empties the recorded events together
        // with the requests.
        EXPECT_EQ(app.analyticsEvents(180005).size(), 1) << answer;
    }

    // The server no longer takes the login: after the same reader logs in again the reply goes out untouched.
    app.server.clearReceived();
    app.server.replyJson(kPublish, refusal("108"));
    ui::tap("reply.send");
    ASSERT_TRUE(ui::waitForView("login.button"));
    ui::settle();
    for (const auto& [field, value] : {std::pair{"login.userName", kPhone}, std::pair{"login.password", kPassword}}) {
        ui::tap(field);
        ui::find<TextField>(field)->setText({});
        ui::type(value);
    }
    ui::tap("login.button");
    // The refused post and its repeat after the login, with no second tap on the send button.
    ASSERT_TRUE(waitFor([&] { return app.server.count(kPublish) == 2; }));
    EXPECT_EQ(app.server.last(kPublish).form.value("text"), "好的");
    ASSERT_TRUE(waitFor([&] { return app.topScreen<PLVCommentDetailViewController>() != nullptr; }));
    EXPECT_TRUE(page::waitUntil("document.querySelector('#replies').textContent.includes('好的')"));

    // The comment was deleted meanwhile: the server refuses once, and the text stays for the reader.
    step(5s);
    replyTo(thread.fromXiaohong);
    ui::type("还在吗");
    // Removed on the server behind the open page, which goes on showing the thread, so the reader
    // can still write and learns of it from the refusal.
    app.server.site()->comments().remove(thread.root);
    app.server.clearReceived();
    ui::tap("reply.send");
    EXPECT_TRUE(app.shows("StringReplyCommentFailure"));
    EXPECT_TRUE(waitFor([&] { return !bar()->isRequesting(); }));
    EXPECT_EQ(app.server.count(kPublish), 1);
    EXPECT_EQ(barText(), "还在吗");
}

TEST(ReplyJourney, HostileAnswersGiveTheirMessageAndKeepTheReply) {
    App app;
    app.launch();
    const Thread thread = openThread(app);
    replyTo(thread.fromXiaoming);
    ui::type("收到了吗");
    // The key is not removed between the passes, so this relies on the table listing the key's
    // answers first. They leave no usable key behind; the first post row then fetches a good one,
    // and later rows reuse it.
    for (const Hostile& h : hostileAnswers(kPublish)) {
        const std::string label = (h.endpoint + " " + QString::fromUtf8(h.answer.body)).toStdString();
        app.server.clearReceived();
        app.server.reply(h.endpoint, h.answer, h.times);
        ui::tap("reply.send");
        EXPECT_TRUE(app.shows("StringReplyCommentFailure")) << label;
        EXPECT_TRUE(waitFor([&] { return !bar()->isRequesting(); })) << label;
        EXPECT_EQ(barText(), "收到了吗") << label;
        // The rows for the key must end before any post, and the rows for the post must reach it.
        EXPECT_EQ(app.server.count(kPublish) > 0, h.endpoint == kPublish) << label;
        EXPECT_FALSE(page::evaluate("document.querySelector('#replies').textContent.includes('收到了吗')").toBool());
        app.server.clearScripts();
        // The same message is expected in the next pass, so this one is given time to go away.
        step(5s);
    }
    ui::tap("reply.send");
    EXPECT_TRUE(page::waitUntil("document.querySelector('#replies').textContent.includes('收到了吗')"));
    EXPECT_TRUE(barText().isEmpty());
}

// A broken, cut or held answer to the comment key or to the post: the writer is told, keeps the text, and the next tap
// sends it.
class HostileCommentSend : public testing::TestWithParam<hostile::Row> {
protected:
    // Breaks one request of the send, taps the button, and expects the notice and the text kept; then sends again.
    void sendThroughTheFault(const QString& path, const QString& button, const QString& failure,
                             const std::function<QString()>& text) {
        // One request is spoiled, counted from here, so whatever the screen needed before must
        // already be loaded.
        GetParam().fault.inflict(app.server, path, 1);
        ASSERT_TRUE(ui::tap(button));
        EXPECT_TRUE(hostile::isTold({GetParam().fault, {failure}}));
        // Takes the fault off before the second attempt, which has to meet a server that works.
        hostile::heal(app.server, path);
        step(3s);
        // The text is passed in as a function because editor and bar are read in different ways.
        // It is called after the failure, not before, and each caller must have typed exactly this
        // text.
        EXPECT_EQ(text(), "收到了吗");
        app.server.clearReceived();
        ASSERT_TRUE(ui::tap(button));
        // The received requests were cleared just before the tap, so this counts the second
        // attempt alone, and it must not post twice.
        EXPECT_EVENTUALLY(app.server.count(kPublish) == 1);
    }

    // Logs in and leaves the editor open with the text that sendThroughTheFault compares with. The
    // app has to be launched already.
    void writeAReview() {
        app.server.addAccount(kPhone, kPassword, "小明");
        app.server.logIn(kPhone, kPassword);
        openList(app);
        openEditor(app);
        ui::type("收到了吗");
    }

    // A new app for each test and each fault. It is not launched by the fixture, so a test starts
    // with app.launch().
    App app;
};

// A status that neither the key's nor the post's answers know; the key, taken with any status, is missing too.
const hostile::Fault kUnknownStatus{"UnknownState", [](TestServer& s, const QString& p, int n) {
                                        s.replyJson(p, {{"status", 99999}}, n);
                                    }};

// The editor's text, or nothing once the editor has gone.
QString editorText() {
    // Unlike text(), this can be called when the editor has closed, and then gives an empty text
    // that fails the comparison instead of crashing the run.
    auto* editor = ui::find<PLVEmojiTextView>("comment.text");
    return editor ? editor->emojiText() : QString();
}

TEST_P(HostileCommentSend, OnTheReviewsKey) {
    app.launch();
    writeAReview();
    // With a key in store the send would go straight to the post, and the fault placed on the
    // key's address would never be met.
    SecretStore::remove("storeCommentKey");
    sendThroughTheFault(kKey, "navbar.right", "StringSendCommentFaiulure", editorText);
    EXPECT_TRUE(waitFor([&] { return app.topScreen<PLVCommentListViewController>() != nullptr; }));
}

TEST_P(HostileCommentSend, OnTheReview) {
    app.launch();
    writeAReview();
    sendThroughTheFault(kPublish, "navbar.right", "StringSendCommentFaiulure", editorText);
    EXPECT_TRUE(waitFor([&] { return app.topScreen<PLVCommentListViewController>() != nullptr; }));
}

TEST_P(HostileCommentSend, OnTheReply) {
    app.launch();
    const Thread thread = openThread(app);
    replyTo(thread.fromXiaoming);
    ui::type("收到了吗");
    sendThroughTheFault(kPublish, "reply.send", "StringReplyCommentFailure", barText);
    EXPECT_TRUE(page::waitUntil("document.querySelector('#replies').textContent.includes('收到了吗')"));
}

// Six faults for each of the three tests above, so eighteen runs.
INSTANTIATE_TEST_SUITE_P(Faults, HostileCommentSend,
                         testing::Values(hostile::Row{hostile::kServerError}, hostile::Row{hostile::kNothing},
                                         hostile::Row{hostile::kGarbage}, hostile::Row{hostile::kCut},
                                         hostile::Row{kUnknownStatus}, hostile::Row{hostile::kHeld}),
                         hostile::rowName);

// A hostile answer to the reviews of the list page: the page offers to try again, and its retry shows the reviews with
// the bar ready to write.
class HostileCommentList : public testing::TestWithParam<hostile::Row> {};

TEST_P(HostileCommentList, OffersARetryThatShowsTheReviews) {
    // The address from which the list page loads its reviews, apart from the page itself.
    const QString list = "/comment/data/list";
    App app;
    app.launch();
    const QString mid = seedThread(app);
    port<Navigator>().GotoBookCoverWithBid("100", false);
    ASSERT_TRUE(waitFor([&] { return app.topScreen<PLVBookCoverViewController>() != nullptr; }));
    ASSERT_TRUE(page::waitFor("#comments"));
    // Placed after the cover has finished loading and just before the list is opened, so that the
    // single fault falls on the list's request.
    GetParam().fault.inflict(app.server, list, 1);
    page::tap("#comments");
    ASSERT_TRUE(waitFor([&] { return app.topScreen<PLVCommentListViewController>() != nullptr; }));
    // The page's own wait runs on the engine's clock, which is the real one.
    ASSERT_TRUE(page::waitUntil("document.body.textContent.includes('加载失败')"));
    hostile::heal(app.server, list);
    EXPECT_FALSE(ui::isShown(localized("StringToastLoading")));

    // The button that the page offers with its failure text; the server answers properly again by
    // now.
    ASSERT_TRUE(page::tap("button.pill"));
    EXPECT_TRUE(page::waitFor("#comment-" + mid));
    EXPECT_TRUE(ui::isShown("comment.write"));
}

// The unknown status is left out, since it was made for the answers to the key and to the post.
INSTANTIATE_TEST_SUITE_P(Faults, HostileCommentList,
                         testing::Values(hostile::Row{hostile::kServerError}, hostile::Row{hostile::kNothing},
                                         hostile::Row{hostile::kGarbage}, hostile::Row{hostile::kCut},
                                         hostile::Row{hostile::kHeld}),
                         hostile::rowName);

// The list, the editor with its board, the thread with its bar and the reader's own comments, on this screen and in
// this language: every control in reach and inside the screen.
class CommentScreens : public testing::TestWithParam<std::pair<QSize, Language>> {};

TEST_P(CommentScreens, FitTheScreenInTheLanguage) {
    const auto [size, language] = GetParam();
    // Screen size and language are set before the App exists, so the launch and each screen after
    // it use them from the start.
    Device::setProfile({.screenSize = size});
    setLanguage(language);
    // Keeps the pictures of the runs apart, for example "-320-en" for a screen 320 points wide in
    // English.
    const QString suffix = QString("-%1-%2").arg(size.width()).arg(language == Language::English ? "en" : "zh");
    // Three demands on a control: it exists, it can be reached, and its whole frame lies within
    // the screen. A missing control ends this check, not the test.
    const auto fits = [&](const QString& name) {
        View* view = ui::find(name);
        ASSERT_TRUE(view) << name.toStdString();
        EXPECT_TRUE(ui::isReachable(view)) << name.toStdString();
        EXPECT_TRUE(QRectF(QPointF(), QSizeF(size)).contains(view->screenFrame())) << name.toStdString();
    };
    App app;
    app.launch();
    const QString id = app.server.addAccount(kPhone, kPassword, "小刚");
    app.server.logIn(kPhone, kPassword);
    const QString mid = seedThread(app);
    QString reply;
    {
        auto site = app.server.site();
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // The id is kept for replyTo further down, where the bar has to name this reply's writer.
        reply =
            site->comments().addReply(mid, {}, "9002", "小明", "同感，结尾也好。[微笑]", now)->value("mid").toString();
        // Written by the reader who is logged in, so that the page of their own comments has
        // something to show at the end.
        site->comments().addReview("100", id, "小刚", "我写的书评[大笑]", 3, now);
    }

    port<Navigator>().GotoBookCoverWithBid("100", false);
    ASSERT_TRUE(waitFor([&] { return app.topScreen<PLVBookCoverViewController>() != nullptr; }));
    ASSERT_TRUE(page::waitFor(".reviews .comment"));
    page::evaluate("document.querySelector('#comments').scrollIntoView()");
    page::screenshot("cover-reviews" + suffix);
    // Empties the stack, because openList opens the cover again by itself.
    port<Navigator>().mainNavViewController()->popToRootViewController(false);

    openList(app);
    ui::settle();
    fits("comment.write");
    page::screenshot("comment-list" + suffix);

    openEditor(app);
    // A 568-point screen takes ten points from the text; a taller one none.
    EXPECT_EQ(ui::find("comment.text")->height(), size.height() == 568 ? 114 : 124);
    tapStar(4);
    // 795 characters and the four typed next make 799, past the 790 at which the counter appears,
    // so the counter is there to be measured.
    ui::find<TextView>("comment.text")->setText(QString(795, u'字'));
    ui::type("故事好看");
    pickEmoji("emoji.[微笑]");
    ui::settle();
    for (const char* name : {"comment.stars", "comment.counter", "navbar.right", "navbar.left", "emoji.[微笑]"})
        fits(name);
    ui::screenshot("comment-editor-board" + suffix);
    ui::tap("comment.emojiSwitch");
    ui::settle();
    // 1599 and one typed make 1600, the most the view takes and well over 800, so the reason for
    // the refusal is on the screen.
    ui::find<TextView>("comment.text")->setText(QString(1599, u'a'));
    ui::type("a");
    fits("comment.overLimit");
    ui::screenshot("comment-editor-over" + suffix);
    ui::tap("navbar.left");
    ASSERT_TRUE(waitFor([&] { return app.topScreen<PLVCommentListViewController>() != nullptr; }));
    PLVStoreCommentViewController::removeDraft(PLVUserManager::sharedInstance().userId());

    ASSERT_TRUE(page::tap("#comment-" + mid));
    ASSERT_TRUE(waitFor([&] { return app.topScreen<PLVCommentDetailViewController>() != nullptr; }));
    ASSERT_TRUE(ui::waitForView("reply.text"));
    ASSERT_TRUE(page::waitFor("#replies .comment"));
    page::screenshot("comment-thread" + suffix);
    replyTo(reply);
    EXPECT_TRUE(ui::isShown(localized("StringCommentReplyTo").arg("小明")));
    ui::type("同意你的看法");
    for (const char* name : {"reply.text", "reply.send", "reply.emojiSwitch"})
        fits(name);
    page::screenshot("comment-thread-reply" + suffix);
    // A paste that would not fit goes in not at all, and says why.
    QGuiApplication::clipboard()->setText(QString(200, u'长'));
    // Six characters are in the bar already, and with the 200 pasted they would be 206, over the
    // limit of 200. The editor cuts a long paste instead; the bar takes none of it.
    ui::pressKey(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(barText(), "同意你的看法");
    ASSERT_TRUE(ui::waitForView(localized("StringCommentReplyPasteTooLong").arg(200)));
    // The notice is a whole sentence, so on the narrow screens and in English it is the text most
    // likely to run over the edge.
    EXPECT_TRUE(QRectF(QPointF(), QSizeF(size))
                    .contains(ui::find(localized("StringCommentReplyPasteTooLong").arg(200))->screenFrame()));
    step(300ms);
    page::screenshot("reply-paste-refused" + suffix);
    step(5s);
    ui::tap("reply.emojiSwitch");
    ui::settle();
    fits("emoji.[微笑]");
    page::screenshot("comment-thread-board" + suffix);

    port<Navigator>().mainNavViewController()->popToRootViewController(false);
    app.tapTab(RootTab::Mine);
    ui::tap("mine.comments");
    ASSERT_TRUE(waitFor([&] { return app.topScreen<PLVMyCommentsViewController>() != nullptr; }));
    ASSERT_TRUE(page::waitFor(".comment"));
    page::screenshot("comment-mine" + suffix);
}

// English runs on each of the three sizes, Chinese on the two smaller ones.
INSTANTIATE_TEST_SUITE_P(SmallToLargePhones, CommentScreens,
                         testing::Values(std::pair{QSize(320, 568), Language::Chinese},
                                         std::pair{QSize(320, 568), Language::English},
                                         std::pair{QSize(375, 667), Language::Chinese},
                                         std::pair{QSize(375, 667), Language::English},
                                         std::pair{QSize(414, 736), Language::English}));

} // namespace
} // namespace pelio
