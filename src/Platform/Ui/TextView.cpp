#include "Platform/Ui/TextView.h"

#include <QQuickTextDocument>
#include <QTextCursor>

namespace pelio {

TextView::TextView(const QRectF& frame) : TextInput(frame, "TextEdit") {
    setBackgroundColor(Qt::white);
    editor()->setProperty("wrapMode", static_cast<int>(QTextOption::WrapAtWordBoundaryOrAnywhere));
    placeholderLabel()->setNumberOfLines(0);
    placeholderLabel()->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_scrollView = add<ScrollView>(bounds());
    m_scrollView->addSubview(editorView());
    setFont(systemFont(14));
}

void TextView::setText(const QString& text, const QList<TextRun>& runs) {
    setText(text);
    QTextCursor cursor(editor()->property("textDocument").value<QQuickTextDocument*>()->textDocument());
    const auto held = [end = this->text().size()](qsizetype index) { return static_cast<int>(std::min(index, end)); };
    cursor.beginEditBlock();
    for (const TextRun& run : runs) {
        QTextCharFormat format;
        if (run.color)
            format.setForeground(*run.color);
        if (run.font)
            format.setFont(*run.font);
        cursor.setPosition(held(run.start));
        cursor.setPosition(held(run.start + run.length), QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(format);
    }
    cursor.endEditBlock();
    arrange();
}

void TextView::setEditable(bool editable) {
    editor()->setProperty("readOnly", !editable);
    if (!editable)
        editor()->setFocus(false);
}

void TextView::setTextInsets(const QMarginsF& insets) {
    m_insets = insets;
    arrange();
}

void TextView::setPlaceholderInsets(const QMarginsF& insets) {
    m_placeholderInsets = insets;
    arrange();
}

void TextView::setBreaksLinesAnywhere(bool anywhere) {
    editor()->setProperty(
        "wrapMode", static_cast<int>(anywhere ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere));
}

void TextView::scrollToEnd() {
    arrange();
    m_scrollView->setContentOffset(m_scrollView->maximumOffset());
}

QSizeF TextView::sizeThatFits(QSizeF) const {
    return {width(), editor()->property("contentHeight").toDouble() + m_insets.top() + m_insets.bottom()};
}

void TextView::arrange() {
    const QRectF area = bounds().marginsRemoved(m_insets);
    m_scrollView->setFrame(bounds());
    placeholderLabel()->setFrame(bounds().marginsRemoved(m_placeholderInsets.value_or(m_insets)));

    editor()->setWidth(area.width()); // the height follows from it
    const QSizeF content = sizeThatFits({});
    editorView()->setFrame(QRectF({}, content).marginsRemoved(m_insets));
    m_scrollView->setContentSize(content);
}

void TextView::layoutSubviews() {
    arrange();
}

void TextView::inputStateChanged() {
    arrange();
    caretMoved();
}

void TextView::caretMoved() {
    if (isEditing()) {
        const QRectF caret = editor()->property("cursorRectangle").toRectF().translated(editorView()->origin());
        m_scrollView->scrollRectToVisible(caret.adjusted(0, -m_insets.top(), 0, m_insets.bottom()));
    }
}

} // namespace pelio
