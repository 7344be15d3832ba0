#pragma once

#include "Modules/Comments/PLVEmojiManager.h"
#include "Platform/Ui/TextView.h"

class QTextCursor;
class QTextDocument;

namespace pelio {

// The text view of the comment editors: emoji stand in it as pictures, one character each, and come out of it as
// their tags. Cut, copy and paste carry the tags, so emoji survive the clipboard. What an input method is still
// composing is never counted, cut or reset here.
class PLVEmojiTextView : public TextView {
public:
    explicit PLVEmojiTextView(const QRectF& frame = {});

    // Puts the emoji in place of the selection, the caret after it; the delete key removes one character backwards.
    // Like typing, this reports `textEdited`, but asks `shouldChange` nothing: hosts cut back afterwards.
    void insertEmoji(const PLVEmojiItem& item);
    // The content with every emoji written as its tag.
    QString emojiText() const;
    // The content as it was last let in: while an edit is being judged, the text before it.
    QString acceptedEmojiText() const { return m_accepted; }
    // Known tags become pictures; the caret goes to the end. Reports nothing.
    void setEmojiText(const QString& text);

    // Once the tag form reaches `maximum` units it is cut back (its last tag kept whole where that reaches past the
    // mark). Waits while a composition is under way.
    void updateMaxInput(qsizetype maximum);

    void copySelection(bool cut);
    // False when nothing went in. A paste is let in whole for the host to cut back, unless the host judges pastes.
    bool paste();
    // A paste is then asked of `shouldChange` like typing, its emoji tags counted as the one character each will be,
    // and is refused whole when it is not let in.
    void setJudgesPastes(bool judges) { m_judgesPastes = judges; }
    std::function<void()> pasteRefused;

protected:
    bool handleKey(const QKeyEvent& event) override;
    void restoreRefusedEdit(const QString& previous) override;
    void inputStateChanged() override;

private:
    QTextDocument* document() const;
    void insertPieces(QTextCursor& cursor, const QString& text);
    void insertPicture(QTextCursor& cursor, const PLVEmojiItem& item);
    QString tagText(int from, int to) const;
    void asUserEdit(const std::function<void()>& edit);

    // The tag form of the last text that was let in, for putting back a refused edit.
    QString m_accepted;
    bool m_judgesPastes = false;
};

} // namespace pelio
