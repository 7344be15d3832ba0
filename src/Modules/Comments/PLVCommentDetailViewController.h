#pragma once

#include "Modules/Comments/PLVCommentInputView.h"
#include "Modules/WebPage/PLVWebViewController.h"

#include <QJsonObject>

namespace pelio {

class PLVEmojiBoardView;

// One comment and its replies, as the comment server's page shows them, with the reply bar below. A tap on "reply"
// in the page (its script calls clickReplyComment) chooses whom the reply goes to; each target keeps its own unsent
// text while the reader moves between them. A reply goes out with a fresh comment key and, once stored, is shown in
// the page at once.
class PLVCommentDetailViewController : public PLVWebViewController, private PLVCommentInputViewDelegate {
public:
    // Only one of these at a time: the keyboard up for the bar, the emoji board up, or neither.
    enum class InputState { Hidden, Keyboard, Emoji };

    explicit PLVCommentDetailViewController(const QString& url);

    void callClickReplyComment(const QJsonObject& item) override;
    void webViewLoadingSuccess(bool succeeded) override;

    PLVCommentInputView* bottomView() const { return m_bottomView; }
    PLVEmojiBoardView* emojiView() const { return m_emojiView; }
    InputState inputState() const { return m_state; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    // What one send is about, taken when it starts: a tap on another comment meanwhile changes none of it.
    struct Reply {
        QJsonObject info; // the request's fields, the text among them
        QString rootMid;
        QString targetMid;
        bool isReplyRootComment = true;
    };

    void commentInputViewClicked() override {}
    void sendReplyComment() override;
    void optionButtonClick(bool emojiWanted) override;

    void loadBottomView();
    void configRequestDataWithDict(const QJsonObject& item);
    void updateClickReplyInfo(const QJsonObject& item);
    void replyCommentKeyRequest(const Reply& reply);
    void replayCommentRequest(const Reply& reply);
    void handleReplyRequest(const QJsonObject& answer, const Reply& reply);
    void commentDetailAddTempReply(const QJsonObject& answer, const Reply& reply);
    void endAttempt();
    void failedAttempt();

    void setState(InputState state);
    void keyBoardShowing();
    void showEmojiBoard();
    void emojiKeyBoardShow(bool show);
    void bottomViewToBottom();
    void updateBottomViewPlace();

    QString m_url;
    PLVCommentInputView* m_bottomView = nullptr;
    PLVEmojiBoardView* m_emojiView = nullptr;
    InputState m_state = InputState::Hidden;
    bool m_isReplyRootComment = true;
    bool m_isFirstShow = false;
    QString m_rootMid;
    QString m_rootCmtUid;
    QString m_rootAcctUid;
    QJsonObject m_requestInfoDict;
    QString m_clickCommentMsgId;
    QHash<QString, QString> m_tempComments;
    double m_keyboardWillHeight = 0;
    QList<QMetaObject::Connection> m_keyboardObservers;
};

} // namespace pelio
