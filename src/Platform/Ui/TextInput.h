#pragma once

#include "Platform/System/Clock.h"
#include "Platform/Ui/Label.h"

namespace pelio {

// One edit by the user: `length` characters from `start` give way to `replacement`.
struct TextChange {
    qsizetype start = 0;
    qsizetype length = 0;
    QString replacement;
    QString result; // the whole text afterwards
};

enum class KeyboardType { Default, Ascii, Number, Phone, Email };

// What text fields and text views share. They take keys, input methods and the clipboard; Tab goes to the next one.
// While disabled (`setEnabled`) they take nothing.
class TextInput : public View {
    Q_OBJECT

public:
    QString text() const { return m_text; } // without what an input method is still composing
    void setText(const QString& text);      // asks nobody and sends no signal
    bool isComposing() const;

    void setPlaceholder(const QString& text);
    void setPlaceholderColor(const QColor& color);
    QFont font() const { return m_font; }
    void setFont(const QFont& font);
    void setTextColor(const QColor& color);
    void setTintColor(const QColor& color); // of the caret and the selection; the accent at first
    void setAlignment(Qt::Alignment alignment);
    void setKeyboardType(KeyboardType type);      // a hint to the input method, not a filter
    void setReturnKeyType(Qt::EnterKeyType type); // what a soft keyboard writes on its Return key

    bool isEditing() const { return m_editing; }
    void beginEditing(); // takes the focus, now or on entering a window; `endEditing` gives it up

    std::function<bool()> shouldBeginEditing;
    std::function<bool(const TextChange&)> shouldChange; // false undoes the edit

    QString visibleText() const override;

signals:
    void didBeginEditing();
    void didEndEditing();
    void textEdited(const QString& text); // by the user

protected:
    // `qmlType` is the Qt Quick type that does the editing.
    TextInput(const QRectF& frame, const QByteArray& qmlType);
    ~TextInput() override;

    View* editorView() const { return m_editorView; } // holds the item; the subclass places it
    QQuickItem* editor() const { return m_editor; }
    Label* placeholderLabel() const { return m_placeholder; }

    virtual void inputStateChanged() {} // the text, the composition or `isEditing`
    virtual void caretMoved() {}
    virtual bool handleKey(const QKeyEvent& /*event*/) { return false; }
    // Puts back what the text was before an edit that `shouldChange` refused.
    virtual void restoreRefusedEdit(const QString& previous) { setText(previous); }
    void clearAsUser();
    // Changes the item's content directly, as `setText` does: asks nobody and sends no signal.
    void replaceContent(const std::function<void()>& change);

    void didMoveToWindow() override;
    void touchBegan(const Touch&) override {}
    void touchMoved(const Touch& touch) override;
    void touchEnded(const Touch& touch) override;
    void touchCancelled(const Touch&) override {}
    bool allowsGesture(const Gesture& gesture) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void editorTextChanged();
    void editorCaretMoved();
    void refresh();

private:
    void focusChanged(bool focused);
    void restartBlinking();
    void select(QPointF from, QPointF to); // points of the screen
    void editNext(bool backwards);

    View* m_editorView;
    QQuickItem* m_editor;
    Label* m_placeholder;
    QString m_text;
    QFont m_font;
    Timer m_blink;
    bool m_editing = false;
    bool m_settingText = false;
    bool m_editsOnEnteringWindow = false;
    Qt::EnterKeyType m_returnKeyType = Qt::EnterKeyDefault;
};

} // namespace pelio
