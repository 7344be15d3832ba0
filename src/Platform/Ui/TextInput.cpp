#include "Platform/Ui/TextInput.h"

#include "Platform/Ui/Colors.h"
#include "Platform/Ui/Gestures.h"
#include "Platform/Ui/Keyboard.h"
#include "Platform/Ui/QmlItem.h"
#include "Platform/Ui/Window.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QScopedValueRollback>

namespace pelio {
namespace {

constexpr Duration kBlinkInterval = 530ms;

// The item only edits and draws. Touches stay with the views, so that an input scrolls along with its surroundings.
constexpr char kEditorBody[] = R"( {
    id: editor
    property color tint
    property bool caretShown: false
    activeFocusOnPress: false
    selectionColor: Qt.rgba(tint.r, tint.g, tint.b, 0.25)
    selectedTextColor: color
    cursorDelegate: Rectangle {
        width: 2
        radius: 1
        color: editor.tint
        opacity: editor.caretShown && editor.selectionStart === editor.selectionEnd ? 1 : 0
    }
    function selectBetween(from, to) { select(positionAt(from.x, from.y), positionAt(to.x, to.y)) }
})";

class EditorView : public View {
public:
    explicit EditorView(QQuickItem* editor) {
        setUserInteractionEnabled(false);
        embedItem(editor);
    }
};

// The caret, which stands behind what was put in, settles which of several equal characters is the new one.
TextChange changeBetween(const QString& before, const QString& after, qsizetype caret) {
    const qsizetype shortest = std::min(before.size(), after.size());
    qsizetype tail = 0;
    while (tail < std::min(shortest, after.size() - caret) &&
           before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    qsizetype head = 0;
    while (head < shortest - tail && before[head] == after[head])
        ++head;
    return {head, before.size() - tail - head, after.mid(head, after.size() - tail - head), after};
}

void collectInputs(View* view, QList<TextInput*>& inputs) {
    if (view->isHidden() || !view->isEnabled() || !view->isUserInteractionEnabled())
        return;
    if (auto* input = qobject_cast<TextInput*>(view))
        inputs.append(input);
    for (View* subview : view->subviews())
        collectInputs(subview, inputs);
}

} // namespace

TextInput::TextInput(const QRectF& frame, const QByteArray& qmlType)
    : View(frame), m_editor(createQmlItem("import QtQuick\n" + qmlType + kEditorBody)) {
    m_placeholder = add<Label>();
    m_placeholder->setTextColor(colorWithHex(0xbdbdc2));
    m_editorView = add<EditorView>(m_editor);
    setFont(systemFont(17));
    setTintColor(kAccentColor);

    m_editor->installEventFilter(this);
    connect(m_editor, &QQuickItem::focusChanged, this, &TextInput::focusChanged);
    connect(m_editor, SIGNAL(textChanged()), this, SLOT(editorTextChanged()));
    connect(m_editor, SIGNAL(cursorRectangleChanged()), this, SLOT(editorCaretMoved()));
    connect(m_editor, SIGNAL(preeditTextChanged()), this, SLOT(refresh()));
    const auto endIfOutOfReach = [this] {
        if (!isEnabled() || !isVisible())
            m_editor->setFocus(false);
    };
    connect(this, &QQuickItem::enabledChanged, m_editor, endIfOutOfReach);
    connect(this, &QQuickItem::visibleChanged, m_editor, endIfOutOfReach);
}

TextInput::~TextInput() {
    // The item outlives this part of the object, and still reports as it loses the focus.
    m_editor->removeEventFilter(this);
    m_editor->disconnect(this);
    disconnect(m_editor);
    if (m_editing)
        Keyboard::shared().inputFocusChanged(false);
}

// --- Text and look ---

void TextInput::setText(const QString& text) {
    replaceContent([&] { m_editor->setProperty("text", text); });
    m_editor->setProperty("cursorPosition", m_text.size());
}

void TextInput::replaceContent(const std::function<void()>& change) {
    const QScopedValueRollback setting(m_settingText, true);
    if (isComposing())
        QGuiApplication::inputMethod()->reset();
    change();
    m_text = m_editor->property("text").toString();
    refresh();
}

bool TextInput::isComposing() const {
    return !m_editor->property("preeditText").toString().isEmpty();
}

QString TextInput::visibleText() const {
    return m_text;
}

void TextInput::setPlaceholder(const QString& text) {
    m_placeholder->setText(text);
}

void TextInput::setPlaceholderColor(const QColor& color) {
    m_placeholder->setTextColor(color);
}

void TextInput::setFont(const QFont& font) {
    m_font = font;
    m_editor->setProperty("font", font);
    m_placeholder->setFont(font);
    setNeedsLayout();
}

void TextInput::setTextColor(const QColor& color) {
    m_editor->setProperty("color", color);
}

void TextInput::setTintColor(const QColor& color) {
    m_editor->setProperty("tint", color);
}

