/*
 * Keeps a comment in two forms: the editor's document, where a known emoji is an inline image one
 * character long, and the tag text, which the clipboard and the length limit work with. Text comes
 * in through `splitTags` and `insertPieces`; it goes out through `tagText`, which reads the tag
 * stored on the image's format. Edits by emoji key, cut and paste run inside `asUserEdit`, which
 * sets the host's check aside. `inputStateChanged` records the last accepted tag text, and
 * `restoreRefusedEdit` rebuilds the document from it.
 */
#include "Modules/Comments/PLVEmojiTextView.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace pelio {
namespace {

// The tag rides along with the picture in the document.
constexpr int kTagProperty = QTextFormat::UserProperty + 1;
constexpr QChar kObjectCharacter(0xfffc);

// The folder is part of the name, so pictures with the same file name in two packages stay apart:
// id "a" and file "b.png" give "emoji:/a/b.png".
QString resourceName(const PLVEmojiItem& item) {
    return "emoji:/" + item.id + u'/' + item.emojiPng;
}

} // namespace

PLVEmojiTextView::PLVEmojiTextView(const QRectF& frame) : TextView(frame) {}

// The editor has to offer a `textDocument` property, as Qt Quick's TextEdit does; the pointer is
// followed without a check.
QTextDocument* PLVEmojiTextView::document() const {
    return editor()->property("textDocument").value<QQuickTextDocument*>()->textDocument();
}

void PLVEmojiTextView::insertPicture(QTextCursor& cursor, const PLVEmojiItem& item) {
    const QString name = resourceName(item);
    // The image format holds just a name, so the picture itself has to be registered under that
    // same name for the document to draw it.
    document()->addResource(QTextDocument::ImageResource, QUrl(name), item.pngImage);
    const double side = QFontMetricsF(font()).height();
    QTextImageFormat format;
    format.setName(name);
    format.setWidth(side);
    format.setHeight(side);
    format.setVerticalAlignment(QTextCharFormat::AlignBottom);
    // `tagText` reads this back; without it the picture would be copied and saved as a bare object
    // character.
    format.setProperty(kTagProperty, item.emojiStr);
    cursor.insertImage(format);
}

void PLVEmojiTextView::insertPieces(QTextCursor& cursor, const QString& text) {
    for (const PLVEmojiManager::Piece& piece : PLVEmojiManager::splitTags(text)) {
        if (piece.emoji) {
            insertPicture(cursor, *piece.emoji);
        } else {
            // The plain format is passed explicitly because text typed after a picture would
            // otherwise take over its character format, tag property included.
            cursor.insertText(piece.text, QTextCharFormat());
        }
    }
}

// `from` and `to` are document positions, with `to` excluded. A newline is added for a block that
// starts after `from` and no later than `to`, so a range ending right at a block's start keeps the
// line break: in "ab", "cd" on two lines, 1 to 3 gives "b" and a newline.
QString PLVEmojiTextView::tagText(int from, int to) const {
    QString text;
    for (QTextBlock block = document()->findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        if (block.position() > from)
            text += u'\n';
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int start = std::max(from, fragment.position());
            const int end = std::min(to, fragment.position() + fragment.length());
            if (start >= end)
                continue;
            const QString part = fragment.text().mid(start - fragment.position(), end - start);
            const QString tag = fragment.charFormat().property(kTagProperty).toString();
            // Equal pictures side by side share one format and arrive as a single fragment, so the
            // tag is written once per object character: three pictures of "[a]" give "[a][a][a]".
            if (fragment.charFormat().isImageFormat() && !tag.isEmpty())
                text += part.size() == 1 ? tag : QString(tag).repeated(part.count(kObjectCharacter));
            else
                text += part;
        }
    }
    return text;
}

QString PLVEmojiTextView::emojiText() const {
    // The character count includes the document's closing paragraph separator. No block starts at
    // that position, so no extra newline comes out.
    return tagText(0, document()->characterCount());
}

void PLVEmojiTextView::setEmojiText(const QString& text) {
    replaceContent([&] {
        document()->clear();
        QTextCursor cursor(document());
        insertPieces(cursor, text);
    });
    // The caret counts document characters, where a picture is one, so the shown text is measured
    // and not the parameter, whose tags are longer.
    editor()->setProperty("cursorPosition", this->text().size());
}

// The composition is committed while `shouldChange` is still in place; just `edit` runs without
// it. `edit` must not install a new check, because the old one is put back over it.
void PLVEmojiTextView::asUserEdit(const std::function<void()>& edit) {
    if (isComposing())
        QGuiApplication::inputMethod()->commit();
    // Inserted pictures and pastes are let in whole; the host cuts them back.
    const auto check = std::exchange(shouldChange, {});
    edit();
    shouldChange = check;
}

