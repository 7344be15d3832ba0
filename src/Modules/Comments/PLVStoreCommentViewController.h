#pragma once

#include "Shared/Base/PLVUIViewController.h"

#include <QJsonObject>

namespace pelio {

class Button;
class Label;
class PLVCustomNavbarView;
class PLVEmojiBoardView;
class PLVEmojiTextView;
class PLVStarScoreView;

// Where a reader writes a review of a book: up to five stars and up to 800 characters, emoji among them (each counts as
// one). What is left unsent is kept as the draft (one for each reader, emoji as their tags) whenever the screen goes
// away, and shown again the next time that reader opens it. A switch beside the counter trades the keyboard for the
// emoji board.
class PLVStoreCommentViewController : public PLVUIViewController {
public:
    static constexpr int kLimitWordCount = 800;
    static constexpr int kMaximumWordCount = 1600;
    static constexpr int kMinimumWordCount = 1;

    // The server's "info" of the accepted review, its score and its text.
    using SendFinish = std::function<void(const QJsonObject& info, const QString& score, const QString& content)>;

    // Reads "bookName" and "author" where they are texts.
    explicit PLVStoreCommentViewController(const QJsonObject& book);

    // Called once after each successful send, and never otherwise.
    void setSendfinishBlock(SendFinish block) { m_sendfinishBlock = std::move(block); }

    // What a successful send does to the reader's draft.
    static void removeDraft(const QString& userId);

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

private:
    void iconButtonClicked();
    void showEmojiBoard(bool shown);
    void sendComments();
    void failed(const QString& toast);
    void sendCommentKeyRequest();
    void sendCommentRequest();
    void handleAnswer(const QJsonObject& answer);
    void finishAttempt();
    void textChanged();
    void writeCountTip();
    void updateSendState();
    void storeDraft();

    PLVCustomNavbarView* m_titleview = nullptr;
    PLVStarScoreView* m_starScoreView = nullptr;
    PLVEmojiTextView* m_textView = nullptr;
    Button* m_iconButton = nullptr;
    PLVEmojiBoardView* m_emojiView = nullptr;
    Label* m_writeWordCount = nullptr;
    Label* m_overLimitReason = nullptr; // says why a review past the limit cannot be sent
    SendFinish m_sendfinishBlock;
    QString m_requestBookTitle;
    QString m_requestBookAuthor;
    QString m_requestContent;
    QString m_requestScore;
    // Taps wait until the attempt under way has ended.
    bool m_isSending = false;
    // A refused key is fetched again once for each tap.
    bool m_hasRefetchedKey = false;
    bool m_wasSent = false;
    QString m_draftOwner; // the reader who opened the screen
};

} // namespace pelio
