#include "Modules/Comments/PLVCommentInputView.h"
#include "Modules/Comments/PLVEmojiTextView.h"
#include "Platform/System/Resources.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"

namespace pelio {
namespace {

struct Owner : PLVCommentInputViewDelegate {
    int sends = 0;
    void sendReplyComment() override { ++sends; }
};

TEST(CommentInputView, RefusesTypingPastTheMostAndSendsOnReturnWithoutANewLine) {
    Owner owner;
    auto* bar = new PLVCommentInputView(QRectF(0, 400, 375, 248), &owner);
    ui::mainWindow()->addSubview(bar);
    PLVEmojiTextView* text = bar->inputTextView();
    EXPECT_FALSE(bar->isSendButtonEnable());
    ui::tap("reply.send");
    EXPECT_EQ(owner.sends, 0) << "a disabled button sends nothing";

    bar->updateReplyTip("小明", false);
    EXPECT_TRUE(ui::isShown("回复：小明"));
    bar->updateReplyTip(localized("StringBookCommentDetailInputTip"), false);
    EXPECT_TRUE(ui::isShown(localized("StringBookCommentDetailInputTip")));

    bar->updateReplyTip(QString(199, u'字'), true);
    EXPECT_TRUE(bar->isSendButtonEnable());
    ui::tap("reply.text");
    ui::pressKey(Qt::Key_End);
    ui::type("满");
    ui::type("多");
    EXPECT_EQ(text->text().size(), 200) << "the 201st character is refused whole";
    ui::pressKey(Qt::Key_Backspace);
    EXPECT_EQ(text->text().size(), 199);

    ui::pressKey(Qt::Key_Return);
    EXPECT_EQ(owner.sends, 1);
    EXPECT_FALSE(text->text().contains(u'\n'));
    EXPECT_FALSE(text->isEditing()) << "return also puts the keyboard away";
}

} // namespace
} // namespace pelio
