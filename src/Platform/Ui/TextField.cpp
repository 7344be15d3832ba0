#include "Platform/Ui/TextField.h"

#include "Platform/Ui/Button.h"
#include "Platform/Ui/Colors.h"

#include <QKeyEvent>

namespace pelio {
namespace {

constexpr double kClearButtonWidth = 28;
constexpr double kLeftViewGap = 6;
constexpr QChar kDot(0x2022);
enum EchoMode { Normal = 0, Password = 2 }; // as the item numbers them

} // namespace

TextField::TextField(const QRectF& frame) : TextInput(frame, "TextInput") {
    editor()->setClip(true);
    editor()->setProperty("verticalAlignment", static_cast<int>(Qt::AlignVCenter));
    editor()->setProperty("passwordCharacter", QString(kDot));

    m_clearButton = add<Button>();
    m_clearButton->setName("field.clear");
    m_clearButton->setImage(iconPicture("x-circle-fill", 14, colorWithHex(0xc2c2c7)));
    m_clearButton->setHidden(true);
    m_clearButton->onClick([this] {
        if (shouldClear && !shouldClear())
            return;
        clearAsUser();
        beginEditing();
    });
}

void TextField::setSecure(bool secure) {
    m_secure = secure;
    editor()->setProperty("echoMode", static_cast<int>(secure ? Password : Normal));
}

void TextField::setClearButton(ClearButton mode) {
    m_clearMode = mode;
    inputStateChanged();
}

void TextField::setLeftView(View* view) {
    if (m_leftView && m_leftView != view)
        m_leftView->discard();
    m_leftView = view;
    if (view)
        addSubview(view);
    setNeedsLayout();
}

void TextField::setTextInsets(const QMarginsF& insets) {
    m_insets = insets;
    setNeedsLayout();
}

QString TextField::visibleText() const {
    return m_secure ? QString(text().size(), kDot) : text();
}

void TextField::layoutSubviews() {
    QRectF area = bounds().marginsRemoved(m_insets);
    if (m_leftView) {
        m_leftView->setCenter({area.left() + m_leftView->width() / 2, area.center().y()});
        area.setLeft(m_leftView->right() + kLeftViewGap);
    }
    placeholderLabel()->setFrame(area);
    m_clearButton->setFrame(area.right() - kClearButtonWidth, 0, kClearButtonWidth, height());
    if (!m_clearButton->isHidden())
        area.setRight(m_clearButton->x());
    editorView()->setFrame(area);
}

void TextField::inputStateChanged() {
    const bool offered =
        m_clearMode == ClearButton::Always || (m_clearMode == ClearButton::WhileEditing && isEditing());
    m_clearButton->setHidden(!offered || text().isEmpty());
    setNeedsLayout();
}

bool TextField::handleKey(const QKeyEvent& event) {
    if (event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter)
        return false;
    emit returnPressed();
    return true;
}

} // namespace pelio
