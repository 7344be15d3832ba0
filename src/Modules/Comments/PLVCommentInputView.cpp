/*
 * Lays out the reply bar, keeps its height in step with the text and judges each change before it
 * goes in. The owner's calls come from the switch, the text and the send button, and the owner
 * reads the text back through textViewRealyString. An edit ends in textChanged, which measures,
 * applies the limit, measures again and then sets the send button. m_previousHeight is the text
 * height the frame was last built for, so the frame and that field have to change together.
 * Everything in the row is placed from the lower edge, which growth leaves where it is.
 */
#include "Modules/Comments/PLVCommentInputView.h"

#include "CommonLibs/Utilities/Text.h"
#include "Modules/Comments/PLVEmojiTextView.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/Fonts.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Pictures.h"
#include "Platform/Ui/Screen.h"
#include "Shared/Pop/PLVPopSpringButton.h"
#include "Shared/Toast/PLVToastManager.h"

namespace pelio {
namespace {

constexpr double kShadowHeight = 10;
constexpr double kMargin = 15;
constexpr double kOptionSize = 24;
constexpr double kGap = 12;
constexpr double kSendWidth = 60;
constexpr double kSendGap = 8;
constexpr double kRowHeight = 32;
// Below the text and the send button; the switch stands a little higher.
constexpr double kBottomMargin = 8;
// Centres the switch in the one-line row: (48 - 24) / 2 = 12, the same place the constructor gives
// it.
constexpr double kOptionBottomMargin = 12;
constexpr double kTextSideInset = 4;
// The placeholder stands a little further in than the text.
constexpr double kPlaceholderMargin = 6;

} // namespace

PLVCommentInputView::PLVCommentInputView(const QRectF& frame, PLVCommentInputViewDelegate* delegate)
    : View(frame), m_delegate(delegate), m_resetViewFrame(frame) {
    setBackgroundColor(colorWithHex(0xf9f9fb));
    const double width = frame.width();
    const double centre = kTopViewHeight / 2;
    // Lies above the bar's own top edge, so clipping the bar to its bounds would cut the shadow
    // off.
    add<ImageView>(QRectF(0, -kShadowHeight, width, kShadowHeight), picture("tabbar_shadow"));

    m_optionButton = add<PLVPopSpringButton>(QRectF(kMargin, centre - kOptionSize / 2, kOptionSize, kOptionSize));
    m_optionButton->setName("reply.emojiSwitch");
    m_optionButton->setImage(picture("comment_icon_board"));
    m_optionButton->setImage(picture("comment_word_board"), ControlState::Selected);
    m_optionButton->onClick([this] {
        // The switch flips before the owner is told, so the owner receives the state just chosen:
        // true means the emoji board is wanted.
        m_optionButton->setSelected(!m_optionButton->isSelected());
        if (m_delegate)
            m_delegate->optionButtonClick(m_optionButton->isSelected());
    });

    // On a bar 375 wide the text starts at 15 + 24 + 12 = 51 and is 375 - 51 - 60 - 8 - 15 = 241
    // wide. The send button then runs from 300 to 360, leaving the 15 margin.
    const double textX = m_optionButton->frame().right() + kGap;
    m_inputTextView = add<PLVEmojiTextView>(
        QRectF(textX, centre - kRowHeight / 2, width - textX - kSendWidth - kSendGap - kMargin, kRowHeight));
    m_inputTextView->setName("reply.text");
    m_inputTextView->setFont(appFont(14));
    m_inputTextView->setTextColor(colorWithHex(0x333333));
    m_inputTextView->setBreaksLinesAnywhere(true);
    m_inputTextView->setReturnKeyType(Qt::EnterKeySend);
    // One line of the font, centred, fills the row.
    m_inputTextView->setTextInsets({kTextSideInset, 0, kTextSideInset, 0});
    // Measured while the vertical insets are still 0, so this is the bare line. If it were 20
    // high, the inset would be 6 and 20 + 2 * 6 would fill the row of 32. The max keeps a taller
    // font from giving a negative inset.
    const double lineInset = std::max(0.0, (kRowHeight - m_inputTextView->sizeThatFits({}).height()) / 2);
    m_inputTextView->setTextInsets({kTextSideInset, lineInset, kTextSideInset, lineInset});
    m_inputTextView->setPlaceholderInsets({kPlaceholderMargin, kPlaceholderMargin, kPlaceholderMargin, 0});
    m_inputTextView->setCornerRadius(3);
    m_inputTextView->setClipsToBounds(true);
    m_inputTextView->setBorder(1, colorWithHex(0xe2e2e2));
    m_inputTextView->setPlaceholder(localized("StringCommentInputPlaceholder"));
    m_inputTextView->setPlaceholderColor(colorWithHex(0xcccccc));
    m_inputTextView->shouldBeginEditing = [this] {
        // Editing brings the keyboard back, so the switch must stop showing the emoji board as
        // chosen.
        m_optionButton->setSelected(false);
        if (m_delegate)
            m_delegate->commentInputViewClicked();
        return true;
    };
    // Return asks to send what the bar held before it and puts the keyboard away; its line feed is then judged like
    // any other typing. Typed or pasted text that would pass 200 characters is refused whole. With nothing written,
    // Return does nothing at all.
    m_inputTextView->shouldChange = [this](const TextChange& change) {
        if (change.replacement == "\n") {
            if (m_inputTextView->text().isEmpty())
                return false;
            // The flag holds only during this call. An owner that reads textViewRealyString later,
            // after sendReplyComment has returned, no longer gets the text without the line feed.
            m_isJudgingReturn = true;
            if (m_delegate)
                m_delegate->sendReplyComment();
            m_isJudgingReturn = false;
            m_inputTextView->endEditing();
        }
        // Counts the text as it stands before the change, whereas the limit below is applied to
        // what the change would produce.
        if (m_delegate && characterCount(m_inputTextView->text()) > 1)
            m_delegate->hasInputed();
        return characterCount(change.result) <= kMaximumWordCount;
    };
    // A paste that would take the reply past the most goes in not at all, and the reader hears why.
    m_inputTextView->setJudgesPastes(true);
    m_inputTextView->pasteRefused = [this] {
        PLVToastManager::showNoticeToastWithMsg(localized("StringCommentReplyPasteTooLong").arg(kMaximumWordCount),
                                                PLVToastMark::Error, superview());
    };
    QObject::connect(m_inputTextView, &TextInput::textEdited, this, [this] { textChanged(); });

    m_sendButton = add<PLVPopSpringButton>(
        QRectF(m_inputTextView->frame().right() + kSendGap, centre - kRowHeight / 2, kSendWidth, kRowHeight));
    m_sendButton->setName("reply.send");
    m_sendButton->setTitle(localized("StringBookCommentDetailSendButtonTip"));
    m_sendButton->setFont(appFont(16));
    m_sendButton->setCornerRadius(3);
    m_sendButton->setClipsToBounds(true);
    m_sendButton->onClick([this] {
        // The disabled look is only colours and a border; this test is what keeps a tap from
        // sending an empty or overlong reply.
        if (m_isSendButtonEnable && m_delegate)
            m_delegate->sendReplyComment();
    });

    m_speline = add<View>(QRectF(0, kTopViewHeight, width, hairline()));
    m_speline->setBackgroundColor(colorWithHex(0xe2e2e2));

    // Taken after the insets are final, since it includes them. It is both the least height of the
    // text and the starting point for measuring growth.
    m_oneLineHeight = m_inputTextView->sizeThatFits({}).height();
    m_previousHeight = m_oneLineHeight;
    updateSendState();
}

QString PLVCommentInputView::textViewRealyString() const {
    return m_isJudgingReturn ? m_inputTextView->acceptedEmojiText() : m_inputTextView->emojiText();
}

// The bar is measured a second time because updateMaxInput may leave a different text from the one
// first measured. The send state comes last so that it counts the final text.
void PLVCommentInputView::textChanged() {
    handleInputView();
    m_inputTextView->updateMaxInput(kMaximumWordCount);
    handleInputView();
    updateSendState();
}

void PLVCommentInputView::updateSendState() {
    const int count = characterCount(m_inputTextView->text());
    sendButtonEnable(count >= kMinimumWordCount && count <= kMaximumWordCount);
}

void PLVCommentInputView::sendButtonEnable(bool enabled) {
    m_isSendButtonEnable = enabled;
    m_sendButton->setBackgroundColor(colorWithHex(enabled ? 0x00c98d : 0xf9f9fb));
    m_sendButton->setTitleColor(colorWithHex(enabled ? 0xffffff : 0xcccccc));
    if (!enabled)
        m_sendButton->setBorder(hairline(), colorWithHex(0xe2e2e2));
}

// The bar grows upward with its text, its lower edge staying where it is, up to a few lines.
void PLVCommentInputView::handleInputView() {
    // For a text going from 32 to 52, the top rises by 20 and the height goes from 32 + 16 + 200 =
    // 248 to 268, so the lower edge stays put. A text measuring 94 or more leaves the bar at the
    // height it last had.
    const double shown = std::max(m_oneLineHeight, m_inputTextView->sizeThatFits({}).height());
    if (shown >= kMaximumTextHeight || shown == m_previousHeight)
        return;
    const double old = std::exchange(m_previousHeight, shown);
    const QRectF frame = this->frame();
    setFrame(
        QRectF(frame.x(), frame.y() - (shown - old), frame.width(), shown + 2 * kBottomMargin + kBottomViewHeight));
    updateUIFrame();
}

// Places the row from the bottom up, the visible part ending 200 above the bar's lower edge. It
// reads height() and m_previousHeight, so both must be set first.
void PLVCommentInputView::updateUIFrame() {
    const double bottom = height() - kBottomViewHeight;
    QRectF text = m_inputTextView->frame();
    // Setting the height moves the rectangle's bottom, so the bottom is put in place afterwards.
    text.setHeight(m_previousHeight);
    text.moveBottom(bottom - kBottomMargin);
    m_inputTextView->setFrame(text);
    QRectF send = m_sendButton->frame();
    send.moveBottom(bottom - kBottomMargin);
    m_sendButton->setFrame(send);
    QRectF option = m_optionButton->frame();
    option.moveBottom(bottom - kOptionBottomMargin);
    m_optionButton->setFrame(option);
    QRectF line = m_speline->frame();
    line.moveBottom(bottom);
    m_speline->setFrame(line);
}

// Unsent text replaces what the bar holds, and height and send state are refreshed with it. In the
// other case only the placeholder changes, and any text already in the bar stays.
void PLVCommentInputView::updateReplyTip(const QString& text, bool isTempComment) {
    if (isTempComment) {
        m_inputTextView->setEmojiText(text);
        handleInputView();
        updateSendState();
        return;
    }
    m_inputTextView->setPlaceholder(
        text == localized("StringBookCommentDetailInputTip") ? text : localized("StringCommentReplyTo").arg(text));
}

void PLVCommentInputView::resetInputViewFrame() {
    // The height the text had is forgotten too: kept, the next keystroke would measure its growth from it and move
    // the bar's lower edge.
    m_previousHeight = m_oneLineHeight;
    // The frame comes first because updateUIFrame works from its height. The text is not cleared
    // here.
    setFrame(m_resetViewFrame);
    updateUIFrame();
}

// With y = 800 and a bar 248 high, the top goes to 800 - 1 + 200 - 248 = 751, so the row of 48
// ends at 799. A bar that has grown starts higher and ends at the same place.
void PLVCommentInputView::placeRowBottomAt(double y) {
    setY(y - kEdgeGap + kBottomViewHeight - height());
}

} // namespace pelio