void PLVEmojiTextView::insertEmoji(const PLVEmojiItem& item) {
    const int start = editor()->property("selectionStart").toInt();
    const int end = editor()->property("selectionEnd").toInt();
    if (item.deleteBtn) {
        asUserEdit([&] {
            QTextCursor cursor(document());
            cursor.setPosition(start);
            cursor.setPosition(end, QTextCursor::KeepAnchor);
            if (cursor.hasSelection())
                cursor.removeSelectedText();
            else
                cursor.deletePreviousChar();
            editor()->setProperty("cursorPosition", cursor.position());
        });
        return;
    }
    // An item without a picture is ignored before the selection is touched, so no selected text is
    // lost to it.
    if (item.pngImage.isNull())
        return;
    asUserEdit([&] {
        QTextCursor cursor(document());
        // The edit block makes removal and insertion one undo step.
        cursor.beginEditBlock();
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        insertPicture(cursor, item);
        cursor.endEditBlock();
        // A picture fills one position: with 2 to 5 selected it lands at 2 and the caret goes to
        // 3.
        editor()->setProperty("cursorPosition", start + 1);
    });
}

void PLVEmojiTextView::updateMaxInput(qsizetype maximum) {
    const QString tags = emojiText();
    // The limit counts tag units, so a picture of "[ab]" uses up 4. A text of exactly `maximum`
    // units is rebuilt too, which puts the caret at the end.
    if (tags.size() < maximum || isComposing())
        return;
    setEmojiText(PLVEmojiManager::cutToLength(tags, maximum));
}

void PLVEmojiTextView::copySelection(bool cut) {
    const int start = editor()->property("selectionStart").toInt();
    const int end = editor()->property("selectionEnd").toInt();
    if (start == end)
        return;
    // The tags have to be read before a cut removes the pictures that carry them.
    QGuiApplication::clipboard()->setText(tagText(start, end));
    if (cut) {
        asUserEdit([&] {
            QTextCursor cursor(document());
            cursor.setPosition(start);
            cursor.setPosition(end, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        });
    }
}

// The clipboard's text lands before the selection, which stays.
bool PLVEmojiTextView::paste() {
    const QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty()) {
        // Nothing to insert, but the host still hears of the paste, as it does of any edit.
        emit textEdited(this->text());
        return false;
    }
    const int start = editor()->property("selectionStart").toInt();
    if (m_judgesPastes && shouldChange) {
        QString shown;
        // The host judges the text as it will be displayed: "hi[ab]" with a known tag counts as 3
        // characters.
        for (const PLVEmojiManager::Piece& piece : PLVEmojiManager::splitTags(text))
            shown += piece.emoji ? QString(kObjectCharacter) : piece.text;
        const QString before = this->text();
        // The result leaves the selection in, matching the insertion below: "X" pasted at 2 into
        // "abcd" is judged as "abXcd".
        if (!shouldChange(
                {.start = start, .replacement = shown, .result = before.left(start) + shown + before.mid(start)})) {
            if (pasteRefused)
                pasteRefused();
            return false;
        }
    }
    asUserEdit([&] {
        QTextCursor cursor(document());
        cursor.beginEditBlock();
        cursor.setPosition(start);
        insertPieces(cursor, text);
        cursor.endEditBlock();
        editor()->setProperty("cursorPosition", this->text().size());
    });
    return true;
}

// These three shortcuts do not reach the base class, even when the paste is empty or refused, so
// nothing goes in or out without its tags.
bool PLVEmojiTextView::handleKey(const QKeyEvent& event) {
    if (event.matches(QKeySequence::Copy) || event.matches(QKeySequence::Cut)) {
        copySelection(event.matches(QKeySequence::Cut));
        return true;
    }
    if (event.matches(QKeySequence::Paste)) {
        paste();
        return true;
    }
    return TextView::handleKey(event);
}

// The argument is not used: the pictures are rebuilt from `m_accepted`, which still has their
// tags.
void PLVEmojiTextView::restoreRefusedEdit(const QString&) {
    setEmojiText(m_accepted);
}

void PLVEmojiTextView::inputStateChanged() {
    // Only a text that was let in is worth going back to; an edit still being judged is already in the document, though
    // not yet in `text()`.
    if (document()->toPlainText() == text())
        m_accepted = emojiText();
    TextView::inputStateChanged();
}

} // namespace pelio
