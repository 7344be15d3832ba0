#pragma once

#include "Platform/Ui/View.h"

#include <QPointer>

namespace pelio {

class Button;
class PLVEmojiTextView;

// What the reply bar tells its owner. The bar sends nothing itself.
class PLVCommentInputViewDelegate {
public:
    virtual ~PLVCommentInputViewDelegate() = default;

    virtual void commentInputViewClicked() {} // the text is about to be edited
    virtual void sendReplyComment() {}        // the send button while enabled, or return
    virtual void hasInputed() {}              // a change is about to be judged on a text of two or more characters
    virtual void optionButtonClick(bool emojiWanted) { (void)emojiWanted; }
};

// The reply bar of a comment thread: the emoji/keyboard switch, a text of at most 200 characters that grows upward to
// a few lines, and the send button (1 to 200 characters). The bar is taller than what shows: below its visible row of
// 48 points it carries 200 more, hidden below the screen's edge or behind the keyboard or the emoji board, so that it
// can be placed by its lower edge wherever it stands.
class PLVCommentInputView : public View {
public:
    static constexpr double kTopViewHeight = 48;
    static constexpr double kBottomViewHeight = 200;
    static constexpr double kEdgeGap = 1;
    static constexpr int kMaximumWordCount = 200;
    static constexpr int kMinimumWordCount = 1;
    // Past this the text scrolls and the bar grows no more.
    static constexpr double kMaximumTextHeight = 94;

    PLVCommentInputView(const QRectF& frame, PLVCommentInputViewDelegate* delegate);

    PLVEmojiTextView* inputTextView() const { return m_inputTextView; }
    Button* optionButton() const { return m_optionButton; }
    QString textViewRealyString() const; // emoji as their tags

    bool isRequesting() const { return m_isRequesting; }
    void setRequesting(bool requesting) { m_isRequesting = requesting; }
    bool isSendButtonEnable() const { return m_isSendButtonEnable; }

    // Whether a text of this many units still fits, asked before an emoji goes in.
    static bool isMaxAcceptableTextLength(qsizetype length) { return length <= kMaximumWordCount; }

    void updateSendState();
    // With `isTempComment` the text is what was left unsent for the target, and fills the bar; otherwise it names
    // whom the reply goes to (the thread's own tip stands as it is).
    void updateReplyTip(const QString& text, bool isTempComment);
    // Back to the frame it was made with and one line, after a reply was sent.
    void resetInputViewFrame();
    // Places the bar over an edge at `y` (the screen's bottom, the keyboard's top or the board's): its visible row ends
    // kEdgeGap above it.
    void placeRowBottomAt(double y);
    void textChanged();

private:
    void handleInputView();
    void updateUIFrame();
    void sendButtonEnable(bool enabled);

    PLVCommentInputViewDelegate* m_delegate;
    Button* m_optionButton = nullptr;
    PLVEmojiTextView* m_inputTextView = nullptr;
    Button* m_sendButton = nullptr;
    View* m_speline = nullptr;
    QRectF m_resetViewFrame;
    double m_oneLineHeight = 0;
    double m_previousHeight = 0;
    bool m_isSendButtonEnable = false;
    bool m_isRequesting = false;
    // While Return is being judged the text view already holds its line feed; the owner reads the text without it.
    bool m_isJudgingReturn = false;
};

} // namespace pelio