void TextInput::setAlignment(Qt::Alignment alignment) {
    m_editor->setProperty("horizontalAlignment", (alignment & Qt::AlignHorizontal_Mask).toInt());
    m_placeholder->setAlignment(alignment);
}

void TextInput::setKeyboardType(KeyboardType type) {
    static const std::map<KeyboardType, Qt::InputMethodHint> kHints{
        {KeyboardType::Default, Qt::ImhNone},
        {KeyboardType::Ascii, Qt::ImhLatinOnly},
        {KeyboardType::Number, Qt::ImhDigitsOnly},
        {KeyboardType::Phone, Qt::ImhDialableCharactersOnly},
        {KeyboardType::Email, Qt::ImhEmailCharactersOnly},
    };
    m_editor->setProperty("inputMethodHints", static_cast<int>(kHints.at(type)));
}

void TextInput::setReturnKeyType(Qt::EnterKeyType type) {
    m_returnKeyType = type;
}

void TextInput::refresh() {
    m_placeholder->setHidden(!m_text.isEmpty() || isComposing());
    inputStateChanged();
}

// --- Editing ---

void TextInput::editorTextChanged() {
    const QString text = m_editor->property("text").toString();
    if (m_settingText || text == m_text)
        return;

    const TextChange change = changeBetween(m_text, text, m_editor->property("cursorPosition").toInt());
    if (shouldChange && !shouldChange(change)) {
        restoreRefusedEdit(m_text);
        m_editor->setProperty("cursorPosition", std::min(m_text.size(), change.start + change.length));
        return;
    }
    m_text = m_editor->property("text").toString();
    refresh();
    emit textEdited(QString(m_text));
}

void TextInput::clearAsUser() {
    setText({});
    emit textEdited({});
}

void TextInput::editorCaretMoved() {
    restartBlinking();
    caretMoved();
}

void TextInput::restartBlinking() {
    m_editor->setProperty("caretShown", m_editing);
    m_blink.cancel();
    if (m_editing) {
        m_blink = every(kBlinkInterval, this,
                        [this] { m_editor->setProperty("caretShown", !m_editor->property("caretShown").toBool()); });
    }
}

// --- Focus ---

void TextInput::beginEditing() {
    m_editsOnEnteringWindow = !isInWindow();
    if (m_editing || !isInWindow() || !isEnabled() || m_editor->property("readOnly").toBool())
        return;
    if (!shouldBeginEditing || shouldBeginEditing())
        m_editor->forceActiveFocus();
}

void TextInput::focusChanged(bool focused) {
    if (std::exchange(m_editing, focused) == focused)
        return;
    Keyboard::shared().inputFocusChanged(focused);
    restartBlinking();
    refresh();
    if (focused)
        emit didBeginEditing();
    else
        emit didEndEditing();
}

void TextInput::didMoveToWindow() {
    if (!isInWindow())
        m_editor->setFocus(false);
    else if (m_editsOnEnteringWindow)
        beginEditing();
}

void TextInput::editNext(bool backwards) {
    QList<TextInput*> inputs;
    collectInputs(hostWindow(), inputs);
    if (const qsizetype index = inputs.indexOf(this); index >= 0)
        inputs[(index + (backwards ? inputs.size() - 1 : 1)) % inputs.size()]->beginEditing();
}

// --- Input ---

void TextInput::select(QPointF from, QPointF to) {
    if (isComposing())
        QGuiApplication::inputMethod()->commit();
    QMetaObject::invokeMethod(m_editor, "selectBetween", Q_ARG(QVariant, m_editorView->convertFrom(from, nullptr)),
                              Q_ARG(QVariant, m_editorView->convertFrom(to, nullptr)));
}

void TextInput::touchMoved(const Touch& touch) {
    if (touch.distanceMoved() > kTouchSlop)
        touchEnded(touch);
}

void TextInput::touchEnded(const Touch& touch) {
    beginEditing();
    if (m_editing)
        select(touch.distanceMoved() > kTouchSlop ? touch.startPosition : touch.position, touch.position);
}

// Screens end editing on a tap of their own, which a tap into the input must not set off.
bool TextInput::allowsGesture(const Gesture& gesture) const {
    return dynamic_cast<const TapGesture*>(&gesture) == nullptr;
}

bool TextInput::eventFilter(QObject* watched, QEvent* event) {
    // The multi-line editor does not pass its Return key's kind on to the input method, so it is answered here.
    if (event->type() == QEvent::InputMethodQuery && m_returnKeyType != Qt::EnterKeyDefault) {
        auto& query = static_cast<QInputMethodQueryEvent&>(*event);
        if (query.queries() & Qt::ImEnterKeyType) {
            watched->event(event);
            query.setValue(Qt::ImEnterKeyType, m_returnKeyType);
            return true;
        }
    }
    if (event->type() != QEvent::KeyPress || isComposing())
        return false;
    const auto& key = static_cast<QKeyEvent&>(*event);
    if (key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab)
        editNext(key.key() == Qt::Key_Backtab);
    else if (!handleKey(key))
        return false;
    event->accept();
    return true;
}

} // namespace pelio
