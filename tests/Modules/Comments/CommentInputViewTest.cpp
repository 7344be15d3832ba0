/*
 * Drives a comment input bar with simulated taps, keys and pastes, then checks what the bar holds
 * and what its delegate heard. Each test puts a new bar in the main window with an Owner as its
 * delegate, and Owner reads the text back from the bar at the moment of a send. The tests cover
 * the limit of 200 characters for typing and pasting, sending with Return, and the bar's growth
 * and its return to the frame it was created with.
 */
#include "Modules/Comments/PLVCommentInputView.h"
#include "Modules/Comments/PLVEmojiTextView.h"
#include "Platform/System/Resources.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodQueryEvent>
#include <QQuickItem>

namespace pelio {
namespace {

// The bar takes its delegate at construction, so the pointer back to the bar can be filled in only
// afterwards. A send that came before that would dereference null.
struct Owner : PLVCommentInputViewDelegate {
    PLVCommentInputView* bar = nullptr;
    int sends = 0;
    int judgedLong = 0; // changes judged on a text of two or more characters
    void hasInputed() override { ++judgedLong; }
    QString sent; // what the bar offered at the last send
    void sendReplyComment() override {
        ++sends;
        // Read inside the callback, so it holds the text from before the Return that caused the
        // send adds its line feed.
        sent = bar->textViewRealyString();
    }
};

// What the input method hears about the Return key from the item that edits the text.
int enterKeyType(QQuickItem* item) {
    // Searches depth first; the first item whose class name contains TextEdit answers for the
    // whole tree, because the query has to reach the item that edits and not the view around it.
    if (QString(item->metaObject()->className()).contains("TextEdit")) {
        QInputMethodQueryEvent query(Qt::ImEnterKeyType);
        QCoreApplication::sendEvent(item, &query);
        return query.value(Qt::ImEnterKeyType).toInt();
    }
    for (QQuickItem* child : item->childItems())
        if (const int type = enterKeyType(child); type != -1)
            return type;
    // Tells the caller's loop that this subtree has no editing item, so that it goes on to the
    // next sibling.
    return -1;
}

TEST(CommentInputView, RefusesTypingPastTheMostAndSendsOnReturnWhatItHeldBefore) {
    Owner owner;
    auto* bar = new PLVCommentInputView(QRectF(0, 400, 375, 248), &owner);
    owner.bar = bar;
    ui::mainWindow()->addSubview(bar);
    PLVEmojiTextView* text = bar->inputTextView();
    EXPECT_FALSE(bar->isSendButtonEnable());
    ui::tap("reply.send");
    EXPECT_EQ(owner.sends, 0) << "a disabled button sends nothing";

    bar->updateReplyTip("小明", false);
    EXPECT_TRUE(ui::isShown("回复：小明"));
    bar->updateReplyTip(localized("StringBookCommentDetailInputTip"), false);
    EXPECT_TRUE(ui::isShown(localized("StringBookCommentDetailInputTip")));

    // 199 characters leave room for exactly one: 满 makes 200, and 多 would make 201.
    bar->updateReplyTip(QString(199, u'字'), true);
    EXPECT_TRUE(bar->isSendButtonEnable());
    ui::tap("reply.text");
    EXPECT_EQ(enterKeyType(text), Qt::EnterKeySend) << "a soft keyboard offers to send";
    ui::pressKey(Qt::Key_End);
    ui::type("满");
    ui::type("多");
    EXPECT_EQ(text->text().size(), 200) << "the 201st character is refused whole";
    // Back to 199, so that the line feed of the coming Return still fits as the 200th character.
    ui::pressKey(Qt::Key_Backspace);
    EXPECT_EQ(text->text().size(), 199);

    // Return sends the text as it was, puts the keyboard away, and its line feed goes in while there is room.
    const QString before = text->text();
    ui::pressKey(Qt::Key_Return);
    EXPECT_EQ(owner.sends, 1);
    EXPECT_EQ(owner.sent, before);
    EXPECT_FALSE(text->isEditing()) << "return also puts the keyboard away";
    EXPECT_EQ(text->text().size(), 200);
    EXPECT_EQ(text->text().count(u'\n'), 1);
    EXPECT_EQ(bar->textViewRealyString(), text->text());

    const QString full = text->text();
    // The first Return ended editing, so the text needs a new tap before it receives keys again.
    ui::tap("reply.text");
    ui::pressKey(Qt::Key_Return);
    EXPECT_EQ(owner.sends, 2);
    EXPECT_EQ(owner.sent, full);
    EXPECT_EQ(text->text(), full) << "a line feed past the most is refused like any other character";

    // With nothing written Return does nothing at all.
    bar->updateReplyTip({}, true);
    ui::tap("reply.text");
    ui::pressKey(Qt::Key_Return);
    EXPECT_EQ(owner.sends, 2);
    EXPECT_TRUE(text->text().isEmpty());
}

// A paste goes in whole or not at all, an emoji tag counting as the one character it becomes; a refusal says why.
TEST(CommentInputView, RefusesAPastePastTheMostWhole) {
    Owner owner;
    auto* bar = new PLVCommentInputView(QRectF(0, 400, 375, 248), &owner);
    owner.bar = bar;
    ui::mainWindow()->addSubview(bar);
    const QString refusal = localized("StringCommentReplyPasteTooLong").arg(200);
    struct Case {
        int typed;
        QString pasted;
        bool fits;
    };
    // The sums, with a tag counted as one: 199 + 1 = 200 fits, 199 + 2 = 201 does not, 150 + 60 =
    // 210 does not, 190 + 2 = 192 fits, 199 + 2 = 201 does not, and 0 + 201 does not.
    for (const Case& c :
         {Case{199, "多", true}, Case{199, "多多", false}, Case{150, QString(60, u'多'), false},
          Case{190, "[微笑]多", true}, Case{199, "[微笑]多", false}, Case{0, QString(201, u'多'), false}}) {
        bar->updateReplyTip(QString(c.typed, u'字'), true);
        ui::tap("reply.text");
        ui::pressKey(Qt::Key_End);
        QGuiApplication::clipboard()->setText(c.pasted);
        ui::pressKey(Qt::Key_V, Qt::ControlModifier);
        // The expected text holds the tag written out, since the bar gives its pictures back as
        // tags.
        const QString expected = c.fits ? QString(c.typed, u'字') + c.pasted : QString(c.typed, u'字');
        EXPECT_EQ(bar->textViewRealyString(), expected) << c.typed << " + " << c.pasted.size();
        EXPECT_EQ(ui::isShown(refusal), !c.fits) << c.typed << " + " << c.pasted.size();
        // Only the last case ends with an empty text: nothing was there before and the paste was
        // refused, so the button has to stay disabled.
        EXPECT_EQ(bar->isSendButtonEnable(), c.typed > 0 || c.fits);
        // The fourth case expects no refusal on screen right after the third showed one, so that
        // message has to be gone by the next round.
        test::step(5s);
    }
}

TEST(CommentInputView, GrowsUpwardBelowTheMostHeightAndResetsToItsCreationFrame) {
    Owner owner;
    const QRectF made(0, 320, 320, 248);
    auto* bar = new PLVCommentInputView(made, &owner);
    owner.bar = bar;
    ui::mainWindow()->addSubview(bar);
    PLVEmojiTextView* text = bar->inputTextView();
    ui::tap("reply.text");
    ui::type("一二");
    // The text judged is the one before the change: 一二 goes onto at most one character and is not
    // counted, while 三 goes onto two characters and is counted once.
    EXPECT_EQ(owner.judgedLong, 0) << "changes to a text of one character or none are not reported";
    ui::type("三");
    EXPECT_EQ(owner.judgedLong, 1);

    double last = bar->frame().height();
    for (int line = 0; line < 8; ++line) {
        ui::type("长长长长长长长长长长长长长长长长长长长长长长长长");
        EXPECT_EQ(bar->frame().bottom(), made.bottom()) << "the lower edge stays put";
        EXPECT_LT(text->height(), PLVCommentInputView::kMaximumTextHeight) << "the bar stops before the most height";
        // Not strictly greater, because the height stops growing near the limit while the typing
        // goes on.
        EXPECT_GE(bar->frame().height(), last);
        last = bar->frame().height();
    }
    EXPECT_GT(last, made.height());

    bar->resetInputViewFrame();
    EXPECT_EQ(bar->frame(), made);
    EXPECT_EQ(text->frame().center().y(), PLVCommentInputView::kTopViewHeight / 2);
    EXPECT_EQ(text->height(), 32) << "one line again";
}

} // namespace
} // namespace pelio
